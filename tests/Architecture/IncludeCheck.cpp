/*
 * Scans the sources of the project's libraries for include lines and holds them against the
 * dependency table from two sides. includeViolations passes the files to a Checker, which reports
 * includes that the library rules or the table do not allow; unusedArrows collects the areas
 * really included and reports table arrows that no include uses. Both get their paths, relative to
 * the root, from sourcesUnder and read the files through includeLines.
 */
#include "tests/Architecture/IncludeCheck.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>

namespace vantrel::architecture {

namespace {

// Each name here also needs an entry in kLibraryUses, because checkLine looks up a file's library
// with at, which throws for an unknown key.
const std::vector<std::string> kLibraries = {"Core", "Server", "Vantrel"};

// What each library may include besides itself.
const std::map<std::string, std::set<std::string>> kLibraryUses = {
    {"Core", {}}, {"Server", {"Core"}}, {"Vantrel", {"Core"}}};

struct IncludeLine {
    int number = 0;
    std::string text;
    std::string target;
    bool quoted = false;
};

bool isSource(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const auto endsWith = [&](std::string_view suffix) {
        return name.size() > suffix.size() &&
               name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    return endsWith(".cpp") || endsWith(".hpp") || endsWith(".h") || endsWith(".hpp.in");
}

std::string libraryOf(const std::string& path) {
    // Without a slash, find gives npos and the whole text comes back, so vector stays vector and
    // counts as no library.
    return path.substr(0, path.find('/'));
}

bool isLibrary(const std::string& name) {
    return std::find(kLibraries.begin(), kLibraries.end(), name) != kLibraries.end();
}

// An empty list means an opened file without includes, nullopt one that could not be opened;
// checkFile reports only the second.
std::optional<std::vector<IncludeLine>> includeLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    // The match is tied to the start of the line, so an include behind a line comment is skipped.
    // Group 1 is the opening mark, which decides quoted, and group 2 the target, such as
    // Core/A.hpp.
    static const std::regex include(R"(^\s*#\s*include\s*(["<])([^">]+)[">])");
    std::vector<IncludeLine> lines;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::smatch match;
        if (std::regex_search(line, match, include))
            lines.push_back({number, line, match[2].str(), match[1].str() == "\""});
    }
    return lines;
}

// A bracketed include is the project's only when it starts like one of its folders.
bool isProjectInclude(const IncludeLine& line) {
    const std::string first = libraryOf(line.target);
    return line.quoted || isLibrary(first) || first == "tests";
}

class Checker {
public:
    Checker(const std::filesystem::path& root, const DependencyTable& table) : root_(root), table_(table) {}

    void checkFile(const std::string& path) {
        const auto lines = includeLines(root_ / path);
        if (!lines) {
            problems_.push_back(path + ": cannot be read");
            return;
        }
        const std::string library = libraryOf(path);
        const auto area = table_.areaOf(path);
        if (!area)
            problems_.push_back(path + ": lies in no row of the dependency table");
        // A file without an area is still checked line by line, since the library rules need no
        // row; checkLine returns before the area rules.
        for (const auto& line : *lines) {
            if (isProjectInclude(line))
                checkLine(path, library, area, line);
        }
    }

    // Moves the list out, so it can be called only on an rvalue, that is, on a checker that is
    // done.
    std::vector<std::string> problems() && { return std::move(problems_); }

private:
    // Reports at most one problem per line, from the coarse rule to the fine one: a Server file
    // that includes Vantrel/X.hpp is stopped at the library rule, and its areas are not compared.
    void checkLine(const std::string& path, const std::string& library,
                   const std::optional<std::string>& area, const IncludeLine& line) {
        const std::string at = path + ":" + std::to_string(line.number) + ": " + trimmed(line.text) + ": ";
        const std::string target = libraryOf(line.target);
        if (target == "tests") {
            problems_.push_back(at + "product code never includes tests/");
            return;
        }
        if (!isLibrary(target)) {
            problems_.push_back(at + "does not name its library (Core/, Server/ or Vantrel/)");
            return;
        }
        if (target != library && !kLibraryUses.at(library).count(target)) {
            problems_.push_back(at + "the library " + library + " may not include " + target);
            return;
        }
        if (!area)
            return;
        const auto included = table_.areaOf(line.target);
        if (!included) {
            problems_.push_back(at + line.target + " lies in no row of the dependency table");
            return;
        }
        if (!table_.mayInclude(*area, *included))
            problems_.push_back(at + *area + " may not include " + *included);
    }

    static std::string trimmed(const std::string& text) {
        const auto first = text.find_first_not_of(" \t");
        // getline can leave a carriage return at the end of the line, which would otherwise end up
        // in the middle of the message.
        const auto last = text.find_last_not_of(" \t\r");
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    }

    std::filesystem::path root_;
    // Held by reference, so the table must outlive the checker.
    const DependencyTable& table_;
    std::vector<std::string> problems_;
};

std::vector<std::string> sourcesUnder(const std::filesystem::path& root) {
    std::vector<std::string> paths;
    for (const auto& library : kLibraries) {
        // The directory iterator throws for a missing folder, so a root that lacks one of the
        // libraries is handled here.
        if (!std::filesystem::is_directory(root / library))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / library)) {
            if (entry.is_regular_file() && isSource(entry.path()))
                paths.push_back(entry.path().lexically_relative(root).generic_string());
        }
    }
    // Directory iteration has no fixed order; sorting keeps the order of the reports the same
    // between runs.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The areas each area's files include, besides its own; a file outside every row and a line that names
// no row add nothing.
std::map<std::string, std::set<std::string>> includedAreas(const std::filesystem::path& root,
                                                           const DependencyTable& table) {
    std::map<std::string, std::set<std::string>> used;
    for (const auto& path : sourcesUnder(root)) {
        const auto area = table.areaOf(path);
        const auto lines = includeLines(root / path);
        if (!area || !lines)
            continue;
        for (const auto& line : *lines) {
            const auto included = isProjectInclude(line) ? table.areaOf(line.target) : std::nullopt;
            if (included && *included != *area)
                used[*area].insert(*included);
        }
    }
    return used;
}

}  // namespace

std::vector<std::string> unusedArrows(const std::filesystem::path& root, const DependencyTable& table) {
    const auto used = includedAreas(root, table);
    std::vector<std::string> problems;
    for (const auto& area : table.areas()) {
        const auto found = used.find(area);
        for (const auto& named : table.directUses(area)) {
            // Only a direct include of the named area counts, though mayInclude also allows areas
            // reached through others. If Core/Client names Core/Foundation and Core/Records but
            // its files include only Core/Records, the arrow to Core/Foundation is reported, even
            // when Core/Records leads there. An area missing from used includes no other area, so
            // its arrows are all reported.
            if (found == used.end() || !found->second.count(named))
                problems.push_back("the arrow " + area + " -> " + named + " is used by no include");
        }
    }
    return problems;
}

std::vector<std::string> includeViolations(const std::filesystem::path& root, const DependencyTable& table) {
    Checker checker(root, table);
    for (const auto& path : sourcesUnder(root))
        checker.checkFile(path);
    return std::move(checker).problems();
}

}  // namespace vantrel::architecture
