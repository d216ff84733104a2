/*
 * Finds the calls in a CMake text by plain search rather than by parsing: comments are cut first,
 * then a call's words are split at white space and kept when the first one is the target.
 */
#include "tests/Architecture/TargetLinks.hpp"

#include <cctype>
#include <set>
#include <sstream>

namespace vantrel::architecture {

namespace {

constexpr std::string_view kCall = "target_link_libraries(";

std::string withoutComments(std::string_view cmake) {
    std::string out;
    std::istringstream in{std::string(cmake)};
    // The line feed is put back so that words on neighbouring lines don't run together.
    for (std::string line; std::getline(in, line);)
        out += line.substr(0, line.find('#')) + "\n";
    return out;
}

// Keeps my_target_link_libraries( from counting as the call.
bool startsAWord(const std::string& text, std::size_t at) {
    if (at == 0)
        return true;
    const char before = text[at - 1];
    return !(std::isalnum(static_cast<unsigned char>(before)) || before == '_');
}

}  // namespace

std::vector<std::string> linkedLibraries(std::string_view cmake, std::string_view target) {
    static const std::set<std::string> scopes = {"PUBLIC", "PRIVATE", "INTERFACE"};
    const std::string text = withoutComments(cmake);
    std::vector<std::string> libraries;
    for (auto at = text.find(kCall); at != std::string::npos; at = text.find(kCall, at + 1)) {
        if (!startsAWord(text, at))
            continue;
        const auto open = at + kCall.size();
        const auto close = text.find(')', open);
        // Without a closing bracket the call reaches to the end of the text.
        std::istringstream words(text.substr(open, close == std::string::npos ? close : close - open));
        std::string named;
        if (!(words >> named) || named != target)
            continue;
        for (std::string word; words >> word;) {
            if (!scopes.count(word))
                libraries.push_back(word);
        }
    }
    return libraries;
}

}  // namespace vantrel::architecture
