/*
 * Answers questions about the stored screenshot sets and converts them to and from JSON text. The
 * lookups return sorted copies and leave the nested maps as they are, so reading never changes
 * what is later written. Writing goes from `encode` through `toJSON` to one object per entry, and
 * reading goes from `decode` through `fromJSON` back to the maps. Both directions spell out the
 * same key names, so a key changed on one side must change on the other.
 */
#include "Core/Screenshots/ScreenshotsCatalog.hpp"

#include <algorithm>

#include "Core/Screenshots/ScreenshotDisplayType.hpp"

namespace vantrel {

// The width check also rules out a division by zero. A 1290 by 2796 image gives about 2.17;
// without the casts the integer division would give 2.
std::optional<double> ScreenshotsCatalog::Entry::aspectRatio() const {
    if (!width || !height || *width < 1)
        return std::nullopt;
    return static_cast<double>(*height) / static_cast<double>(*width);
}

std::vector<std::string> ScreenshotsCatalog::sortedLocales() const {
    std::vector<std::string> locales;
    locales.reserve(sets.size());
    for (const auto& [locale, _] : sets)
        locales.push_back(locale);
    // std::map already orders by bytes, which is code-point order for UTF-8.
    const auto english = std::find(locales.begin(), locales.end(), "en-US");
    // Moves one element to the front and keeps the others in order: de-DE, en-GB, en-US, fr-FR
    // becomes en-US, de-DE, en-GB, fr-FR. The check is needed because `english + 1` isn't valid at
    // the end.
    if (english != locales.end())
        std::rotate(locales.begin(), english, english + 1);
    return locales;
}

std::vector<std::string> ScreenshotsCatalog::displayTypes(std::string_view locale) const {
    std::vector<std::string> types;
    const auto found = sets.find(std::string(locale));
    if (found == sets.end())
        return types;
    for (const auto& [type, _] : found->second)
        types.push_back(type);
    // The map yields types in byte order, so they are sorted again by the display type's own rule.
    // That rule must be a strict weak ordering, as `std::sort` requires.
    std::sort(types.begin(), types.end(),
              [](const std::string& a, const std::string& b) { return ScreenshotDisplayType::order(a, b); });
    return types;
}

std::vector<ScreenshotsCatalog::Entry> ScreenshotsCatalog::entries(std::string_view locale,
                                                                   std::string_view displayType) const {
    const auto byLocale = sets.find(std::string(locale));
    if (byLocale == sets.end())
        return {};
    const auto byType = byLocale->second.find(std::string(displayType));
    if (byType == byLocale->second.end())
        return {};
    // Sorts a copy, so the stored list keeps its order. Entries with orders 2, 0, 2 come back as
    // 0, 2, 2, and the two equal ones stay in stored order.
    auto result = byType->second;
    std::stable_sort(result.begin(), result.end(),
                     [](const Entry& a, const Entry& b) { return a.displayOrder < b.displayOrder; });
    return result;
}

// Adds up list lengths without comparing ids, so a screenshot stored in two sets counts twice.
std::size_t ScreenshotsCatalog::totalScreenshotCount() const {
    std::size_t count = 0;
    for (const auto& [_, types] : sets) {
        for (const auto& [__, list] : types)
            count += list.size();
    }
    return count;
}

namespace {

// `id` and `displayOrder` are written unconditionally because `from_json` requires them; the other
// keys may be absent.
JSON entryJSON(const ScreenshotsCatalog::Entry& entry) {
    JSON object = JSON::object();
    object["id"] = entry.id;
    putIfPresent(object, "fileName", entry.fileName);
    putIfPresent(object, "fileSize", entry.fileSize);
    putIfPresent(object, "sourceFileChecksum", entry.sourceFileChecksum);
    putIfPresent(object, "imageURLTemplate", entry.imageURLTemplate);
    putIfPresent(object, "width", entry.width);
    putIfPresent(object, "height", entry.height);
    object["displayOrder"] = entry.displayOrder;
    putIfPresent(object, "thumbnailFileName", entry.thumbnailFileName);
    putIfPresent(object, "assetState", entry.assetState);
    return object;
}

}  // namespace

// Fields are filled one by one, so a missing required key can leave `out` partly overwritten when
// the error is thrown.
void from_json(const JSONReader& reader, ScreenshotsCatalog::Entry& out) {
    out.id = reader.get<std::string>("id");
    out.fileName = reader.getOptional<std::string>("fileName");
    out.fileSize = reader.getOptional<std::int64_t>("fileSize");
    out.sourceFileChecksum = reader.getOptional<std::string>("sourceFileChecksum");
    out.imageURLTemplate = reader.getOptional<std::string>("imageURLTemplate");
    out.width = reader.getOptional<std::int64_t>("width");
    out.height = reader.getOptional<std::int64_t>("height");
    out.displayOrder = reader.get<std::int64_t>("displayOrder");
    out.thumbnailFileName = reader.getOptional<std::string>("thumbnailFileName");
    out.assetState = reader.getOptional<std::string>("assetState");
}

JSON ScreenshotsCatalog::toJSON() const {
    JSON object = JSON::object();
    if (lastPulledAt)
        object["lastPulledAt"] = iso8601(*lastPulledAt);
    putIfPresent(object, "versionString", versionString);
    putIfPresent(object, "versionState", versionState);
    JSON setsObject = JSON::object();
    for (const auto& [locale, types] : sets) {
        JSON typesObject = JSON::object();
        for (const auto& [type, list] : types) {
            // Starting from an explicit array keeps a display type without entries in the file as
            // an empty list. The explicit objects do the same for a locale without types and for
            // `sets`, which must be there when the file is read.
            JSON array = JSON::array();
            for (const auto& entry : list)
                array.push_back(entryJSON(entry));
            typesObject[type] = std::move(array);
        }
        setsObject[locale] = std::move(typesObject);
    }
    object["sets"] = std::move(setsObject);
    return object;
}

ScreenshotsCatalog ScreenshotsCatalog::fromJSON(const JSONReader& reader) {
    ScreenshotsCatalog catalog;
    // A missing pull time is accepted and leaves the field empty, but one that is present and
    // can't be parsed rejects the whole file.
    if (auto pulled = reader.optional("lastPulledAt")) {
        const auto parsed = parseISO8601(pulled->string());
        if (!parsed)
            pulled->fail("expected an ISO 8601 date-time with whole seconds");
        catalog.lastPulledAt = parsed;
    }
    catalog.versionString = reader.getOptional<std::string>("versionString");
    catalog.versionState = reader.getOptional<std::string>("versionState");
    const auto setsReader = reader.required("sets");
    // The loop takes each key as a locale, so anything but an object is refused first. The same
    // holds one level down, where the keys are display types.
    if (!setsReader.isObject())
        setsReader.fail("expected an object");
    for (const auto& [locale, types] : setsReader.value().items()) {
        // The path grows with each level, so an error deep in the file names its place, for
        // example with an ending such as `.en-US.APP_IPHONE_67`.
        const JSONReader typesReader(types, setsReader.path() + "." + locale);
        if (!typesReader.isObject())
            typesReader.fail("expected an object");
        DisplayTypeSets byType;
        for (const auto& [type, list] : types.items()) {
            const JSONReader listReader(list, typesReader.path() + "." + type);
            byType[type] = listReader.as<std::vector<Entry>>();
        }
        // A locale is stored only after all its display types were read. An error leaves through
        // the exception, so callers never receive a half-filled catalog.
        catalog.sets[locale] = std::move(byType);
    }
    return catalog;
}

std::string ScreenshotsCatalog::encode() const {
    return prettyJSON(toJSON());
}

ScreenshotsCatalog ScreenshotsCatalog::decode(std::string_view text) {
    // The parsed document stays in a local while the reader walks it. The returned catalog owns
    // its strings and doesn't refer back to it.
    const JSON document = parseJSON(text);
    return fromJSON(JSONReader(document));
}

}  // namespace vantrel
