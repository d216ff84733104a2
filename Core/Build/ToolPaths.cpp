#include "Core/Build/ToolPaths.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace vantrel::tools {
namespace {

std::string fromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string(fallback);
}

}  // namespace

std::string xcrunPath() {
    return fromEnvironment("VANTREL_XCRUN", "/usr/bin/xcrun");
}

Invocation gitInvocation() {
    if (const char* git = std::getenv("VANTREL_GIT"); git && *git)
        return Invocation{git, {}};
    auto xcrun = xcrunPath();
    if (isExecutableFile(xcrun))
        return Invocation{std::move(xcrun), {"git"}};
    return Invocation{"/usr/bin/git", {}};
}

bool isExecutableFile(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace vantrel::tools
