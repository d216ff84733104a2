/*
 * Takes a process's start time from its stat entry, with the same absent answer for a missing
 * process, an ended one and text that does not parse.
 */
#include "Server/Jobs/WorkerProcesses.hpp"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace vantrel::mcp {

std::optional<std::int64_t> ProcProcessTable::startTime(std::int32_t pid) const {
    if (pid <= 0)
        return std::nullopt;
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    if (!file)
        return std::nullopt;
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name (field 2) may hold spaces and parentheses; the fields after it follow the last ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    // For "42 (a) b) S 1" the rest is " S 1", so the first word read is the state and the loop
    // counts on from field 4.
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    fields >> state;  // field 3
    if (state.empty() || state == "Z" || state == "X" || state == "x")
        return std::nullopt;
    std::string field;
    for (int index = 4; index <= 22 && fields >> field; ++index) {
        if (index == 22) {
            std::int64_t ticks = 0;
            // from_chars stops at the first character that is no digit, so without the test of
            // `end` a field "12x" would pass as 12.
            const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), ticks);
            if (error != std::errc() || end != field.data() + field.size())
                return std::nullopt;
            return ticks;
        }
    }
    return std::nullopt;
}

}  // namespace vantrel::mcp
