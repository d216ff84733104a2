/*
 * Sorts App Store version state texts into five tones and maps each tone to palette fields and a
 * spoken name. The colour functions return pointers to members of Palette, not colours, so a
 * caller applies them to the palette of its choice. A tone added to the enum needs a case in each
 * switch, or it falls through to the neutral result.
 */
#include "Vantrel/Design/StateTone.hpp"

#include <utility>

namespace vantrel::app {

namespace {

// Similar names can differ in tone: PROCESSING_FOR_DISTRIBUTION is live but
// PROCESSING_FOR_APP_STORE waiting, and READY_FOR_REVIEW is review but WAITING_FOR_REVIEW waiting.
// A state left out of the table comes out neutral.
constexpr std::pair<std::string_view, StateTone> stateTable[] = {
    {"READY_FOR_SALE", StateTone::live},
    {"READY_FOR_DISTRIBUTION", StateTone::live},
    {"PROCESSING_FOR_DISTRIBUTION", StateTone::live},
    {"WAITING_FOR_REVIEW", StateTone::waiting},
    {"PENDING_DEVELOPER_RELEASE", StateTone::waiting},
    {"PENDING_APPLE_RELEASE", StateTone::waiting},
    {"PROCESSING_FOR_APP_STORE", StateTone::waiting},
    {"WAITING_FOR_EXPORT_COMPLIANCE", StateTone::waiting},
    {"PENDING_CONTRACT", StateTone::waiting},
    {"REJECTED", StateTone::rejected},
    {"METADATA_REJECTED", StateTone::rejected},
    {"INVALID_BINARY", StateTone::rejected},
    {"REMOVED_FROM_SALE", StateTone::rejected},
    {"DEVELOPER_REMOVED_FROM_SALE", StateTone::rejected},
    {"IN_REVIEW", StateTone::review},
    {"ACCEPTED", StateTone::review},
    {"READY_FOR_REVIEW", StateTone::review},
};

}  // namespace

StateTone stateTone(std::optional<std::string_view> appStoreState) {
    if (!appStoreState) {
        return StateTone::neutral;
    }
    // An empty text matches no row, so it ends up neutral as well.
    for (const auto& [state, tone] : stateTable) {
        if (state == *appStoreState) {
            return tone;
        }
    }
    return StateTone::neutral;
}

using DesignTokens::Palette;

DesignTokens::ColorRole toneColorRole(StateTone tone) {
    switch (tone) {
        case StateTone::live:
            return &Palette::success;
        case StateTone::waiting:
            return &Palette::warning;
        case StateTone::rejected:
            return &Palette::danger;
        case StateTone::review:
            return &Palette::info;
        // There is no default label, so a compiler can warn about a tone without a case; the
        // return below the switch serves neutral.
        case StateTone::neutral:
            break;
    }
    return &Palette::textFaint;
}

DesignTokens::ColorRole toneBackgroundRole(StateTone tone) {
    switch (tone) {
        case StateTone::live:
            return &Palette::successSoft;
        case StateTone::waiting:
            return &Palette::warningSoft;
        case StateTone::rejected:
            return &Palette::dangerSoft;
        case StateTone::review:
            return &Palette::infoSoft;
        case StateTone::neutral:
            break;
    }
    return &Palette::chip;
}

DesignTokens::ColorRole statValueRole(StateTone tone) {
    // Only neutral differs: toneColorRole would give it textFaint.
    return tone == StateTone::neutral ? &Palette::text : toneColorRole(tone);
}

QString stateToneName(StateTone tone) {
    switch (tone) {
        case StateTone::live:
            return QStringLiteral("Live");
        case StateTone::waiting:
            return QStringLiteral("Waiting");
        case StateTone::rejected:
            return QStringLiteral("Rejected");
        case StateTone::review:
            return QStringLiteral("In review");
        case StateTone::neutral:
            break;
    }
    return QStringLiteral("Neutral");
}

}  // namespace vantrel::app
