/*
 * Derives the places of a build's products from its plan by joining names, without touching the
 * disk.
 */
#include "Core/Build/BuildPlan.hpp"

namespace vantrel {

bool BuildPlan::isWorkspace() const {
    return projectURL.extension() == ".xcworkspace";
}

// A trailing separator leaves a path without an extension, so "App.xcworkspace/" would give
// "-project".
const char* projectFlag(const std::filesystem::path& project) {
    return project.extension() == ".xcworkspace" ? "-workspace" : "-project";
}

// The platform in the name keeps archives of one scheme for different platforms apart.
std::filesystem::path BuildPlan::archiveURL() const {
    return workdir / (scheme + "-" + std::string(rawValue(platform)) + ".xcarchive");
}

std::filesystem::path BuildPlan::exportDir() const {
    return workdir / ("export-" + std::string(rawValue(platform)));
}

std::filesystem::path BuildPlan::artifactURL() const {
    return exportDir() / (scheme + "." + std::string(artifactExtension(platform)));
}

}  // namespace vantrel
