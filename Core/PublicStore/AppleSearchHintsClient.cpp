/*
 * Asks the search-hints service for completions of a term and decodes the property list it
 * answers. suggestions trims the term, resolves the storefront header, sends the request and hands
 * the body to parseSuggestions. Before libplist builds any tree, the body is measured: opensAtMost
 * counts opening tags in XML, and BinaryListCheck walks the object graph of a binary list. Only a
 * body within the limits is parsed, and its hints are then trimmed, deduplicated and ranked by
 * position.
 */
#include "Core/PublicStore/AppleSearchHintsClient.hpp"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>

#include "Core/Foundation/PlistLibrary.hpp"

#include "Core/Foundation/Text.hpp"
#include "Core/Foundation/URL.hpp"
#include "Core/PublicStore/ASOError.hpp"
#include "Core/PublicStore/AppleStorefront.hpp"

namespace vantrel {

namespace {

// Lets a unique_ptr release a whole plist tree on every exit, exceptions included; unique_ptr does
// not call it for null.
struct PlistFree {
    void operator()(plist_t node) const { PlistLibrary::get().free(node); }
};
using PlistHandle = std::unique_ptr<void, PlistFree>;

// Gives nothing for a null node or one of another type, so a lookup result can be passed in
// unchecked. libplist hands out an allocated copy of the text, which has to be freed here after it
// is copied.
std::optional<std::string> stringValue(plist_t node) {
    if (!node || PlistLibrary::get().get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    char* value = nullptr;
    PlistLibrary::get().get_string_val(node, &value);
    if (!value)
        return std::nullopt;
    std::string out(value);
    std::free(value);
    return out;
}

// A hints reply holds one dictionary per hint inside one array; libplist reads nested containers by
// recursion, so a body with more of them than this could exhaust the stack.
constexpr std::size_t kMaxContainers = 1024;

// Whether `xml` opens at most `limit` arrays and dictionaries. Every "<array" and "<dict" counts
// wherever it stands (a comment, a string, an attribute): no nesting can be deeper than that count,
// whatever the reader makes of the markup around it. Empty elements ("<array/>") open nothing.
bool opensAtMost(std::string_view xml, std::size_t limit) {
    std::size_t opened = 0;
    for (auto at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        for (const std::string_view name : {std::string_view("array"), std::string_view("dict")}) {
            const auto rest = xml.substr(at + 1);
            if (!rest.starts_with(name))
                continue;
            // The character after the name decides whether the name is complete: "<array>" and
            // "<array id" count, "<array-x" does not.
            const auto after = rest.substr(name.size());
            if (!after.empty() && (std::isalnum(static_cast<unsigned char>(after.front())) ||
                                   after.front() == '-' || after.front() == '_' || after.front() == '.'))
                continue;  // another element, such as <dictionary>
            // The increment runs only for a tag that is not self-closing. With a limit of 2, the
            // third opening returns false at once.
            if (!after.starts_with("/>") && ++opened > limit)
                return false;
        }
    }
    return true;
}

// The objects a binary list unfolds into: libplist copies an object once for every reference to it,
// so a few hundred bytes whose arrays each hold the next one twice unfold past any memory.
constexpr std::uint64_t kMaxBinaryObjects = 1u << 20;

// Walks a binary list's object graph once (each object's counts are kept), counting what libplist
// would build: every object and every array, set and dictionary of the unfolded tree. A cycle, an
// offset or reference outside the data, or a count over a limit refuses the list.
class BinaryListCheck {
public:
    // Keeps only a view, so the bytes must outlive the check.
    explicit BinaryListCheck(std::string_view data) : data_(data) {}

    bool withinLimits() {
        constexpr std::size_t header = 8;
        constexpr std::size_t trailer = 32;
        if (data_.size() < header + trailer)
            return false;
        // The last 32 bytes are the trailer, which gives the two integer widths, the object count,
        // the top object and the position of the offset table.
        const std::size_t end = data_.size() - trailer;
        offsetSize_ = static_cast<unsigned char>(data_[end + 6]);
        refSize_ = static_cast<unsigned char>(data_[end + 7]);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
            return false;
        const auto count = number(end + 8, 8);
        const auto top = number(end + 16, 8);
        tableOffset_ = number(end + 24, 8);
        // Dividing the room avoids an overflowing product: 20 bytes of table with 2-byte offsets
        // hold at most 10 objects. This also keeps the count, and so the allocation below, no
        // larger than the data.
        if (!count || !top || !tableOffset_ || *count == 0 || *top >= *count || *tableOffset_ > end ||
            (end - *tableOffset_) / offsetSize_ < *count)
            return false;
        counts_.assign(*count, Counts{});
        const auto root = visit(*top, 1);
        return root && root->objects <= kMaxBinaryObjects && root->containers <= kMaxContainers;
    }

private:
    struct Counts {
        // A finished object counts at least itself, so 0 is free to mean unvisited.
        std::uint64_t objects = 0;  // 0: not yet walked
        std::uint64_t containers = 0;
        bool walking = false;
    };

    // Reads a big-endian integer: bytes 01 02 give 258. The bounds test subtracts instead of
    // adding, so a huge `at` cannot wrap around.
    std::optional<std::uint64_t> number(std::uint64_t at, unsigned size) const {
        if (at > data_.size() || data_.size() - at < size)
            return std::nullopt;
        std::uint64_t value = 0;
        for (unsigned i = 0; i < size; ++i)
            value = (value << 8) | static_cast<unsigned char>(data_[at + i]);
        return value;
    }

    // Returns the unfolded size of one object, adding a shared child once per reference. If A
    // holds B twice and B holds a string twice, the string counts 1, B 1 + 1 + 1 = 3 and A 1 + 3 +
    // 3 = 7 objects, with 3 containers. The depth limit bounds this function's own recursion.
    std::optional<Counts> visit(std::uint64_t object, std::size_t depth) {
        if (object >= counts_.size() || depth > kMaxContainers)
            return std::nullopt;
        // The reference stays valid through the recursion because counts_ is not resized during
        // the walk.
        auto& counts = counts_[object];
        if (counts.walking)
            return std::nullopt;  // a cycle
        if (counts.objects != 0)
            return counts;
        const auto offset = number(*tableOffset_ + object * offsetSize_, offsetSize_);
        // Objects must start before the offset table.
        if (!offset || *offset >= *tableOffset_)
            return std::nullopt;
        const auto marker = static_cast<unsigned char>(data_[*offset]);
        const unsigned kind = marker >> 4;
        Counts total{1, 0, true};
        // Arrays, sets and dictionaries hold references; other kinds are leaves that count as one
        // object.
        if (kind == 0xA || kind == 0xC || kind == 0xD) {
            std::uint64_t elements = marker & 0x0F;
            std::uint64_t refs = *offset + 1;
            if (elements == 0x0F) {  // the count follows as an integer object
                const auto intMarker = number(refs, 1);
                if (!intMarker || (*intMarker >> 4) != 0x1 || (*intMarker & 0x0F) > 3)
                    return std::nullopt;
                // The low bits give the width as a power of two: marker 0x11 means a 2-byte count.
                const unsigned size = 1u << (*intMarker & 0x0F);
                const auto extended = number(refs + 1, size);
                if (!extended)
                    return std::nullopt;
                elements = *extended;
                refs += 1 + size;
            }
            // A dictionary stores a key and a value reference for each entry. The doubling could
            // wrap for a huge count, so the next test first refuses counts above the data size.
            const std::uint64_t children = kind == 0xD ? 2 * elements : elements;
            if (elements > data_.size() || refs > *tableOffset_ ||
                (*tableOffset_ - refs) / refSize_ < children)
                return std::nullopt;
            counts.walking = true;
            total.containers = 1;
            for (std::uint64_t i = 0; i < children; ++i) {
                // The room check above keeps each reference inside the data, so dereferencing the
                // number is valid.
                const auto child = visit(*number(refs + i * refSize_, refSize_), depth + 1);
                if (!child)
                    return std::nullopt;
                total.objects += child->objects;
                total.containers += child->containers;
                // Testing after each child stops early and keeps the sums far from overflow.
                if (total.objects > kMaxBinaryObjects || total.containers > kMaxContainers)
                    return std::nullopt;
            }
        }
        total.walking = false;
        // Storing the total ends the walking state. Failed walks skip this, which does no harm
        // because a failure ends the whole check.
        counts_[object] = total;
        return total;
    }

    std::string_view data_;
    unsigned offsetSize_ = 0;
    unsigned refSize_ = 0;
    std::optional<std::uint64_t> tableOffset_;
    std::vector<Counts> counts_;
};

}  // namespace

AppleSearchHintsClient::AppleSearchHintsClient(std::shared_ptr<const HTTPClient> http, std::string userAgent,
                                               std::string baseURL)
    : http_(std::move(http)),
      userAgent_(std::move(userAgent)),
      baseURL_(publicstore::normalizedBase(std::move(baseURL))) {}

std::vector<AutocompleteSuggestion> AppleSearchHintsClient::suggestions(const std::string& term,
                                                                        const std::string& country,
                                                                        std::stop_token stop) const {
    // A blank term returns an empty list without a request, even for an unsupported country.
    const auto trimmed = text::trimmedWhiteSpace(term);
    if (trimmed.empty())
        return {};
    const auto storefront = AppleStorefront::storeFrontHeader(country);
    if (!storefront)
        throw ASOError::unsupportedCountry(country);
    publicstore::requireValidBase(baseURL_);
    const auto address =
        baseURL_ + "/WebObjects/MZSearchHints.woa/wa/hints?" +
        url::encodeQuery(
            {{"clientApplication", "Software"}, {"term", trimmed}, {"country", text::lowercased(country)}});
    auto [body, response] = publicstore::get(
        *http_, address,
        {{"User-Agent", userAgent_}, {"X-Apple-Store-Front", *storefront}, {"Accept", "application/xml,*/*"}},
        stop);
    if (response.statusCode != 200)
        throw ASOError::httpError(response.statusCode);
    return parseSuggestions(body);
}

std::vector<AutocompleteSuggestion> AppleSearchHintsClient::parseSuggestions(std::string_view body) {
    // libplist takes 32-bit lengths, so a larger body must be refused before the cast below would
    // shorten it.
    if (body.size() > std::numeric_limits<uint32_t>::max())
        throw ASOError::parseFailure(
            "plist read: The data couldn't be read because it isn't in the correct format");
    const auto length = static_cast<uint32_t>(body.size());
    const auto& libplist = PlistLibrary::get();
    const bool binary = libplist.is_binary(body.data(), length) != 0;
    // This has to run before from_bin or from_xml, since the parse itself is what the limits
    // protect.
    if (binary ? !BinaryListCheck(body).withinLimits() : !opensAtMost(body, kMaxContainers))
        throw ASOError::parseFailure("plist read: The data holds more than " +
                                     std::to_string(kMaxContainers) +
                                     " arrays and dictionaries, or more objects than a hints reply");
    plist_t raw = nullptr;
    if (binary)
        libplist.from_bin(body.data(), length, &raw);
    else if (!body.empty())
        libplist.from_xml(body.data(), length, &raw);
    // Owns the whole tree. Nodes fetched from it below are borrowed and must not be freed
    // separately. An empty or unreadable body leaves it null.
    const PlistHandle root(raw);
    if (!root)
        throw ASOError::parseFailure(
            "plist read: The data couldn't be read because it isn't in the correct format");
    if (libplist.get_node_type(root.get()) != PLIST_DICT)
        throw ASOError::parseFailure("expected top-level dict");

    // A dictionary without a "hints" array is an empty answer, not an error.
    plist_t hints = libplist.dict_get_item(root.get(), "hints");
    if (!hints || libplist.get_node_type(hints) != PLIST_ARRAY)
        return {};
    const auto count = libplist.array_get_size(hints);
    for (uint32_t i = 0; i < count; ++i)
        if (libplist.get_node_type(libplist.array_get_item(hints, i)) != PLIST_DICT)
            return {};  // one foreign element empties the whole list

    std::vector<AutocompleteSuggestion> out;
    std::set<std::string> taken;
    for (uint32_t i = 0; i < count; ++i) {
        const auto term = stringValue(libplist.dict_get_item(libplist.array_get_item(hints, i), "term"));
        if (!term)
            continue;
        auto trimmed = text::trimmedWhiteSpace(*term);
        // The first of equal terms wins. "maps", " maps ", "" and "music" give maps with rank 0
        // and music with rank 3. The set keeps its own copy, so the term can be moved afterwards.
        if (trimmed.empty() || !taken.insert(trimmed).second)
            continue;
        out.push_back({std::move(trimmed), static_cast<std::int64_t>(i)});
    }
    return out;
}

}  // namespace vantrel
