// Core/Build/XcodeVersionBumper.hpp
//
// Reads and changes a project's marketing version (MARKETING_VERSION) and build number
// (CURRENT_PROJECT_VERSION): first with agvtool, started through the configured xcrun in the folder
// holding the project; when agvtool says the project is not set up for it, or its report after a
// change does not show the new value, by editing project.pbxproj directly (every occurrence), and each
// edit is confirmed by reading the value back. A marketing version agvtool reports as a build-setting
// reference (an Info.plist holding "$(MARKETING_VERSION)") is resolved in the project file, never
// taken as the version; one that cannot be resolved reads as absent.
//
// Values are trimmed first; one that is then empty, begins with "-" or holds a control character, a
// quotation mark, a backslash or a semicolon is refused with agvtoolFailed before any tool runs or
// anything is written (it would reach agvtool as an option, or the project file could not hold it). A build
// number of 2^63-1 cannot be raised (agvtoolFailed). A dotted build number is raised in its last component.
//
// Errors: XcodeVersionError; ProcessLaunchError when xcrun cannot be started; files::FileError and
// text::TextError when the project file cannot be read, decoded or written. Reads never fail for a
// missing value: they give absent.
//
// Thread-safety: no state; two operations on one project at once are not ordered.
#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Core/Foundation/ProcessRunner.hpp"

namespace vantrel {

class XcodeVersionBumper {
public:
    // `onLine` sees every output line of the agvtool runs (the server logs them).
    explicit XcodeVersionBumper(const ProcessRunner& runner = defaultProcessRunner(),
                                ProcessRunner::LineHandler onLine = {})
        : runner_(&runner), onLine_(std::move(onLine)) {}

    std::optional<std::string> readMarketingVersion(const std::filesystem::path& projectURL,
                                                    std::stop_token stop = {}) const;
    std::string setMarketingVersion(const std::string& version, const std::filesystem::path& projectURL,
                                    std::stop_token stop = {}) const;
    std::optional<std::string> readBuildNumber(const std::filesystem::path& projectURL,
                                               std::stop_token stop = {}) const;
    std::string setBuildNumber(const std::string& number, const std::filesystem::path& projectURL,
                               std::stop_token stop = {}) const;
    std::string incrementBuildNumber(const std::filesystem::path& projectURL,
                                     std::stop_token stop = {}) const;

    // The first line of agvtool's report that is a whole signed 64-bit number (as written) or made of
    // digits and dots with at least one digit.
    static std::optional<std::string> parseAgvtoolBuildNumber(std::string_view report);

private:
    ProcessRunner::Result runAgvtool(std::vector<std::string> arguments, const std::filesystem::path& folder,
                                     std::stop_token stop) const;

    const ProcessRunner* runner_;
    ProcessRunner::LineHandler onLine_;
};

}  // namespace vantrel
