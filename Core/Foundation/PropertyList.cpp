/*
 * Writes a flat dictionary as XML by joining strings, each key and string value checked and
 * escaped first. Reading goes through libplist, which parses the document into a node tree that is
 * then descended one key at a time. A failed step in reading gives an absent value.
 */
#include "Core/Foundation/PropertyList.hpp"

#include <cstdlib>
#include <limits>
#include <memory>

#include "Core/Foundation/PlistLibrary.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel::plist {
namespace {

struct NodeFree {
    void operator()(plist_t node) const { PlistLibrary::get().free(node); }
};

std::string escaped(std::string_view text) {
    text::requireValidUTF8(text, "property list text");
    return text::xmlEscaped(text);
}

}  // namespace

std::string xmlPropertyList(const Dictionary& dictionary) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : dictionary) {
        out += "\t<key>" + escaped(key) + "</key>\n";
        if (const auto* string = std::get_if<std::string>(&value)) {
            out += "\t<string>" + escaped(*string) + "</string>\n";
        } else {
            out += std::get<bool>(value) ? "\t<true/>\n" : "\t<false/>\n";
        }
    }
    out += "</dict>\n</plist>\n";
    return out;
}

std::optional<std::string> stringAt(std::string_view document, const std::vector<std::string>& keys) {
    const auto& libplist = PlistLibrary::get();
    plist_t raw = nullptr;
    // The parser takes a 32-bit length, so a larger document is skipped rather than cut short; raw
    // then stays null and the result is absent.
    if (!document.empty() && document.size() <= std::numeric_limits<uint32_t>::max())
        libplist.from_memory(document.data(), static_cast<uint32_t>(document.size()), &raw);
    // Owns the whole tree: the nodes reached below are borrowed from it and must not be freed on
    // their own.
    const std::unique_ptr<void, NodeFree> root(raw);
    plist_t node = root.get();
    for (const auto& key : keys) {
        if (!node || libplist.get_node_type(node) != PLIST_DICT)
            return std::nullopt;
        node = libplist.dict_get_item(node, key.c_str());
    }
    // A missing last key leaves node null here; with no keys the root itself is tested.
    if (!node || libplist.get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    char* value = nullptr;
    libplist.get_string_val(node, &value);
    if (!value)
        return std::nullopt;
    // libplist hands out a malloc'd string, hence the copy before the free.
    std::string out(value);
    std::free(value);
    return out;
}

}  // namespace vantrel::plist
