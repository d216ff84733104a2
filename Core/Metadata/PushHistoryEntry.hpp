// Core/Metadata/PushHistoryEntry.hpp
//
// The stored record of one localized field that a metadata push sent to App Store Connect, accepted or
// not: a row of the data store's "PushHistoryEntry" table. All rows of one push run share one run id
// (`sessionId`) and one timestamp; rows are never changed after they are written and go away with their
// app (cascade). recordPushRun is the application's one way of writing them.
//
// Identity: the row key the store gives (`persistentID`, 0 until inserted, never reused); == follows
// identity only, and an entry not yet inserted compares by its values.
//
// Errors: the store functions throw StoreError; recordPushRun logs a failed save instead ("Failed to
// save push history: ...") and writes nothing of the run.
//
// Thread-safety: values; the store functions follow CoreStore's rules (any thread).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/Time.hpp"
#include "Core/Metadata/FieldType.hpp"
#include "Core/Metadata/MetadataStore.hpp"
#include "Core/Stores/CoreSchema.hpp"

namespace vantrel {

class CoreStore;

struct PushHistoryEntry {
    std::int64_t persistentID = 0;
    TimePoint timestamp{};
    std::string locale;
    std::string fieldType;      // a FieldType raw value
    std::string previousValue;  // what App Store Connect held at push time (before that was read: the
                                // change's remote side, "" when there was no shadow copy)
    std::string newValue;       // the change's local side: what was pushed or attempted
    bool success = false;
    std::optional<std::string> errorMessage;
    std::optional<std::string> sessionId;      // lower-case UUID of the run
    std::optional<std::string> versionString;  // of the context pushed to
    std::optional<std::string> platform;       // ASCPlatform raw value
    std::optional<std::string> stateClass;     // AppStoreVersionStateClass raw value
    std::optional<std::string> app;            // the app's id

    PushHistoryEntry(TimePoint timestamp, std::string locale, FieldType fieldType, std::string previousValue,
                     std::string newValue, bool success, std::optional<std::string> errorMessage,
                     std::optional<std::string> sessionId, std::optional<std::string> versionString,
                     std::optional<std::string> platform, std::optional<std::string> stateClass,
                     std::optional<std::string> app);

    std::optional<FieldType> fieldTypeValue() const { return fieldTypeFromRawValue(fieldType); }
    // Rows of one run share this key: the run id, or for rows without one the whole second of the
    // timestamp and the version string (absent counting as "").
    std::string runKey() const;

    friend bool operator==(const PushHistoryEntry& a, const PushHistoryEntry& b) {
        if (a.persistentID != 0 || b.persistentID != 0)
            return a.persistentID == b.persistentID;
        return a.timestamp == b.timestamp && a.locale == b.locale && a.fieldType == b.fieldType &&
               a.previousValue == b.previousValue && a.newValue == b.newValue && a.success == b.success &&
               a.errorMessage == b.errorMessage && a.sessionId == b.sessionId &&
               a.versionString == b.versionString && a.platform == b.platform &&
               a.stateClass == b.stateClass && a.app == b.app;
    }

    static const ModelTable& table();
    // Inserts the rows in one transaction (none or all) and returns them with their persistentIDs.
    static std::vector<PushHistoryEntry> insert(CoreStore& store, std::vector<PushHistoryEntry> rows);
    static std::vector<PushHistoryEntry> forApp(CoreStore& store,
                                                const std::string& appID);  // insertion order
    // Deletes the entry's row of its app; throws StoreError (saveFailed) when there is none.
    static void remove(CoreStore& store, const PushHistoryEntry& entry);

private:
    PushHistoryEntry() = default;
};

// Records one push run: one new run id and one timestamp (taken once, now) for every outcome but those
// held back as changed or deleted on App Store Connect (nothing was sent of them), in the outcomes' order, with the
// context's version, platform and class (all absent without a context). Saves once, also for no outcomes; a
// failed save is logged and the empty list returned.
std::vector<PushHistoryEntry> recordPushRun(CoreStore& store, const std::vector<PushOutcome>& outcomes,
                                            const std::optional<PlatformContext>& context,
                                            const std::optional<std::string>& appID, const Clock& clock);

}  // namespace vantrel
