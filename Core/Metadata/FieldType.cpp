/*
 * Maps the field and translate-mode enumerations to their raw texts and fixed properties, and back
 * again. Forward lookups index a constant table by the enumerator's position; the reverse ones
 * scan all values and compare raw texts, so both directions rest on the same tables.
 */
#include "Core/Metadata/FieldType.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel {

namespace {

struct FieldRow {
    std::string_view raw;
    std::string_view file;
    std::size_t limit;
    TranslateMode mode;
};

// Rows must stay in FieldType's declaration order, because row() uses the enumerator as the index:
// keywords is 5 and so finds the limit 100. A swapped row would silently give a field another's
// limit and file.
constexpr std::array<FieldRow, 6> kFieldRows = {{
    {"name", "name.txt", 30, TranslateMode::off},
    {"subtitle", "subtitle.txt", 30, TranslateMode::off},
    {"description", "description.txt", 4000, TranslateMode::on},
    {"promotionalText", "promotional_text.txt", 170, TranslateMode::on},
    {"releaseNotes", "release_notes.txt", 4000, TranslateMode::on},
    {"keywords", "keywords.txt", 100, TranslateMode::optimized},
}};

// Indexed by TranslateMode in the same way, so its order must match that enumeration.
constexpr std::array<std::string_view, 3> kModeRaw = {"off", "on", "optimized"};

// There is no bounds check; the value must be a declared enumerator.
const FieldRow& row(FieldType field) {
    return kFieldRows[static_cast<std::size_t>(field)];
}

}  // namespace

std::string_view rawValue(FieldType field) {
    return row(field).raw;
}
std::string_view fileName(FieldType field) {
    return row(field).file;
}
std::size_t maxLength(FieldType field) {
    return row(field).limit;
}
// A text exactly at the limit passes: a name of 30 grapheme clusters is fine, one of 31 is over.
bool isOverLimit(FieldType field, std::string_view text) {
    return text::graphemeCount(text) > maxLength(field);
}
TranslateMode defaultTranslateMode(FieldType field) {
    return row(field).mode;
}

std::optional<FieldType> fieldTypeFromRawValue(std::string_view raw) {
    for (FieldType field : kAllFieldTypes) {
        if (rawValue(field) == raw)
            return field;
    }
    return std::nullopt;
}

std::string_view rawValue(TranslateMode mode) {
    return kModeRaw[static_cast<std::size_t>(mode)];
}

std::optional<TranslateMode> translateModeFromRawValue(std::string_view raw) {
    for (TranslateMode mode : kAllTranslateModes) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

}  // namespace vantrel
