// Vantrel/AppDetail/AppSessionStore.hpp
//
// The per-app sessions of the main window: one AppSession per app, created the first time the app's
// detail view is shown and kept while the app stays in the data store, so switching apps loses
// nothing a session holds. prune() drops the sessions of apps that left.
//
// Thread-safety: GUI thread only.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "Stores/ManagedModels.hpp"

namespace vantrel::app {

struct AppSession {
    enum class TabKind { metadata, screenshots, aso, revenue, history, settings };
    std::string appID;
    TabKind selectedTab = TabKind::metadata;
};

class AppSessionStore {
public:
    std::shared_ptr<AppSession> session(const ManagedApp& app);
    void prune(const std::set<std::string>& keeping);
    const std::map<std::string, std::shared_ptr<AppSession>>& sessions() const { return sessions_; }

private:
    std::map<std::string, std::shared_ptr<AppSession>> sessions_;
};

}  // namespace vantrel::app
