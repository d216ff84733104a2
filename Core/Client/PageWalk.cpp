/*
 * Decides which page of a listing to ask for next and when to stop. Each address followed is
 * reduced to a key, and the set of keys, seeded with the first page, exposes a link that leads
 * back. A link must pass the base check before its key is made, because the key skips the base by
 * length alone.
 */
#include "Core/Client/PageWalk.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/URL.hpp"

namespace vantrel {

namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

}  // namespace

PageWalk::PageWalk(std::string base, std::string first) : base_(std::move(base)), first_(std::move(first)) {
    asked_.insert(pageKey(first_));
}

std::optional<std::string> PageWalk::next(const std::optional<std::string>& link) {
    if (!link || link->empty())
        return std::nullopt;
    // The token goes to App Store Connect's own address only.
    if (!link->starts_with(base_))
        throw ASCError::networkFailure("App Store Connect gave a next page outside its own address.");
    // The repeat check comes before the limit, so a link back from page 500 still ends the walk
    // normally.
    if (!asked_.insert(pageKey(*link)).second)
        return std::nullopt;
    // The count starts at 1 for the first page, so 499 links are followed and the next new one
    // throws.
    if (pages_ == maximumPages) {
        throw ASCError::networkFailure("the list went on past " + std::to_string(maximumPages) +
                                       " pages, so it was not read whole");
    }
    ++pages_;
    return *link;
}

// The decoded path, then the decoded query items sorted; the fragment plays no part.
std::string PageWalk::pageKey(const std::string& address) const {
    // The min keeps substr from throwing when the first address is shorter than the base.
    std::string_view rest = std::string_view(address).substr(std::min(base_.size(), address.size()));
    rest = rest.substr(0, rest.find('#'));
    // Splitting comes before decoding, so an escaped %26 or %3D stays inside its name or value.
    const std::size_t question = rest.find('?');
    std::string key = url::percentDecoded(rest.substr(0, question));
    if (question == std::string_view::npos)
        return key;
    std::vector<std::pair<std::string, std::string>> items;
    for (const std::string_view item : split(rest.substr(question + 1), '&')) {
        if (item.empty())
            continue;
        const std::size_t equals = item.find('=');
        items.emplace_back(
            url::percentDecoded(item.substr(0, equals)),
            equals == std::string_view::npos ? std::string() : url::percentDecoded(item.substr(equals + 1)));
    }
    // Both b=2&a=1 and a=1&b=2 add 1:a1:1 and then 1:b1:2 to the key.
    std::sort(items.begin(), items.end());
    for (const auto& [name, value] : items) {
        // Lengths keep a name or value that holds the separators from running into the next.
        key += '\n' + std::to_string(name.size()) + ':' + name + std::to_string(value.size()) + ':' + value;
    }
    return key;
}

}  // namespace vantrel
