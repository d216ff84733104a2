// Vantrel/Foundation/AppsQuery.hpp
//
// The live query of all stored apps, sorted by displayName ascending (byte order, then id). It
// re-reads the data store on the GUI thread once the stored apps changed (StoreChanges), one read for
// all the announcements that arrive before the event loop comes round again, and signals
// appsChanged() only when what the views show changed (the set, the order, or a field of an app).
// reload() reads at once.
//
// Errors: a failed read keeps the last result and is logged.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QObject>

#include "Core/Stores/CoreStore.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"

namespace vantrel::app {

class AppsQuery : public QObject {
    Q_OBJECT
public:
    AppsQuery(std::shared_ptr<CoreStore> store, StoreChanges& changes, QObject* parent = nullptr);

    const std::vector<ManagedApp>& apps() const { return apps_; }
    std::optional<ManagedApp> app(const std::string& id) const;
    CoreStore& store() { return *store_; }
    std::shared_ptr<CoreStore> sharedStore() const { return store_; }
    void reload();

signals:
    void appsChanged();

private:
    void reloadSoon();

    std::shared_ptr<CoreStore> store_;
    std::vector<ManagedApp> apps_;
    bool reloadPending_ = false;
};

}  // namespace vantrel::app
