/*
 * Builds readable labels from raw state texts: with a space as delimiter, "IN_REVIEW" becomes "In
 * Review".
 */
#include "Core/Records/RecordSupport.hpp"

namespace vantrel::records {

std::string capitalizedWords(std::string_view state, std::string_view delimiters) {
    std::string spaced(state);
    for (auto& character : spaced) {
        if (character == '_')
            character = ' ';
    }
    std::string out;
    std::size_t position = 0;
    while (position < spaced.size()) {
        const auto wordEnd = std::min(spaced.find_first_of(delimiters, position), spaced.size());
        // A delimiter is copied unchanged, so runs of them survive and `word` below is never
        // empty.
        if (wordEnd == position) {
            out += spaced[position++];
            continue;
        }
        const std::string_view word(spaced.data() + position, wordEnd - position);
        // Takes a whole grapheme, not a byte, so a multi-byte first letter stays intact.
        const auto first = text::graphemePrefix(word, 1);
        out += text::uppercased(first);
        out += text::lowercased(word.substr(first.size()));
        position = wordEnd;
    }
    return out;
}

}  // namespace vantrel::records
