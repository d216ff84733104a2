// Core/Metadata/PendingChange.hpp
//
// One field of one locale whose working text differs from the shadow copy of what App Store Connect
// was last seen to hold, and the diff that finds every such field in a metadata folder. The diff only
// reads; it never fails. A missing working file reads as ""; a shadow copy that cannot be read counts
// as none. A working file that exists but cannot be read is never a change (read as "", it would clear
// the live field when pushed): the diff leaves it out and lists it among `unreadable`.
//
// Thread-safety: immutable values and a pure function over the file system.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Core/Metadata/MetadataFolder.hpp"

namespace vantrel {

enum class ChangeKind { added, cleared, modified };

class PendingChange {
public:
    PendingChange(std::string locale, FieldType field, std::string remote, std::string local,
                  bool isNewLocale);

    const std::string& locale() const noexcept { return locale_; }
    FieldType field() const noexcept { return field_; }
    const std::string& remote() const noexcept { return remote_; }
    const std::string& local() const noexcept { return local_; }
    bool isOverLimit() const noexcept { return isOverLimit_; }
    bool isNewLocale() const noexcept { return isNewLocale_; }

    std::string id() const;  // "en-US/promotionalText"
    ChangeKind changeKind() const;

    friend bool operator==(const PendingChange&, const PendingChange&) = default;

private:
    std::string locale_;
    FieldType field_;
    std::string remote_;
    std::string local_;
    bool isOverLimit_;
    bool isNewLocale_;
};

struct UnreadableField {
    std::string locale;
    FieldType field;
    std::string problem;
    friend bool operator==(const UnreadableField&, const UnreadableField&) = default;
};

struct MetadataDiffResult {
    std::vector<PendingChange> changes;
    std::vector<UnreadableField> unreadable;  // left out of `changes`, in the same order
};

namespace MetadataDiff {

// Every locale folder (ascending) when `locales` is absent; fields in the given order.
MetadataDiffResult diff(const MetadataFolder& folder, const std::optional<std::vector<std::string>>& locales,
                        const std::vector<FieldType>& fields);
// diff(...).changes.
std::vector<PendingChange> pendingChanges(const MetadataFolder& folder,
                                          const std::optional<std::vector<std::string>>& locales,
                                          const std::vector<FieldType>& fields);

}  // namespace MetadataDiff

}  // namespace vantrel
