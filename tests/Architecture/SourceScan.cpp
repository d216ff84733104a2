/*
 * Walks the library folders under a source root and turns the lines a rule matches into sentences.
 * The three public functions differ in the folders, the rule and the exempt file they hand to
 * linesWhere, which collects the files, sorts them and tests them line by line. A rule sees one
 * line at a time and nothing is kept between calls, so it can't join what is split over two lines.
 */
#include "tests/Architecture/SourceScan.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>

namespace vantrel::architecture {

namespace {

bool isSource(const std::filesystem::path& path) {
    const auto extension = path.extension();
    return extension == ".cpp" || extension == ".hpp" || extension == ".h";
}

bool usesStandardRegex(std::string line) {
    // When the line has no "//", find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find("//"));
    for (const char* mark : {"<regex>", "std::regex", "std::wregex", "std::basic_regex"})
        if (line.find(mark) != std::string::npos)
            return true;
    return false;
}

bool isNamePart(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// "ASCClient(", "ASCClient{", "<ASCClient>(" or "ASCClient client(": a client made on the spot.
bool makesASCClient(std::string line) {
    line = line.substr(0, line.find("//"));
    const std::string name = "ASCClient";
    for (auto at = line.find(name); at != std::string::npos; at = line.find(name, at + 1)) {
        // Passes over a longer name that ends in this one, such as MockASCClient(.
        if (at > 0 && isNamePart(line[at - 1]))
            continue;
        auto next = at + name.size();
        // For "ASCClient client(" next moves from the space over "client" to the bracket; for
        // "ASCClientFactory(" it stays on the F, which is no match.
        if (next < line.size() && line[next] == '>')
            ++next;
        else if (next < line.size() && line[next] == ' ')
            while (++next < line.size() && isNamePart(line[next])) {
            }
        if (next < line.size() && (line[next] == '(' || line[next] == '{'))
            return true;
    }
    return false;
}

using LineRule = std::function<bool(std::string)>;

// An empty exempt equals no file's relative path, so nothing is left out by default.
std::vector<std::string> linesWhere(const std::filesystem::path& root, std::vector<const char*> libraries,
                                    LineRule rule, const std::filesystem::path& exempt = {}) {
    std::vector<std::filesystem::path> files;
    for (const char* library : libraries) {
        // A missing folder sets error, which ends the loop without a file instead of throwing.
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(root / library, error), end;
             !error && it != end; it.increment(error))
            if (it->is_regular_file() && isSource(it->path()) &&
                std::filesystem::relative(it->path(), root) != exempt)
                files.push_back(it->path());
    }
    // Directory iteration has no fixed order; sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
    std::vector<std::string> uses;
    for (const auto& file : files) {
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number)
            if (rule(line))
                uses.push_back(std::filesystem::relative(file, root).string() + ":" + std::to_string(number) +
                               ": " + line);
    }
    return uses;
}

}  // namespace

std::vector<std::string> standardRegexUses(const std::filesystem::path& root) {
    return linesWhere(root, {"Core", "Server", "Vantrel"}, usesStandardRegex);
}

std::vector<std::string> clientsMadeBesideTheFactory(const std::filesystem::path& root) {
    return linesWhere(root, {"Vantrel"}, makesASCClient, "Vantrel/Foundation/ASCClientFactory.cpp");
}

std::vector<std::string> storeTablesNamedAsText(const std::filesystem::path& root,
                                                const std::vector<std::string>& models) {
    std::vector<std::string> marks{"Vantrel/Foundation/EventBus.hpp",
                                   "Vantrel/Foundation/NotificationNames.hpp"};
    for (const auto& model : models)
        marks.push_back('"' + model + '"');
    // marks is captured by reference, which holds because linesWhere runs the rule before it
    // returns. The quotes belong to the mark: model App matches "App" but not "AppInfo".
    return linesWhere(root, {"Server", "Vantrel"}, [&marks](std::string line) {
        line = line.substr(0, line.find("//"));
        return std::any_of(marks.begin(), marks.end(),
                           [&line](const std::string& mark) { return line.find(mark) != std::string::npos; });
    });
}

}  // namespace vantrel::architecture
