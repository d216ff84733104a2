// Core/Stores/PlatformContext.hpp
//
// A platform context: one platform of an app with one of its App Store versions, the unit that
// metadata is pulled into, pushed from and kept under on disk. AppStoreVersionStateClass sorts a
// version's App Store state into the next version (editable) or the one on sale (live), and holds
// the state sets the rest of the system tests against. State names compare exactly, case included.
//
// Errors: decoding a context throws JSONDecodeError (a missing key, a non-string value, an unknown
// platform or class).
//
// Thread-safety: values and constant sets.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "Core/Foundation/JSON.hpp"
#include "Core/Records/ASCPlatform.hpp"

namespace vantrel {

enum class AppStoreVersionStateClass { editable, live };

std::string_view rawValue(AppStoreVersionStateClass stateClass);  // "editable", "live"
std::optional<AppStoreVersionStateClass> stateClassFromRawValue(std::string_view raw);
std::string_view folderSegment(AppStoreVersionStateClass stateClass);  // "next", "live"
std::string_view displayLabel(AppStoreVersionStateClass stateClass);   // "Next version", "Live"

struct AppStoreVersionStateSets {
    static const std::set<std::string, std::less<>>& editableStates();      // 12
    static const std::set<std::string, std::less<>>& editableRawStates();   // 5
    static const std::set<std::string, std::less<>>& reviewLockedStates();  // 7
    static const std::set<std::string, std::less<>>& liveStates();          // 8
    // editable when in editableStates, else live when in liveStates, else absent.
    static std::optional<AppStoreVersionStateClass> classify(std::string_view state);
};

struct PlatformContext {
    ASCPlatform platform = ASCPlatform::iOS;
    AppStoreVersionStateClass stateClass = AppStoreVersionStateClass::editable;
    std::string versionString;
    std::string appStoreState;
    std::string versionId;

    std::string id() const;  // "IOS-editable"
    bool isEditable() const;
    bool isLockedByReview() const;
    // "Waiting for Review"; a version the developer took out of review is "Removed from review", never
    // told as Apple's rejection.
    std::optional<std::string> friendlyStateLabel() const;
    std::optional<std::string> lockReason() const;
    std::string folderRelativePath() const;  // "ios/next"
    std::string displayName() const;         // "iOS Waiting for Review · v2.1"
    std::string shortBadge() const;          // "iOS · Waiting for Review"

    friend bool operator==(const PlatformContext&, const PlatformContext&) = default;
};

void from_json(const JSONReader& reader, PlatformContext& out);
JSON toJSON(const PlatformContext& context);

}  // namespace vantrel

// Combines the five fields in order, the platform and the class by their raw values.
template <>
struct std::hash<vantrel::PlatformContext> {
    std::size_t operator()(const vantrel::PlatformContext& context) const noexcept;
};
