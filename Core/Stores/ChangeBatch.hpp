// Core/Stores/ChangeBatch.hpp
//
// What one committed write batch changed: the models whose rows it wrote, each once in the order
// first noted, and for each model the apps those rows belong to (ChangedApps). A model the batch did
// not change touches no app.
//
// Thread-safety: a value.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Stores/ChangedApps.hpp"

namespace vantrel {

// The models one write batch changed, each once, in the order first announced.
using ChangedModels = std::vector<std::string>;

class ChangeBatch {
public:
    // Notes rows of `model` belonging to the app `appID`; none: rows of any app, or of no app.
    void note(std::string_view model, const std::optional<std::string>& appID);

    bool empty() const noexcept { return models_.empty(); }
    const ChangedModels& models() const noexcept { return models_; }
    bool changed(std::string_view model) const;
    ChangedApps appsOf(std::string_view model) const;

private:
    ChangedApps& appsFor(std::string_view model);

    ChangedModels models_;
    std::vector<ChangedApps> apps_;  // apps_[i]: whose rows of models_[i] changed
};

}  // namespace vantrel
