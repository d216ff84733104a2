// Core/Metadata/FieldType.hpp
//
// The six localized App Store text fields and the three values of a field's translate setting. Each
// field has its raw value (the name under which it is stored and keyed as text), its file name in a
// locale folder, its hard limit in user-perceived characters (grapheme clusters, the same in every
// locale) and its default translate mode. A text is over its field's limit when it has more grapheme
// clusters than maxLength; every over-limit mark and refusal uses isOverLimit. Parsing a raw value is exact:
// case-sensitive, no trimming, no aliases ("whatsNew" is not a field here).
//
// Nothing here fails; an unknown raw value gives absent. In JSON both enumerations are their raw-value
// string; decoding any other value throws JSONDecodeError.
//
// Thread-safety: constants and pure functions.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Core/Foundation/JSON.hpp"

namespace vantrel {

enum class TranslateMode { off, on, optimized };

enum class FieldType { name, subtitle, description, promotionalText, releaseNotes, keywords };

// Declaration order, which is also the order of every per-field listing.
inline constexpr std::array<FieldType, 6> kAllFieldTypes = {
    FieldType::name,         FieldType::subtitle, FieldType::description, FieldType::promotionalText,
    FieldType::releaseNotes, FieldType::keywords,
};
inline constexpr std::array<TranslateMode, 3> kAllTranslateModes = {TranslateMode::off, TranslateMode::on,
                                                                    TranslateMode::optimized};

std::string_view rawValue(FieldType field);
std::string_view fileName(FieldType field);
std::size_t maxLength(FieldType field);  // in grapheme clusters
bool isOverLimit(FieldType field, std::string_view text);
TranslateMode defaultTranslateMode(FieldType field);
std::optional<FieldType> fieldTypeFromRawValue(std::string_view raw);

std::string_view rawValue(TranslateMode mode);
std::optional<TranslateMode> translateModeFromRawValue(std::string_view raw);

// JSON coding as the raw-value string; kept inline so only users of JSON link the reader.
inline void to_json(JSON& json, FieldType field) {
    json = std::string(rawValue(field));
}
inline void to_json(JSON& json, TranslateMode mode) {
    json = std::string(rawValue(mode));
}
inline void from_json(const JSONReader& reader, FieldType& out) {
    const auto field = fieldTypeFromRawValue(reader.string());
    if (!field)
        reader.fail("not a field type");
    out = *field;
}
inline void from_json(const JSONReader& reader, TranslateMode& out) {
    const auto mode = translateModeFromRawValue(reader.string());
    if (!mode)
        reader.fail("not a translate mode");
    out = *mode;
}

}  // namespace vantrel
