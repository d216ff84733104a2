// tests/support/StandInXcrun.hpp
//
// A shell script standing in for Xcode's tool launcher, pointed at by VANTREL_XCRUN for the life of
// the object. Every call is recorded (its working folder, API_PRIVATE_KEYS_DIR and arguments); a call
// of tool T runs the answer script given for T with the remaining arguments, "git" runs the real git,
// and a tool without an answer prints to standard error and exits 72.
//
// Thread-safety: not for concurrent tests in one process (the environment is process-wide).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::testing {

class StandInXcrun {
public:
    // agvtool that does its job, keeping the numbers in the files "marketing" and "build" beside the
    // project; a file "refuse" there fails a new marketing version.
    static constexpr const char* workingAgvtool = R"sh(
case "$1" in
  new-marketing-version) [ -e refuse ] && { echo 'agvtool: cannot write' >&2; exit 1; }; echo "$2" > marketing ;;
  what-marketing-version) echo "Found CFBundleShortVersionString of \"$(cat marketing)\" in \"App/Info.plist\"" ;;
  new-version) echo "$3" > build ;;
  next-version) echo $(( $(cat build) + 1 )) > build ;;
  what-version) printf 'Current version of project App is: \n\n    %s\n\n' "$(cat build)" ;;
esac
)sh";

    struct Call {
        std::string cwd;
        std::string keysDir;  // API_PRIVATE_KEYS_DIR, empty when unset
        std::vector<std::string> arguments;
    };

    StandInXcrun();

    // `script` is /bin/sh text run with the tool's arguments as "$@".
    void answer(const std::string& tool, const std::string& script) const;
    std::vector<Call> calls() const;
    const std::filesystem::path& path() const { return path_; }

private:
    TemporaryFolder folder_;
    std::filesystem::path path_;
    ScopedEnvironment environment_;
};

}  // namespace vantrel::testing
