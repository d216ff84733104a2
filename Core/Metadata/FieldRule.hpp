// Core/Metadata/FieldRule.hpp
//
// The stored per-app rule of one localized field: its translate mode and character limit. A row of the
// data store's "FieldRule" table (fieldType, translateMode, maxLength, app), the enumerations kept as
// their raw texts; deleting the app deletes its rules. Nothing in the system consults a rule yet; the
// model belongs to the store's schema.
//
// Identity: the row key the store gives (`persistentID`, 0 until inserted, never reused); == follows
// identity only, and a rule not yet inserted compares by its values.
//
// Errors: the store functions throw StoreError.
//
// Thread-safety: values; the store functions follow CoreStore's rules (any thread).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Core/Metadata/FieldType.hpp"
#include "Core/Stores/CoreSchema.hpp"

namespace vantrel {

class CoreStore;

struct FieldRule {
    std::int64_t persistentID = 0;
    std::string fieldType;      // a FieldType raw value
    std::string translateMode;  // a TranslateMode raw value
    std::int64_t maxLength = 0;
    std::optional<std::string> app;  // the app's id

    // No limit given stores the field's own limit.
    FieldRule(FieldType fieldType, TranslateMode translateMode, std::optional<std::int64_t> maxLength,
              std::optional<std::string> app);

    std::optional<FieldType> fieldTypeValue() const { return fieldTypeFromRawValue(fieldType); }
    std::optional<TranslateMode> translateModeValue() const {
        return translateModeFromRawValue(translateMode);
    }

    friend bool operator==(const FieldRule& a, const FieldRule& b) {
        if (a.persistentID != 0 || b.persistentID != 0)
            return a.persistentID == b.persistentID;
        return a.fieldType == b.fieldType && a.translateMode == b.translateMode &&
               a.maxLength == b.maxLength && a.app == b.app;
    }

    static const ModelTable& table();
    // Returns the rule with its persistentID.
    static FieldRule insert(CoreStore& store, FieldRule rule);
    static std::vector<FieldRule> forApp(CoreStore& store, const std::string& appID);  // in insertion order

private:
    FieldRule() = default;
};

}  // namespace vantrel
