// Vantrel/Shell/SidebarSelection.hpp
//
// What the detail column of the main window shows: the workspace home page, or one app by its id.
// Equal when both are home, or both the same app. Whoever holds a selection holds an optional one.
#pragma once

#include <optional>
#include <string>

namespace vantrel::app {

struct SidebarSelection {
    enum class Kind { home, app };
    Kind kind = Kind::home;
    std::string appID;  // app only

    static SidebarSelection home() { return {}; }
    static SidebarSelection app(std::string id) { return {Kind::app, std::move(id)}; }
    std::optional<std::string> selectedAppID() const {
        return kind == Kind::app ? std::optional<std::string>(appID) : std::nullopt;
    }
    friend bool operator==(const SidebarSelection&, const SidebarSelection&) = default;
};

}  // namespace vantrel::app
