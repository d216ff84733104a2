// Vantrel/Release/ReviewTransitions.hpp
//
// The comparing half of a review-state check. A Target is the snapshot of one app taken before any
// request; a Change is one platform of one app whose version or App Store state moved.
//
// targets(): the apps whose App Store ID is not blank after trimming spaces and tabs, in the given
// order, the ID trimmed.
//
// transitions(): stores the freshly fetched contexts in the app's metadata folder (keeping the stored
// selection when it is still among them, else selecting the first) and returns what changed since the
// stored ones, per platform that occurs among the fresh contexts, in their platform order. A
// platform's context is its editable one, else its live one. Nothing is reported for the first sight
// of an app's versions (no contexts stored, or an unreadable file, which is simply replaced), for a
// new version that is only in preparation, or for a platform that disappeared. A version back in
// preparation is reported. Without a metadata folder nothing is stored or reported; a failed save is
// ignored and the changes still count.
//
// Thread-safety: functions; transitions() reads and writes the contexts file, so it runs on the GUI
// thread, where every writer of that file runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Core/Stores/ManagedModels.hpp"
#include "Core/Stores/PlatformContext.hpp"

namespace vantrel::app::ReviewTransitions {

struct Target {
    std::string id;
    std::string name;
    std::string appStoreId;  // trimmed
    std::string slug;
    std::string bookmark;
};

struct Change {
    std::string appID;
    std::string appName;
    ASCPlatform platform = ASCPlatform::iOS;
    std::string version;
    std::optional<std::string> oldState;
    std::string newState;
    friend bool operator==(const Change&, const Change&) = default;
};

std::vector<Target> targets(const std::vector<ManagedApp>& apps);
std::vector<Change> transitions(const Target& target, const std::vector<PlatformContext>& live);

// Whether the change opens a new review cycle of its version: the version is back in preparation, or
// moves on from preparation, a rejection or a removal from review (it was submitted again).
bool startsReviewCycle(const Change& change);

}  // namespace vantrel::app::ReviewTransitions
