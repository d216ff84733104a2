/*
 * Runs two background operations, one that fetches the team's apps and one that stores the ticked
 * ones, and keeps the ticks in line with the workspace in between. A row can be ticked only while
 * unavailableReason finds nothing against it, which depends on the workspace's bundle IDs and on
 * what the last run refused. importSelected builds the records on the calling thread into a shared
 * Run, hands copies of them to AppImportBatch on a worker, and finishImport turns the outcome into
 * ticks, error text and the closing signal. State changes are announced through changed, after the
 * fields are set.
 */
#include "Vantrel/Home/ImportAppsModel.hpp"

#include <algorithm>

#include "Core/Foundation/ErrorText.hpp"
#include "Core/Foundation/LocaleFormat.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Text.hpp"
#include "Vantrel/Home/AppImportBatch.hpp"

namespace vantrel::app {

namespace {

const Logger& logger() {
    static const Logger log(std::string(kLogSubsystem), "ImportApps");
    return log;
}

}  // namespace

// The query is held by reference and must outlive the model. The two operations are declared last
// in the class, so they are destroyed first, while the members their callbacks use still exist.
ImportAppsModel::ImportAppsModel(ClientLoader clients, FormFactory forms, AppsQuery& existing,
                                 std::shared_ptr<CoreStore> store, TaskPool& pool, QObject* parent)
    : QObject(parent),
      clients_(std::move(clients)),
      forms_(std::move(forms)),
      existing_(existing),
      store_(std::move(store)),
      operation_(this, pool),
      importRun_(this, pool) {
    connect(&existing_, &AppsQuery::appsChanged, this, [this] {
        takeWorkspace();
        Q_EMIT changed();
    });
    takeWorkspace();
}

// Emits nothing itself, so the caller must signal the change. If two workspace apps share a bundle
// ID, emplace keeps the first.
void ImportAppsModel::takeWorkspace() {
    holders_.clear();
    for (const auto& app : existing_.apps())
        holders_.emplace(text::lowercased(text::trimmedHorizontal(app.bundleId)), app);
    refused_.clear();  // what the workspace holds now decides
    untickUnavailable();
}

// Only removes ticks: a row that becomes available again stays unticked until the user ticks it.
// It walks apps_ and erases from selected_, so no iterator in use is invalidated.
void ImportAppsModel::untickUnavailable() {
    for (const auto& record : apps_)
        if (!isSelectable(record))
            selected_.erase(record.id);
}

// A refusal from the last run is looked at first, because the app that took the bundle ID may not
// be in holders_ until the workspace is read again.
std::optional<std::string> ImportAppsModel::unavailableReason(const Record& record) const {
    if (const auto refused = refused_.find(record.id); refused != refused_.end())
        return refused->second;
    const auto holder = holders_.find(text::lowercased(record.attributes.bundleId.value_or("")));
    if (holder == holders_.end())
        return std::nullopt;
    const ManagedApp& app = holder->second;
    // A holder without an App Store id is taken to be this very app, as is one with the same id;
    // only a different id makes it another app.
    if (!app.appStoreId.empty() && app.appStoreId != record.id)
        return "Bundle ID used by " + app.displayName;
    return "Already added";
}

std::size_t ImportAppsModel::selectableCount() const {
    return static_cast<std::size_t>(std::count_if(
        apps_.begin(), apps_.end(), [&](const Record& record) { return isSelectable(record); }));
}

void ImportAppsModel::setTicked(const std::string& id, bool ticked) {
    const auto record = std::find_if(apps_.begin(), apps_.end(), [&](const Record& r) { return r.id == id; });
    if (record == apps_.end() || !isSelectable(*record))
        return;
    // Both branches tell whether the set really changed, so ticking a ticked row sends no signal.
    const bool changedNow = ticked ? selected_.insert(id).second : selected_.erase(id) > 0;
    if (changedNow)
        Q_EMIT changed();
}

void ImportAppsModel::toggleAll() {
    // Comparing counts is enough because selected_ is meant to hold selectable rows only; code
    // that adds ids to it must keep to that, or the button's title and effect go wrong.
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
    // The worker gets its own copy of the loader and does not touch the model. The loader is
    // called there too, so a missing key ends in the failure callback like a failed request.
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
            // Must come before the ticking below, since isSelectable reads refused_ and an old
            // refusal would leave a row unticked.
            refused_.clear();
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

// One import run: the ticked rows in list order, and the records made of them for the batch.
struct ImportAppsModel::Run {
    // Each ticked row gets a Row, but only those that yield a record get an entry, so the two
    // lists can differ in length. With rows 0, 1 and 2 and row 1 refused, rowOfEntry is {0, 2},
    // and a result for entry 1 belongs to row 2.
    struct Row {
        std::string recordID;
        std::string name;
        std::string bundle;
        std::string appID;  // once stored
        std::optional<std::string> failure;
        // The bundle ID is another app's: why this one cannot be imported, and that app's id.
        std::optional<std::string> taken;
        std::string takenBy;
    };
    std::vector<Row> rows;
    std::vector<AppImportBatch::Entry> entries;
    std::vector<std::size_t> rowOfEntry;

    void apply(const AppImportBatch::Result& result) {
        for (const std::size_t entry : result.stored)
            rows[rowOfEntry[entry]].appID = entries[entry].app.id;
        for (const auto& failed : result.failed)
            rows[rowOfEntry[failed.entry]].failure = failed.reason;
    }
    // Goes through rowOfEntry, so rows refused before the batch keep their own reason.
    void failAll(const std::string& reason) {
        for (const std::size_t row : rowOfEntry)
            rows[row].failure = reason;
    }
};

void ImportAppsModel::importSelected() {
    if (!canImport())
        return;
    // Set before any work, so that canImport turns a second call away until finishImport clears
    // it.
    importing_ = true;
    importError_.reset();
    importProgress_.clear();
    Q_EMIT changed();
    auto run = std::make_shared<Run>();
    std::optional<std::string> unreadable;
    std::vector<ManagedApp> taken;
    try {
        taken = store_->apps();
    } catch (const std::exception& error) {
        unreadable = error.what();  // the duplicate test cannot be made: nothing is created
    }
    for (const auto& record : apps_) {
        if (!selected_.contains(record.id))
            continue;
        auto form = forms_();
        const auto& attributes = record.attributes;
        form->edit([&](AddAppSheetModel::Fields& f) {
            f.displayName = attributes.name.value_or(attributes.bundleId.value_or(record.id));
            f.bundleId = attributes.bundleId.value_or("");
            f.appStoreId = record.id;
            f.sourceLocale = AddAppSheetModel::sourceLocaleFor(attributes.primaryLocale);
            f.pullOnCreate = true;
        });
        // The failure starts as the read error, if there was one, so each row reports it and is
        // skipped below. The reference is used only within this pass, as a later emplace_back may
        // move the rows.
        Run::Row& row = run->rows.emplace_back(
            Run::Row{record.id, form->fields().displayName, form->fields().bundleId, {}, unreadable, {}, {}});
        if (unreadable)
            continue;
        try {
            ManagedApp app = form->record(taken);  // apps earlier in the run count as stored
            // Without this, two ticked apps sharing a bundle ID would both pass the duplicate
            // test.
            taken.push_back(app);
            run->entries.push_back({app, form->folderFor(app)});
            run->rowOfEntry.push_back(run->rows.size() - 1);
        } catch (const AddAppSheetModel::DuplicateAppError& error) {
            row.failure = error.what();
            row.taken = "Bundle ID used by " + error.existingName;
            row.takenBy = error.existingID;
        } catch (const std::exception& error) {
            row.failure = error.what();
        }
    }
    // With nothing to store, the run ends at once and importEnded is sent before this method
    // returns.
    if (run->entries.empty()) {
        finishImport(*run);
        return;
    }
    // The batch works on its own copy of the entries and fills in the bookmarks there; the run
    // keeps its copy for the app ids that apply and finishImport need.
    importRun_.start<AppImportBatch::Result>(
        [store = store_, entries = run->entries](std::stop_token stop, const ProgressFunction& progress) {
            return AppImportBatch::store(*store, entries, std::move(stop), progress);
        },
        [this, run](AppImportBatch::Result result) {
            run->apply(result);
            finishImport(*run);
        },
        [this, run](std::exception_ptr error) {
            run->failAll(errorDescription(error, "The apps could not be stored."));
            finishImport(*run);
        },
        [this](int, int, const std::string& message) {
            importProgress_ = message;
            Q_EMIT changed();
        });
}

void ImportAppsModel::finishImport(const Run& run) {
    Outcome outcome;
    std::vector<std::string> failedNames;
    std::set<std::string> failedIDs;
    // An app of this run that was not stored after all takes no bundle ID.
    std::set<std::string> notStored;
    for (std::size_t entry = 0; entry < run.entries.size(); ++entry)
        if (run.rows[run.rowOfEntry[entry]].failure)
            notStored.insert(run.entries[entry].app.id);
    for (const auto& row : run.rows) {
        if (row.failure) {
            logger().error("Import failed for " + row.bundle + ": " + *row.failure);
            failedNames.push_back(row.name);
            // A row is refused for good only if the app holding its bundle ID really exists. If A
            // and B share one and A then fails to store, B stays ticked along with A and can be
            // tried again.
            if (row.taken && !notStored.contains(row.takenBy))
                refused_[row.recordID] = *row.taken;
            else
                failedIDs.insert(row.recordID);
        } else if (!outcome.firstCreated) {
            outcome.firstCreated = row.appID;
        }
    }
    if (!failedNames.empty()) {
        importError_ = "Couldn't import " + text::joined(failedNames, ", ") + ".";
        // Replaces the whole set, which unticks both the stored rows and those just refused.
        selected_ = failedIDs;
    }
    outcome.close = outcome.firstCreated.has_value() && failedNames.empty();
    // Cleared before the signals, so a listener that asks canImport already gets the answer for
    // the next run.
    importing_ = false;
    importProgress_.clear();
    Q_EMIT changed();
    Q_EMIT importEnded(outcome);
}

}  // namespace vantrel::app
