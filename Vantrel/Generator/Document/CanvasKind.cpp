/*
 * Holds what is fixed for each device kind in two tables: the raw names used in documents, and the
 * facts used for display, drawing and export. The small accessors each pick one field from
 * facts(), while parsing and listing go through kRawValues.
 */
#include "Vantrel/Generator/Document/CanvasKind.hpp"

#include "Vantrel/Generator/Document/RawValues.hpp"

namespace vantrel::app {

namespace {

// These texts are the stored form of a kind, so changing one makes documents that use it
// unreadable. A new kind needs an entry and a larger count here, and a case in facts().
constexpr RawValues<CanvasKind, 4> kRawValues{{{
    {CanvasKind::iPhone69, "iPhone69"},
    {CanvasKind::iPadPro13, "iPadPro13"},
    {CanvasKind::iPadPro11, "iPadPro11"},
    {CanvasKind::macOSWindow, "macOSWindow"},
}}};

struct KindFacts {
    std::string_view displayName;
    int width;
    int height;
    std::string_view systemImage;
    std::string_view fileSlug;
};

KindFacts facts(CanvasKind kind) {
    switch (kind) {
        case CanvasKind::iPhone69:
            return {"iPhone 6.9\u2033", 1290, 2796, "iphone", "iphone-69"};
        case CanvasKind::iPadPro13:
            return {"iPad Pro 13\u2033", 2048, 2732, "ipad", "ipad-pro-129"};
        case CanvasKind::iPadPro11:
            return {"iPad Pro 11\u2033", 1668, 2388, "ipad", "ipad-pro-11"};
        case CanvasKind::macOSWindow:
            return {"Mac", 2880, 1800, "desktopcomputer", "mac"};
    }
    // Only a value outside the enumeration gets here; it yields empty texts and a size of 0 by 0.
    return {};
}

}  // namespace

std::array<CanvasKind, 4> allCanvasKinds() {
    return kRawValues.all();
}

std::string_view rawValue(CanvasKind kind) {
    return kRawValues.raw(kind);
}

std::optional<CanvasKind> canvasKindFromRaw(std::string_view raw) {
    return kRawValues.parse(raw);
}

std::string_view displayName(CanvasKind kind) {
    // The view stays valid after the temporary KindFacts is gone, because it points at a string
    // literal.
    return facts(kind).displayName;
}

QSize pixelSize(CanvasKind kind) {
    const auto kindFacts = facts(kind);
    return {kindFacts.width, kindFacts.height};
}

std::string_view systemImage(CanvasKind kind) {
    return facts(kind).systemImage;
}

std::string_view fileSlug(CanvasKind kind) {
    return facts(kind).fileSlug;
}

bool isIPad(CanvasKind kind) {
    return kind == CanvasKind::iPadPro13 || kind == CanvasKind::iPadPro11;
}

CanvasKind readCanvasKind(const JSONReader& reader) {
    return kRawValues.read(reader);
}

}  // namespace vantrel::app
