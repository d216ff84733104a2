#include "AppDetail/AppSessionStore.hpp"

namespace vantrel::app {

std::shared_ptr<AppSession> AppSessionStore::session(const ManagedApp& app) {
    auto& slot = sessions_[app.id];
    if (!slot) {
        slot = std::make_shared<AppSession>();
        slot->appID = app.id;
    }
    return slot;
}

void AppSessionStore::prune(const std::set<std::string>& keeping) {
    std::erase_if(sessions_, [&](const auto& entry) { return !keeping.count(entry.first); });
}

}  // namespace vantrel::app
