// Vantrel/Metadata/MetadataStatusTexts.hpp
//
// The texts the metadata controller's status shows: a field's short label, the pull's summary, the
// push's progress and result, the translation's result, the notes of a pull that left unpushed edits alone,
// and the note on folders that are no locales.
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
// The same, then the warnings themselves, one a line (the first few, then how many more).
std::string pullSummaryMessage(int contexts, std::size_t locales, int fields,
                               const std::vector<std::string>& warnings);
// "Pushed 2 fields to App Store Connect.", or the counts and the first error.
std::string pushResultMessage(const std::vector<PushOutcome>& outcomes);
// "de-DE · desc", with " ✗" when it failed.
std::string pushProgressMessage(const PushOutcome& outcome);
std::string automaticPullSkippedMessage(std::size_t pendingEdits);
// The version bump's note when its refresh left the texts alone.
std::string textsNotRefreshedMessage(std::size_t pendingEdits);
// What a translation run did, for its closing status.
struct TranslationTally {
    int translated = 0;
    int cached = 0;
    int overLimit = 0;
    int unknownCosts = 0;  // fields whose replies' cost is unknown: none of it is in `cost`
    double cost = 0;
    std::vector<std::string> errors;     // "de-DE/desc: why"
    std::vector<std::string> leftAlone;  // writtenMeanwhileNote of each field the run did not replace
    std::vector<std::string> notes;      // the run's warnings, each once
};
// "Translated 3 · 1 cached · 1 over limit · 1 error · $0.0021", " · cost unknown for 1 field" when so,
// then the first error, the fields left alone and the warnings, one a line (the first few, then how many
// more).
std::string translationResultMessage(const TranslationTally& tally);
// "fr-FR description was written meanwhile; left as it is"
std::string writtenMeanwhileNote(const std::string& locale, FieldType field);

// The Metadata tab's one line on folders it did not take for locales; empty without any.
std::string strayFoldersNote(const std::vector<std::string>& names);

}  // namespace vantrel::app::MetadataStatusTexts
