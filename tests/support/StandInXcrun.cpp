#include "tests/support/StandInXcrun.hpp"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vantrel::testing {
namespace {

void write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

StandInXcrun::StandInXcrun()
    : path_(folder_.path() / "xcrun"), environment_("VANTREL_XCRUN", (folder_.path() / "xcrun").string()) {
    const auto dir = folder_.path().string();
    write(path_,
          "#!/bin/sh\n"
          "dir='" +
              dir +
              "'\n"
              "{ printf '%s\\037' \"$PWD\" \"${API_PRIVATE_KEYS_DIR-}\"; for a in \"$@\"; do printf "
              "'%s\\037' \"$a\"; "
              "done; printf '\\036'; } >> \"$dir/calls\"\n"
              "tool=$1; shift\n"
              "if [ \"$tool\" = git ]; then exec git \"$@\"; fi\n"
              "if [ -f \"$dir/answer-$tool\" ]; then exec /bin/sh \"$dir/answer-$tool\" \"$@\"; fi\n"
              "echo \"stand-in xcrun: no answer for $tool\" >&2\n"
              "exit 72\n");
    ::chmod(path_.c_str(), 0755);
}

void StandInXcrun::answer(const std::string& tool, const std::string& script) const {
    write(folder_.path() / ("answer-" + tool), script);
}

std::vector<StandInXcrun::Call> StandInXcrun::calls() const {
    std::ifstream in(folder_.path() / "calls", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<Call> calls;
    std::string record;
    while (std::getline(text, record, '\x1e')) {
        std::vector<std::string> fields;
        std::string field;
        std::istringstream parts(record);
        while (std::getline(parts, field, '\x1f'))
            fields.push_back(field);
        if (fields.size() < 2)
            continue;
        calls.push_back(
            Call{fields[0], fields[1], std::vector<std::string>(fields.begin() + 2, fields.end())});
    }
    return calls;
}

}  // namespace vantrel::testing
