#include "Vantrel/Metadata/MetadataStatusTexts.hpp"

#include <algorithm>

namespace vantrel::app::MetadataStatusTexts {

namespace {

std::string plural(long count, const std::string& word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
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
    return {};
}

std::string pullSummaryMessage(int contexts, std::size_t locales, int fields, std::size_t warnings) {
    std::string message = "Pulled " + plural(contexts, "context") + " · " +
                          plural(static_cast<long>(locales), "locale") + " · " + plural(fields, "field");
    if (warnings > 0)
        message += " · " + plural(static_cast<long>(warnings), "warning");
    return message;
}

std::string pushProgressMessage(const PushOutcome& outcome) {
    return outcome.change.locale() + " · " + shortLabel(outcome.change.field()) +
           (outcome.success ? "" : " ✗");
}

std::string pushResultMessage(const std::vector<PushOutcome>& outcomes) {
    const auto successes = std::count_if(outcomes.begin(), outcomes.end(),
                                         [](const PushOutcome& outcome) { return outcome.success; });
    const auto heldBack = std::count_if(outcomes.begin(), outcomes.end(),
                                        [](const PushOutcome& outcome) { return outcome.changedOnASC; });
    const auto failures = static_cast<long>(outcomes.size()) - successes - heldBack;
    if (failures == 0 && heldBack == 0)
        return "Pushed " + plural(successes, "field") + " to App Store Connect.";
    std::string message = successes == 0 && failures == 0 ? std::string("Nothing pushed")
                                                          : "Pushed " + std::to_string(successes);
    if (failures > 0)
        message += " · " + std::to_string(failures) + " failed";
    if (heldBack > 0)
        message += " · " + std::to_string(heldBack) +
                   " changed on App Store Connect since the last pull, not pushed: pull or overwrite " +
                   (heldBack == 1 ? "it" : "them") + " in the push review";
    message += ".";
    const auto firstFailure = std::find_if(outcomes.begin(), outcomes.end(), [](const PushOutcome& outcome) {
        return !outcome.success && !outcome.changedOnASC;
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

}  // namespace vantrel::app::MetadataStatusTexts
