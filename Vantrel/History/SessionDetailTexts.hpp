// Vantrel/History/SessionDetailTexts.hpp
//
// What the detail pane of one push session shows: the push's date, the version and platform pills,
// the outcome badge, the statistics (Fields, Locales, Succeeded, and Failed only when some failed) and
// one card per entry in display order (en-US first), each with its locale, field label, status and the
// error recorded for a failed entry. Texts of the entries are kept verbatim.
//
// Errors: none. Thread-safety: values.
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "Vantrel/History/PushSession.hpp"

namespace vantrel::app {

struct SessionDetailTexts {
    enum class Tone { primary, success, danger, warning };

    struct Pill {
        QString symbol;
        QString text;
        bool recorded = true;  // false: the muted "version not recorded" look
    };
    struct Stat {
        QString label;
        int value = 0;
        Tone tone = Tone::primary;
    };
    struct Card {
        QString locale;
        QString fieldLabel;
        bool success = false;
        QString statusText;  // "Pushed" or "Failed"
        QString statusSymbol;
        std::optional<QString> error;  // only for a failed entry with a message
        std::string previous;
        std::string current;
    };

    QString title;  // full date, medium time
    Pill version;
    std::optional<Pill> platform;
    QString outcomeText;
    QString outcomeSymbol;
    Tone outcomeTone = Tone::success;
    std::vector<Stat> stats;
    std::vector<Card> cards;

    static SessionDetailTexts make(const PushSession& session);
    // The field's label ("What's new"); a name that is no field is shown as it is.
    static QString fieldLabel(const std::string& fieldType);
};

}  // namespace vantrel::app
