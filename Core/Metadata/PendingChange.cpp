/*
 * Turns the differences between working files and their shadow copies into pending changes.
 * MetadataDiff::diff walks locales and fields and builds each PendingChange, which derives its
 * kind and limit flag from the texts it was given. Files that cannot be read are collected beside
 * the changes, never among them.
 */
#include "Core/Metadata/PendingChange.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel {

// The limit check reads the member local_, because the parameter of nearly the same name has
// already been moved from.
PendingChange::PendingChange(std::string locale, FieldType field, std::string remote, std::string local,
                             bool isNewLocale)
    : locale_(std::move(locale)),
      field_(field),
      remote_(std::move(remote)),
      local_(std::move(local)),
      isOverLimit_(vantrel::isOverLimit(field, local_)),
      isNewLocale_(isNewLocale) {}

// MetadataStore::push matches its overwrite set and live values by this id.
std::string PendingChange::id() const {
    return locale_ + "/" + std::string(rawValue(field_));
}

ChangeKind PendingChange::changeKind() const {
    // The new-locale flag outranks the texts. Without it, remote "A" and local "" give cleared,
    // and "" and "A" give added.
    if (isNewLocale_)
        return ChangeKind::added;
    if (remote_.empty())
        return local_.empty() ? ChangeKind::modified : ChangeKind::added;
    return local_.empty() ? ChangeKind::cleared : ChangeKind::modified;
}

MetadataDiffResult MetadataDiff::diff(const MetadataFolder& folder,
                                      const std::optional<std::vector<std::string>>& locales,
                                      const std::vector<FieldType>& fields) {
    const auto order = locales ? *locales : folder.existingLocaleCodes();
    MetadataDiffResult result;
    for (const auto& locale : order) {
        // A folder name that can't be a locale code is never read through.
        if (!MetadataFolder::isSafeLocaleCode(locale))
            continue;
        for (const auto field : fields) {
            auto entry = folder.inspect(locale, field);
            if (entry.kind == MetadataFolder::Entry::unreadable) {
                result.unreadable.push_back({locale, field, std::move(entry.problem)});
                continue;
            }
            auto& working = entry.text;
            if (auto shadow = folder.readShadow(locale, field)) {
                if (!text::canonicallyEqual(working, *shadow))
                    result.changes.emplace_back(locale, field, std::move(*shadow), std::move(working), false);
            } else if (!text::trimmedWhiteSpace(working).empty()) {
                // The flag is set per field: one without a shadow copy counts as new even if its
                // locale has others. Blanks are trimmed only for the test; the change keeps the
                // full text.
                result.changes.emplace_back(locale, field, "", std::move(working), true);
            }
        }
    }
    return result;
}

std::vector<PendingChange> MetadataDiff::pendingChanges(
    const MetadataFolder& folder, const std::optional<std::vector<std::string>>& locales,
    const std::vector<FieldType>& fields) {
    // Drops the unreadable list, so a caller that must report those files needs diff itself.
    return diff(folder, locales, fields).changes;
}

}  // namespace vantrel
