// Core/Screenshots/ScreenshotsCatalog.hpp
//
// The local record of one App Store version's screenshots as they stood at the last pull, by locale
// and display type, and its JSON file form: sorted keys, pretty-printed, absent values left out, the
// pull time as a UTC date-time with whole seconds and "Z". A plain value; it does no I/O.
//
// Errors: fromJSON/decode throw JSONDecodeError when a required key is missing, a value has the wrong
// type or the date has another form; the whole file is then unreadable. Unknown keys are ignored.
//
// Thread-safety: a plain value.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Time.hpp"

namespace vantrel {

struct ScreenshotsCatalog {
    struct Entry {
        std::string id;
        std::optional<std::string> fileName;
        std::optional<std::int64_t> fileSize;
        std::optional<std::string> sourceFileChecksum;
        std::optional<std::string> imageURLTemplate;  // placeholders unfilled
        std::optional<std::int64_t> width;
        std::optional<std::int64_t> height;
        std::int64_t displayOrder = 0;
        std::optional<std::string> thumbnailFileName;
        std::optional<std::string> assetState;

        // height ÷ width when both are present and width is at least 1.
        std::optional<double> aspectRatio() const;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    using DisplayTypeSets = std::map<std::string, std::vector<Entry>>;

    std::optional<TimePoint> lastPulledAt;
    std::optional<std::string> versionString;
    std::optional<std::string> versionState;
    std::map<std::string, DisplayTypeSets> sets;  // locale → display type → entries

    // "en-US" first, the rest by code point.
    std::vector<std::string> sortedLocales() const;
    // The locale's display types in ScreenshotDisplayType::order; empty for an unknown locale.
    std::vector<std::string> displayTypes(std::string_view locale) const;
    // The set sorted by displayOrder (stable); empty when locale or display type is unknown.
    std::vector<Entry> entries(std::string_view locale, std::string_view displayType) const;
    std::size_t totalScreenshotCount() const;

    JSON toJSON() const;
    static ScreenshotsCatalog fromJSON(const JSONReader& reader);
    // The file's text (UTF-8) and its reading; decode throws JSONDecodeError.
    std::string encode() const;
    static ScreenshotsCatalog decode(std::string_view text);

    friend bool operator==(const ScreenshotsCatalog&, const ScreenshotsCatalog&) = default;
};

void from_json(const JSONReader& reader, ScreenshotsCatalog::Entry& out);

}  // namespace vantrel
