#include "Core/Foundation/PropertyList.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel::plist {
namespace {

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

}  // namespace vantrel::plist
