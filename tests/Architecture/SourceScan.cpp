#include "tests/Architecture/SourceScan.hpp"

#include <algorithm>
#include <fstream>

namespace vantrel::architecture {

namespace {

bool isSource(const std::filesystem::path& path) {
    const auto extension = path.extension();
    return extension == ".cpp" || extension == ".hpp" || extension == ".h";
}

bool usesStandardRegex(std::string line) {
    line = line.substr(0, line.find("//"));
    for (const char* mark : {"<regex>", "std::regex", "std::wregex", "std::basic_regex"})
        if (line.find(mark) != std::string::npos)
            return true;
    return false;
}

}  // namespace

std::vector<std::string> standardRegexUses(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> files;
    for (const char* library : {"Core", "Server", "Vantrel"}) {
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(root / library, error), end;
             !error && it != end; it.increment(error))
            if (it->is_regular_file() && isSource(it->path()))
                files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> uses;
    for (const auto& file : files) {
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number)
            if (usesStandardRegex(line))
                uses.push_back(std::filesystem::relative(file, root).string() + ":" + std::to_string(number) +
                               ": " + line);
    }
    return uses;
}

}  // namespace vantrel::architecture
