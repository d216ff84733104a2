// Vantrel/Release/SidebarHint.hpp
//
// The one suggestion of what to do next for an app: a symbol, a title, a body, a colour role and,
// where the user has something to press, an action. make() derives it from the app's release facts,
// first row of its decision table that holds; the views that show it carry out the action. It says
// what the release stepper says: "Push N changes" counts only the edits Push can send (none over its
// limit), and the submission is offered only once no field is over its limit or empty in any locale.
// A version the developer took out of review is offered for submission as one in preparation is.
//
// Thread-safety: values and a pure function.
#pragma once

#include <optional>
#include <string>

#include "Vantrel/Release/ReleaseFacts.hpp"

namespace vantrel::app {

struct SidebarHint {
    enum class Tint { accent, success, warning, info };
    enum class Action { release, push, submit, bump, pull, openHistory };

    std::string icon;
    std::string title;
    std::string body;
    Tint tint = Tint::info;
    std::optional<Action> action;

    friend bool operator==(const SidebarHint&, const SidebarHint&) = default;

    static SidebarHint make(const ReleaseFacts& facts);
    // "v" + the version, or "this version" without one.
    static std::string versionLabel(const PlatformContext& context);
};

}  // namespace vantrel::app
