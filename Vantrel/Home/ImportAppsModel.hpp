// Vantrel/Home/ImportAppsModel.hpp
//
// The import list of the add-app sheet: asks App Store Connect, with the application-wide key, for
// every app of the key's team (all pages), sorts them by name (the locale's collator ignoring case, a
// missing name as "", ties in the order served), marks those whose bundle ID the workspace already
// has (trimmed of spaces and tabs, lower-cased) as already added, ticks all the others, and creates
// one app per ticked row, each made as the add-app form model makes one, its primary locale on App
// Store Connect its source locale.
//
// load() runs on a worker and stops when the model goes; its failure reads as the client's error
// text ("App Store Connect refused the request." when it has none), else the error's own.
// importSelected() makes the ticked apps' records in list order on the GUI thread (duplicates among
// them and with the stored apps refused), then sets up their folders and stores them on a worker as
// one write batch (AppImportBatch), so the store announces the apps once; importProgress() tells the
// step meanwhile. It ends with importEnded: the first created goes to the presenter; when every one
// was created the sheet closes. Failures are logged ("Import failed for <bundle>: <error>"), named in
// the error text "Couldn't import a, b." and stay ticked (the created ones are unticked), so the run
// can be repeated; the sheet then stays open. A row that can no longer be imported is unticked and
// says why (unavailableReason): one whose bundle ID a workspace app has ("Already added", or "Bundle ID
// used by <name>" when that app is another App Store app, as when two apps of the team share a bundle
// ID and the first was just imported). The model's end stops the run: stopped before the batch is
// stored, nothing is created.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Vantrel/Foundation/AppsQuery.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Home/AddAppSheetModel.hpp"

namespace vantrel::app {

class ImportAppsModel : public QObject {
    Q_OBJECT
public:
    enum class LoadState { idle, loading, loaded, failed };
    using Record = ASCResource<ASCAppAttributes>;
    // The application-wide client; throws when no usable key is stored. Runs on a worker.
    using ClientLoader = std::function<std::shared_ptr<const ASCClientProtocol>()>;
    using FormFactory = std::function<std::unique_ptr<AddAppSheetModel>()>;

    struct Outcome {
        std::optional<std::string> firstCreated;
        bool close = false;
    };

    ImportAppsModel(ClientLoader clients, FormFactory forms, AppsQuery& existing,
                    std::shared_ptr<CoreStore> store, TaskPool& pool, QObject* parent = nullptr);

    LoadState loadState() const { return loadState_; }
    const std::string& failure() const { return failure_; }
    const std::vector<Record>& apps() const { return apps_; }
    const std::set<std::string>& selected() const { return selected_; }
    const std::optional<std::string>& importError() const { return importError_; }
    bool isImporting() const { return importing_; }

    bool isSelectable(const Record& record) const { return !unavailableReason(record); }
    // Why the record cannot be imported; none when it can.
    std::optional<std::string> unavailableReason(const Record& record) const;
    std::size_t selectableCount() const;
    void setTicked(const std::string& id, bool ticked);
    // Ticks every selectable app, or none when all of them are ticked already.
    void toggleAll();
    bool showsToggleAll() const;
    std::string toggleAllTitle() const;  // "Select all" / "Deselect all"
    std::string importTitle() const;     // "Import app" / "Import 3 apps"
    bool canImport() const { return !selected_.empty() && !importing_; }
    // While importing: the step of the run ("Setting up 3 of 200 apps…"), empty before the first.
    const std::string& importProgress() const { return importProgress_; }

    void load();
    // Ignored while canImport is false.
    void importSelected();

signals:
    void changed();
    void importEnded(const vantrel::app::ImportAppsModel::Outcome& outcome);

private:
    struct Run;

    // Reads the workspace's bundle IDs anew and unticks the rows that can no longer be imported.
    void takeWorkspace();
    void untickUnavailable();
    void finishImport(const Run& run);

    ClientLoader clients_;
    FormFactory forms_;
    AppsQuery& existing_;
    std::shared_ptr<CoreStore> store_;
    LoadState loadState_ = LoadState::idle;
    std::string failure_;
    std::vector<Record> apps_;
    std::set<std::string> selected_;
    // The workspace app holding each bundle ID (trimmed, lower-cased).
    std::map<std::string, ManagedApp> holders_;
    // Rows a run found taken before the workspace was read again, with the reason.
    std::map<std::string, std::string> refused_;
    std::optional<std::string> importError_;
    bool importing_ = false;
    std::string importProgress_;
    BackgroundOperation operation_;
    BackgroundOperation importRun_;
};

}  // namespace vantrel::app
