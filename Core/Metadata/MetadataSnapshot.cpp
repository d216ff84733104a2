/*
 * Fills the locale-by-field matrix one cell at a time. The static read sorts the locales, has
 * readCell inspect one file per locale and field, and hands the finished order and map to the
 * constructor. Later lookups through cell use that map alone and never go back to the folder.
 */
#include "Core/Metadata/MetadataSnapshot.hpp"

#include <algorithm>
#include <system_error>

#include "Core/Foundation/Text.hpp"

namespace vantrel {
namespace {

int localeRank(const std::string& code) {
    // The exact match must come first, since "en-US" also starts with "en". "en-GB" gives 1 and
    // "de-DE" gives 2.
    if (code == "en-US")
        return 0;
    return code.starts_with("en") ? 1 : 2;
}

MetadataSnapshot::Cell readCell(const MetadataFolder& folder, const std::string& locale, FieldType field,
                                std::size_t previewLength) {
    MetadataSnapshot::Cell cell;
    cell.maxLength = maxLength(field);
    // Such a code is never used to look into the folder; its cell stays notPulled with the limit
    // set, just like that of a missing file.
    if (!MetadataFolder::isSafeLocaleCode(locale))
        return cell;
    auto entry = folder.inspect(locale, field);
    if (entry.kind == MetadataFolder::Entry::missing)
        return cell;
    if (entry.kind == MetadataFolder::Entry::unreadable) {
        cell.status = MetadataSnapshot::CellStatus::unreadable;
        cell.problem = std::move(entry.problem);
        return cell;
    }
    const std::optional<std::string> text = std::move(entry.text);
    cell.charCount = text::graphemeCount(*text);
    cell.preview = text::graphemePrefix(*text, previewLength);
    // Two spaces count as two graphemes, so a blank text is not empty here, although MetadataDiff
    // ignores one that has no shadow copy.
    if (cell.charCount == 0)
        cell.status = MetadataSnapshot::CellStatus::empty;
    else if (isOverLimit(field, *text))
        cell.status = MetadataSnapshot::CellStatus::overLimit;
    else
        cell.status = MetadataSnapshot::CellStatus::ok;
    return cell;
}

}  // namespace

MetadataSnapshot::MetadataSnapshot(std::vector<std::string> locales,
                                   std::map<std::string, std::map<FieldType, Cell>> cells)
    : locales_(std::move(locales)), cells_(std::move(cells)) {}

bool MetadataSnapshot::localePriorityLess(const std::string& a, const std::string& b) {
    const int rankA = localeRank(a);
    const int rankB = localeRank(b);
    return rankA != rankB ? rankA < rankB : a < b;
}

MetadataSnapshot MetadataSnapshot::read(const MetadataFolder& folder,
                                        const std::optional<std::vector<std::string>>& locales,
                                        std::size_t previewLength) {
    auto order = locales ? *locales : folder.existingLocaleCodes();
    std::stable_sort(order.begin(), order.end(), localePriorityLess);
    std::map<std::string, std::map<FieldType, Cell>> cells;
    for (const auto& locale : order) {
        // A locale given twice stays twice in the order but shares one row, filled again on the
        // second pass.
        auto& row = cells[locale];
        for (const auto field : kAllFieldTypes)
            row[field] = readCell(folder, locale, field, previewLength);
    }
    return MetadataSnapshot(std::move(order), std::move(cells));
}

MetadataSnapshot::Cell MetadataSnapshot::cell(const std::string& locale, FieldType field) const {
    if (const auto row = cells_.find(locale); row != cells_.end()) {
        if (const auto found = row->second.find(field); found != row->second.end())
            return found->second;
    }
    // An unknown locale or field is no error: the caller gets a notPulled cell that still carries
    // the field's limit.
    Cell missing;
    missing.maxLength = maxLength(field);
    return missing;
}

}  // namespace vantrel
