/*
 * Turns the link text into a map from area to used areas and holds it against the dependency table
 * in two passes. The first goes over the table's areas and finds rows without a library; the
 * second goes over the linked areas and finds missing rows and unequal sets. Names are compared as
 * plain strings, so linkLines puts Core/ before each one to match the table's keys.
 */
#include "tests/Architecture/CoreLinks.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace vantrel::architecture {

namespace {

const std::string kPrefix = "Core/";

std::string joined(const std::set<std::string>& names) {
    std::string out;
    for (const auto& name : names)
        out += (out.empty() ? "" : " ") + name;
    return out.empty() ? "nothing" : out;
}

// "Client: Foundation Records" -> {"Core/Client": {"Core/Foundation", "Core/Records"}}.
std::map<std::string, std::set<std::string>> linkLines(std::string_view text) {
    std::map<std::string, std::set<std::string>> links;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // Indexing creates the entry even when no word follows the colon, so a library that links
        // nothing still counts as present.
        auto& uses = links[kPrefix + line.substr(0, colon)];
        std::istringstream words(line.substr(colon + 1));
        for (std::string word; words >> word;)
            uses.insert(kPrefix + word);
    }
    return links;
}

}  // namespace

std::vector<std::string> coreLinkMismatches(std::string_view links, const DependencyTable& table) {
    std::vector<std::string> problems;
    const auto linked = linkLines(links);
    for (const auto& area : table.areas()) {
        if (area.rfind(kPrefix, 0) == 0 && !linked.count(area))
            problems.push_back(area + " has a row but no library in Core/CMakeLists.txt");
    }
    for (const auto& [area, uses] : linked) {
        const auto& areas = table.areas();
        const auto row = table.directUses(area);
        const std::set<std::string> named(row.begin(), row.end());
        // directUses is empty both for a missing row and for a row that names nothing, so a
        // missing row has to be ruled out before the sets are compared.
        if (std::find(areas.begin(), areas.end(), area) == areas.end())
            problems.push_back(area + " has a library in Core/CMakeLists.txt but no row");
        else if (named != uses)
            problems.push_back(area + " links " + joined(uses) + ", its row names " + joined(named));
    }
    return problems;
}

}  // namespace vantrel::architecture
