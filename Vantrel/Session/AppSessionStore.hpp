// Vantrel/Session/AppSessionStore.hpp
//
// The per-app sessions of the main window: one AppSession per app, created the first time the app's
// detail view is shown and kept while the app stays in the data store, so switching apps loses
// nothing a session holds (the metadata controller with its running work, the release readiness, the
// submission for review, the screenshot transfers and the version bump made over it, the competitors'
// refresh, the reviews pull, the tab last shown). Each part comes from the AppSessionFactory; without
// one a session holds no part.
//
// A session's ASO workspace follows its metadata controller's status, so the ASO tab reads the app and
// its texts again after each pull.
//
// prune() drops the sessions of apps that left. A dropped session asks its parts that run work to stop
// and is kept aside until each of them says its work ended, so no work outlives its part's
// bookkeeping; it is released from the event loop then, never from inside the part's call.
//
// Thread-safety: GUI thread only.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "Core/Stores/ManagedModels.hpp"
#include "Vantrel/Session/AppSession.hpp"
#include "Vantrel/Session/AppSessionFactory.hpp"

namespace vantrel::app {

class AppSessionStore {
public:
    // None: every session holds no part.
    explicit AppSessionStore(AppSessionFactory* factory = nullptr);
    ~AppSessionStore();
    AppSessionStore(const AppSessionStore&) = delete;
    AppSessionStore& operator=(const AppSessionStore&) = delete;

    // The app's session; the first call for an app builds it, later calls return the same one.
    std::shared_ptr<AppSession> session(const ManagedApp& app);
    void prune(const std::set<std::string>& keeping);
    const std::map<std::string, std::shared_ptr<AppSession>>& sessions() const { return sessions_; }
    // Dropped sessions whose parts' work has not ended yet.
    std::size_t stoppingCount() const { return stopping_->size(); }

private:
    using Stopping = std::map<const AppSession*, std::shared_ptr<AppSession>>;

    void makeParts(AppSession& session, const ManagedApp& app);
    void keepUntilStopped(std::shared_ptr<AppSession> dropped);
    static void followPulls(MetadataControllerInterface& metadata, ASOWorkspaceModel& aso);

    AppSessionFactory* factory_;
    std::map<std::string, std::shared_ptr<AppSession>> sessions_;
    std::shared_ptr<Stopping> stopping_ = std::make_shared<Stopping>();
};

}  // namespace vantrel::app
