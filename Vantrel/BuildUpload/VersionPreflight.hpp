// Vantrel/BuildUpload/VersionPreflight.hpp
//
// Brings the project's version numbers in line with App Store Connect before an archive: the marketing
// version follows the platform's editable App Store version (a version already closed there stops the
// build), and the build number goes past both the local one and the highest one App Store Connect has
// for the platform. Decisions and reasons for skipping go to `log` (the build log, stage preflight);
// every problem other than the two BuildPreflightError cases is a reason to skip, not to fail.
//
// Errors: syncMarketingVersion throws only BuildPreflightError; smartIncrementBuildNumber throws nothing.
//
// Thread-safety: blocking; runs on the build's worker. `makeClient` and `log` are called there.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "Core/Build/TargetPlatform.hpp"
#include "Core/Build/XcodeVersionBumper.hpp"
#include "Core/Client/ASCClientProtocol.hpp"

namespace vantrel::app {

class VersionPreflight {
public:
    using ClientMaker = std::function<std::shared_ptr<const ASCClientProtocol>()>;
    using Log = std::function<void(const std::string& line)>;

    VersionPreflight(const XcodeVersionBumper& bumper, ClientMaker makeClient, std::string appStoreId,
                     TargetPlatform platform, Log log);

    void syncMarketingVersion(const std::filesystem::path& projectURL, std::stop_token stop) const;
    void smartIncrementBuildNumber(const std::filesystem::path& projectURL, std::stop_token stop) const;

    // "MAC_OS" for macOS, else "IOS".
    static std::string ascPlatform(TargetPlatform platform);
    // Optional sign and decimal digits that fit in 64 bits.
    static std::optional<long long> parseWholeNumber(const std::string& text);
    // The last dot-separated number raised by one (1.2.9 gives 1.2.10); a version with a part that is
    // not a number, or whose last number cannot be raised, stays as it is.
    static std::string nextMarketingVersion(const std::string& version);

private:
    long long highestUploadedBuildNumber(std::stop_token stop) const;

    const XcodeVersionBumper* bumper_;
    ClientMaker makeClient_;
    std::string appStoreId_;
    TargetPlatform platform_;
    Log log_;
};

}  // namespace vantrel::app
