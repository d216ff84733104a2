// Vantrel/Session/VersionBumpInterface.hpp
//
// What the app screen hands its version-bump sheet, and the session stops: an app's version bump, in
// the app's metadata session (whose guards say whether a version may be created now, and why not). It
// offers the selected platform's live context, the version that follows it, and the request, which
// creates the App Store version, syncs the project's marketing version and refreshes the contexts.
// The version bump implements it; tests use a fake.
//
// The request returns at once and never throws; `done` gets the outcome on the GUI thread once the
// work ended, also when refused (false returned). stop() asks the work to end and starts none
// afterwards; `ended` runs from the event loop once none runs.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Core/Stores/PlatformContext.hpp"
#include "Vantrel/Metadata/MetadataControllerInterface.hpp"

namespace vantrel::app {

class VersionBumpInterface {
public:
    struct BumpVersionOutcome {
        bool success = false;
        std::optional<std::string> versionId;
        std::string versionString;
        std::string message;
        friend bool operator==(const BumpVersionOutcome&, const BumpVersionOutcome&) = default;
    };

    virtual ~VersionBumpInterface() = default;

    // The metadata session the bump works in.
    virtual MetadataControllerInterface& metadata() const = 0;
    // None without a selection.
    virtual std::optional<PlatformContext> liveContext() const = 0;
    virtual std::string suggestedNextVersion() const = 0;
    virtual bool bumpVersion(const std::string& requested, std::function<void(BumpVersionOutcome)> done) = 0;
    virtual void stop(std::function<void()> ended) = 0;
};

}  // namespace vantrel::app
