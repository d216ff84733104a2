/*
 * Builds everything the session detail displays from one PushSession, as plain values that keep no
 * reference to it. make() fills the header first, then the outcome, the statistics and one card
 * per row. The outcome and the counts both come from the rows' success flags, so they agree with
 * each other and with the cards.
 */
#include "Vantrel/History/SessionDetailTexts.hpp"

#include <algorithm>

#include "Core/Foundation/DateText.hpp"
#include "Vantrel/History/HistoryTabModel.hpp"
#include "Vantrel/Metadata/FieldLabel.hpp"

namespace vantrel::app {

// A field type that isn't recognised is shown as its raw text, so its card still has a label. The
// app:: prefix is needed because this member hides the free function of the same name.
QString SessionDetailTexts::fieldLabel(const std::string& fieldType) {
    const auto field = fieldTypeFromRawValue(fieldType);
    return field ? app::fieldLabel(*field) : QString::fromStdString(fieldType);
}

SessionDetailTexts SessionDetailTexts::make(const PushSession& session) {
    SessionDetailTexts texts;
    texts.title = QString::fromStdString(dates::fullDateMediumTime(session.latestTimestamp()));
    // The version pill is filled either way, while the platform pill below is set only when the
    // session yields a label.
    if (const auto version = session.versionString())
        texts.version = {QStringLiteral("tag"), QStringLiteral("v") + QString::fromStdString(*version), true};
    else
        texts.version = {QStringLiteral("questionmark.circle"), QStringLiteral("version not recorded"),
                         false};
    // A neutral device for every platform.
    if (const auto label = session.platformStateLabel())
        texts.platform =
            Pill{QStringLiteral("rectangle.portrait.fill"), QString::fromStdString(*label), true};

    const auto outcome = session.outcome();
    texts.outcomeSymbol = HistoryTabModel::outcomeSymbol(outcome);
    switch (outcome) {
        case PushSession::Outcome::succeeded:
            texts.outcomeText = QStringLiteral("All succeeded");
            texts.outcomeTone = Tone::success;
            break;
        case PushSession::Outcome::failed:
            texts.outcomeText = QStringLiteral("All failed");
            texts.outcomeTone = Tone::danger;
            break;
        case PushSession::Outcome::mixed:
            texts.outcomeText = QStringLiteral("Partial success");
            texts.outcomeTone = Tone::warning;
            break;
    }

    const int fields = static_cast<int>(session.entries.size());
    const int succeeded =
        static_cast<int>(std::count_if(session.entries.begin(), session.entries.end(),
                                       [](const PushHistoryEntry& entry) { return entry.success; }));
    texts.stats = {{QStringLiteral("Fields"), fields, Tone::primary},
                   {QStringLiteral("Locales"), static_cast<int>(session.locales().size()), Tone::primary},
                   {QStringLiteral("Succeeded"), succeeded, Tone::primary}};
    // Added only when something failed: 5 rows with 4 successes give a fourth figure, Failed 1,
    // and 5 successes leave three figures.
    if (fields - succeeded > 0)
        texts.stats.push_back({QStringLiteral("Failed"), fields - succeeded, Tone::danger});

    // Cards follow the sorted copy, en-US first, which lives until the loop ends; the session
    // keeps its own order.
    for (const auto& entry : session.sortedEntries()) {
        Card card;
        card.locale = QString::fromStdString(entry.locale);
        card.fieldLabel = fieldLabel(entry.fieldType);
        card.success = entry.success;
        card.statusText = entry.success ? QStringLiteral("Pushed") : QStringLiteral("Failed");
        card.statusSymbol = entry.success ? QStringLiteral("checkmark.circle.fill")
                                          : QStringLiteral("exclamationmark.triangle.fill");
        // A message stored with a successful row is not shown, and a failed row without one leaves
        // the card's error untouched.
        if (!entry.success && entry.errorMessage)
            card.error = QString::fromStdString(*entry.errorMessage);
        card.previous = entry.previousValue;
        card.current = entry.newValue;
        texts.cards.push_back(std::move(card));
    }
    return texts;
}

}  // namespace vantrel::app
