/*
 * Builds the status lines for pulls, pushes and translations as plain strings from counts,
 * outcomes and notes, and keeps no state between calls. Short facts are joined with a middle dot
 * on a headline, and details such as a first error or notes follow on lines of their own. The pull
 * summary and the translation result share one helper that caps their note lines, so the order in
 * which notes are handed over decides which ones the user sees.
 */
#include "Vantrel/Metadata/MetadataStatusTexts.hpp"

#include <algorithm>

#include "Core/AI/TranslationCost.hpp"
#include "Vantrel/Metadata/FieldLabel.hpp"

namespace vantrel::app::MetadataStatusTexts {

namespace {

// Caps the note lines of both the pull summary and the translation result.
constexpr std::size_t shownNotes = 4;

// Adds an s for every count but 1, so 0 gives "0 fields". The word may be a phrase as long as its
// plural ends in s, such as "more note".
std::string plural(long count, const std::string& word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// The first few lines, one a line after the headline, then how many more there are.
std::string withNoteLines(std::string message, const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size() && i < shownNotes; ++i)
        message += "\n" + lines[i];
    // With six lines the first four are shown, followed by "…and 2 more notes."
    if (lines.size() > shownNotes)
        message += "\n…and " + plural(static_cast<long>(lines.size() - shownNotes), "more note") + ".";
    return message;
}

}  // namespace

std::string shortLabel(FieldType field) {
    switch (field) {
        case FieldType::name:
            return "name";
        case FieldType::subtitle:
            return "subtitle";
        case FieldType::description:
            return "desc";
        case FieldType::promotionalText:
            return "promo";
        case FieldType::releaseNotes:
            return "what's new";
        case FieldType::keywords:
            return "keywords";
    }
    // Reached only by a value outside the cases above. The switch has no default, so compilers can
    // warn when a new field type lacks a label.
    return {};
}

std::string pullSummaryMessage(int contexts, std::size_t locales, int fields, std::size_t warnings) {
    std::string message = "Pulled " + plural(contexts, "context") + " · " +
                          plural(static_cast<long>(locales), "locale") + " · " + plural(fields, "field");
    if (warnings > 0)
        message += " · " + plural(static_cast<long>(warnings), "warning");
    return message;
}

std::string pullSummaryMessage(int contexts, std::size_t locales, int fields,
                               const std::vector<std::string>& warnings) {
    // Passing the size picks the overload that takes a count, which writes the headline; the
    // warnings' own texts follow below it.
    return withNoteLines(pullSummaryMessage(contexts, locales, fields, warnings.size()), warnings);
}

std::string pushProgressMessage(const PushOutcome& outcome) {
    return outcome.change.locale() + " · " + shortLabel(outcome.change.field()) +
           (outcome.success ? "" : " ✗");
}

std::string pushResultMessage(const std::vector<PushOutcome>& outcomes) {
    // Counts the outcomes that have the given flag set; the pointer to member lets one lambda
    // serve all three flags.
    const auto count = [&](bool PushOutcome::*flag) {
        return std::count_if(outcomes.begin(), outcomes.end(),
                             [flag](const PushOutcome& outcome) { return outcome.*flag; });
    };
    const auto successes = count(&PushOutcome::success);
    const auto heldBack = count(&PushOutcome::changedOnASC);
    const auto deleted = count(&PushOutcome::deletedOnASC);
    // What is left after the three flags counts as failed, which relies on an outcome having at
    // most one of them set. Five outcomes with 2 pushed, 1 held back and 1 deleted leave 1
    // failure.
    const auto failures = static_cast<long>(outcomes.size()) - successes - heldBack - deleted;
    if (failures == 0 && heldBack == 0 && deleted == 0)
        return "Pushed " + plural(successes, "field") + " to App Store Connect.";
    // "Nothing pushed" is kept for runs where everything was held back or deleted. With no success
    // but two failures the text starts "Pushed 0 · 2 failed".
    std::string message = successes == 0 && failures == 0 ? std::string("Nothing pushed")
                                                          : "Pushed " + std::to_string(successes);
    if (failures > 0)
        message += " · " + std::to_string(failures) + " failed";
    if (heldBack > 0)
        message += " · " + std::to_string(heldBack) +
                   " changed on App Store Connect since the last pull, not pushed: pull or overwrite " +
                   (heldBack == 1 ? "it" : "them") + " in the push review";
    if (deleted > 0)
        message += " · " + std::to_string(deleted) +
                   " of a localization deleted on App Store Connect since the last pull, not created again: "
                   "pull to keep " +
                   (deleted == 1 ? "it" : "them") + " here as a new locale";
    message += ".";
    // Uses the same rule as the failure count, so a held-back or deleted change is not reported as
    // an error.
    const auto firstFailure = std::find_if(outcomes.begin(), outcomes.end(), [](const PushOutcome& outcome) {
        return !outcome.success && !outcome.changedOnASC && !outcome.deletedOnASC;
    });
    if (firstFailure != outcomes.end())
        message += "\nFirst error: " + firstFailure->errorMessage.value_or("");
    return message;
}

std::string automaticPullSkippedMessage(std::size_t pendingEdits) {
    return "Automatic pull skipped: " + std::to_string(pendingEdits) +
           " unpushed local edit(s). Push them, or Pull to replace them.";
}

std::string textsNotRefreshedMessage(std::size_t pendingEdits) {
    return "The texts were not pulled: " + std::to_string(pendingEdits) +
           " unpushed local edit(s). Push them, or Pull to replace them.";
}

std::string translationResultMessage(const TranslationTally& tally) {
    std::string message = "Translated " + std::to_string(tally.translated);
    if (tally.cached > 0)
        message += " · " + std::to_string(tally.cached) + " cached";
    if (tally.overLimit > 0)
        message += " · " + std::to_string(tally.overLimit) + " over limit";
    const auto errors = static_cast<long>(tally.errors.size());
    if (errors > 0)
        message += " · " + plural(errors, "error");
    message += " · " + TranslationCost::formatUSD(tally.cost);
    // The cost shown leaves these fields out, so their number is given beside it.
    if (tally.unknownCosts > 0)
        message += " · cost unknown for " + plural(tally.unknownCosts, "field");
    if (errors > 0)
        message += "\nFirst error: " + tally.errors.front();
    // The fields left alone first: they are about the user's own texts.
    std::vector<std::string> lines = tally.leftAlone;
    // Order matters because only the first lines are shown: three fields left alone and three
    // warnings give all three fields, one warning and "…and 2 more notes."
    lines.insert(lines.end(), tally.notes.begin(), tally.notes.end());
    return withNoteLines(std::move(message), lines);
}

std::string writtenMeanwhileNote(const std::string& locale, FieldType field) {
    // The label is lowered because it stands in the middle of the sentence, after the locale.
    return locale + " " + fieldLabel(field).toLower().toStdString() + " was written meanwhile; left as it is";
}

std::string strayFoldersNote(const std::vector<std::string>& names) {
    if (names.empty())
        return {};
    std::string list;
    // Each name gets its own quotes, with a comma before all but the first: tmp and old become
    // “tmp”, “old”.
    for (const auto& name : names)
        list += (list.empty() ? "“" : ", “") + name + "”";
    return "Skipped " + list + ": only folders named by a locale code (such as de-DE) are locales.";
}

}  // namespace vantrel::app::MetadataStatusTexts
