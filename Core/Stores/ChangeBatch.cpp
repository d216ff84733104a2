/*
 * Collects changes by model: note finds or creates the model's slot and merges one app id, or
 * every app, into it. Names and slots sit in two parallel vectors joined by index.
 */
#include "Core/Stores/ChangeBatch.hpp"

#include <algorithm>

namespace vantrel {

ChangedApps& ChangeBatch::appsFor(std::string_view model) {
    // A batch changes a handful of models however many rows it writes.
    const auto found = std::find(models_.begin(), models_.end(), model);
    if (found != models_.end())
        return apps_[static_cast<std::size_t>(found - models_.begin())];
    // Both vectors must grow together to keep their indexes matched. The returned reference lasts
    // only until another new model is added, which may move the elements.
    models_.emplace_back(model);
    return apps_.emplace_back();
}

void ChangeBatch::note(std::string_view model, const std::optional<std::string>& appID) {
    auto& apps = appsFor(model);
    if (appID)
        apps.add(*appID);
    else
        apps.addEvery();
}

bool ChangeBatch::changed(std::string_view model) const {
    return std::find(models_.begin(), models_.end(), model) != models_.end();
}

ChangedApps ChangeBatch::appsOf(std::string_view model) const {
    const auto found = std::find(models_.begin(), models_.end(), model);
    if (found == models_.end())
        return {};
    return apps_[static_cast<std::size_t>(found - models_.begin())];
}

}  // namespace vantrel
