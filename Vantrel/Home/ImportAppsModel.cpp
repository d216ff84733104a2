#include "Vantrel/Home/ImportAppsModel.hpp"

#include <algorithm>

#include "Core/Foundation/ErrorText.hpp"
#include "Core/Foundation/LocaleFormat.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel::app {

namespace {

const Logger& logger() {
    static const Logger log(std::string(kLogSubsystem), "ImportApps");
    return log;
}

}  // namespace

ImportAppsModel::ImportAppsModel(ClientLoader clients, FormFactory forms, AppsQuery& existing,
                                 std::shared_ptr<CoreStore> store, TaskPool& pool, QObject* parent)
    : QObject(parent),
      clients_(std::move(clients)),
      forms_(std::move(forms)),
      existing_(existing),
      store_(std::move(store)),
      operation_(this, pool) {
    connect(&existing_, &AppsQuery::appsChanged, this, &ImportAppsModel::changed);
}

std::set<std::string> ImportAppsModel::existingBundleIDs() const {
    std::set<std::string> ids;
    for (const auto& app : existing_.apps())
        ids.insert(text::lowercased(text::trimmedHorizontal(app.bundleId)));
    return ids;
}

bool ImportAppsModel::isSelectable(const Record& record) const {
    return !existingBundleIDs().contains(text::lowercased(record.attributes.bundleId.value_or("")));
}

std::size_t ImportAppsModel::selectableCount() const {
    const auto taken = existingBundleIDs();
    return static_cast<std::size_t>(std::count_if(apps_.begin(), apps_.end(), [&](const Record& record) {
        return !taken.contains(text::lowercased(record.attributes.bundleId.value_or("")));
    }));
}

void ImportAppsModel::setTicked(const std::string& id, bool ticked) {
    const auto record = std::find_if(apps_.begin(), apps_.end(), [&](const Record& r) { return r.id == id; });
    if (record == apps_.end() || !isSelectable(*record))
        return;
    const bool changedNow = ticked ? selected_.insert(id).second : selected_.erase(id) > 0;
    if (changedNow)
        Q_EMIT changed();
}

void ImportAppsModel::toggleAll() {
    if (selectableCount() == selected_.size()) {
        selected_.clear();
    } else {
        selected_.clear();
        for (const auto& record : apps_)
            if (isSelectable(record))
                selected_.insert(record.id);
    }
    Q_EMIT changed();
}

bool ImportAppsModel::showsToggleAll() const {
    return loadState_ == LoadState::loaded && selectableCount() > 0;
}

std::string ImportAppsModel::toggleAllTitle() const {
    return selectableCount() == selected_.size() ? "Deselect all" : "Select all";
}

std::string ImportAppsModel::importTitle() const {
    if (selected_.size() < 2)
        return "Import app";
    return "Import " + std::to_string(selected_.size()) + " apps";
}

void ImportAppsModel::load() {
    if (operation_.isRunning())
        return;
    loadState_ = LoadState::loading;
    importError_.reset();
    Q_EMIT changed();
    operation_.start<std::vector<Record>>(
        [clients = clients_](std::stop_token stop, const ProgressFunction&) {
            auto records = clients()->getAllApps(stop);
            const LocaleFormat format;
            std::stable_sort(records.begin(), records.end(), [&](const Record& a, const Record& b) {
                return format.compareIgnoringCase(a.attributes.name.value_or(""),
                                                  b.attributes.name.value_or("")) < 0;
            });
            return records;
        },
        [this](std::vector<Record> records) {
            apps_ = std::move(records);
            selected_.clear();
            for (const auto& record : apps_)
                if (isSelectable(record))
                    selected_.insert(record.id);
            loadState_ = LoadState::loaded;
            Q_EMIT changed();
        },
        [this](std::exception_ptr error) {
            failure_ = errorDescription(error, "App Store Connect refused the request.");
            loadState_ = LoadState::failed;
            Q_EMIT changed();
        });
}

ImportAppsModel::Outcome ImportAppsModel::importSelected() {
    importing_ = true;
    importError_.reset();
    Q_EMIT changed();
    Outcome outcome;
    std::vector<std::string> failedNames;
    std::set<std::string> failedIDs;
    for (const auto& record : apps_) {
        if (!selected_.contains(record.id))
            continue;
        auto form = forms_();
        const auto& attributes = record.attributes;
        form->edit([&](AddAppSheetModel::Fields& f) {
            f.displayName = attributes.name.value_or(attributes.bundleId.value_or(record.id));
            f.bundleId = attributes.bundleId.value_or("");
            f.appStoreId = record.id;
            f.pullOnCreate = true;
        });
        try {
            const ManagedApp app = form->create(store_);
            if (!outcome.firstCreated)
                outcome.firstCreated = app.id;
        } catch (const std::exception& error) {
            logger().error("Import failed for " + form->fields().bundleId + ": " + error.what());
            failedNames.push_back(form->fields().displayName);
            failedIDs.insert(record.id);
        }
    }
    if (!failedNames.empty()) {
        importError_ = "Couldn't import " + text::joined(failedNames, ", ") + ".";
        selected_ = failedIDs;
    }
    outcome.close = outcome.firstCreated.has_value() && failedNames.empty();
    importing_ = false;
    Q_EMIT changed();
    return outcome;
}

}  // namespace vantrel::app
