// Vantrel/Metadata/MetadataStatusTexts.hpp
//
// The texts the metadata controller's status shows: a field's short label, the pull's summary, the
// push's progress and result, the notes of a pull that left unpushed edits alone, and the note on
// folders that are no locales.
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Core/Metadata/FieldType.hpp"
#include "Core/Metadata/MetadataStore.hpp"

namespace vantrel::app::MetadataStatusTexts {

// "name", "desc", "promo", "what's new", …
std::string shortLabel(FieldType field);
// "Pulled 3 contexts · 40 locales · 120 fields", with " · n warnings" when there are some.
std::string pullSummaryMessage(int contexts, std::size_t locales, int fields, std::size_t warnings);
// "Pushed 2 fields to App Store Connect.", or the counts and the first error.
std::string pushResultMessage(const std::vector<PushOutcome>& outcomes);
// "de-DE · desc", with " ✗" when it failed.
std::string pushProgressMessage(const PushOutcome& outcome);
std::string automaticPullSkippedMessage(std::size_t pendingEdits);
// The version bump's note when its refresh left the texts alone.
std::string textsNotRefreshedMessage(std::size_t pendingEdits);

// The Metadata tab's one line on folders it did not take for locales; empty without any.
std::string strayFoldersNote(const std::vector<std::string>& names);

}  // namespace vantrel::app::MetadataStatusTexts
