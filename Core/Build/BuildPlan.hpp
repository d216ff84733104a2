// Core/Build/BuildPlan.hpp
//
// One build to archive and export: the project, scheme, configuration, export method, working folder
// and platform, and the paths derived from them inside the working folder.
//
// Thread-safety: plain value.
#pragma once

#include <filesystem>
#include <string>

#include "Core/Build/TargetPlatform.hpp"

namespace vantrel {

struct BuildPlan {
    std::filesystem::path projectURL;
    std::string scheme;
    std::string configuration;
    std::string exportMethod;
    std::filesystem::path workdir;
    bool cleanWorkdir = false;
    TargetPlatform platform = TargetPlatform::iOS;

    // The project's extension is exactly "xcworkspace".
    bool isWorkspace() const;
    // workdir/<scheme>-<platform>.xcarchive
    std::filesystem::path archiveURL() const;
    // workdir/export-<platform>
    std::filesystem::path exportDir() const;
    // exportDir/<scheme>.<ipa|pkg>
    std::filesystem::path artifactURL() const;

    friend bool operator==(const BuildPlan&, const BuildPlan&) = default;
};

// xcodebuild's flag for the project: "-workspace" when its extension is exactly "xcworkspace", else
// "-project".
const char* projectFlag(const std::filesystem::path& project);

}  // namespace vantrel
