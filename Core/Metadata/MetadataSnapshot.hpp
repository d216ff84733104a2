// Core/Metadata/MetadataSnapshot.hpp
//
// A read-only picture of one metadata folder for the locale-by-field matrix: the locales in display
// order ("en-US", other English locales, then the rest, each group by code point) and per locale and
// field a status cell with the character count, the limit and a short preview. Built from the working
// files alone; reading never fails. A working file that cannot be read (not UTF-8, a folder or a link
// in its place, no permission) is its own status, `unreadable`, with the reason: it is never shown as
// an empty text, which would look like a field to be cleared.
//
// Thread-safety: an immutable value once read.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Core/Metadata/MetadataFolder.hpp"

namespace vantrel {

class MetadataSnapshot {
public:
    enum class CellStatus { notPulled, empty, ok, overLimit, unreadable };

    struct Cell {
        CellStatus status = CellStatus::notPulled;
        std::size_t charCount = 0;
        std::size_t maxLength = 0;
        std::string preview;
        std::string problem;  // why an unreadable file could not be read

        bool isOverLimit() const { return status == CellStatus::overLimit; }
        friend bool operator==(const Cell&, const Cell&) = default;
    };

    MetadataSnapshot(std::vector<std::string> locales,
                     std::map<std::string, std::map<FieldType, Cell>> cells);

    static MetadataSnapshot read(const MetadataFolder& folder,
                                 const std::optional<std::vector<std::string>>& locales = std::nullopt,
                                 std::size_t previewLength = 120);

    const std::vector<std::string>& locales() const noexcept { return locales_; }
    const std::map<std::string, std::map<FieldType, Cell>>& cells() const noexcept { return cells_; }
    Cell cell(const std::string& locale, FieldType field) const;

    // "en-US" first, then other codes beginning with "en", then the rest; code-point order within.
    static bool localePriorityLess(const std::string& a, const std::string& b);

    friend bool operator==(const MetadataSnapshot&, const MetadataSnapshot&) = default;

private:
    std::vector<std::string> locales_;
    std::map<std::string, std::map<FieldType, Cell>> cells_;
};

}  // namespace vantrel
