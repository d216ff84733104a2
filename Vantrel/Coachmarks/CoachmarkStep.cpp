/*
 * Maps numbers to tour steps and steps to the card's title and body.
 * CoachmarkController::advance() relies on the number check to end the tour. The two text
 * functions are parallel switches over the same steps, so a new step needs a case in both, and
 * coachmarkStepCount must take its number in.
 */
#include "Vantrel/Coachmarks/CoachmarkStep.hpp"

namespace vantrel::app {

std::optional<CoachmarkStep> coachmarkStepFromRaw(int raw) {
    // The check comes before the cast because a cast accepts numbers that name no step, and the
    // texts for such a value would be empty.
    if (raw < 0 || raw >= coachmarkStepCount)
        return std::nullopt;
    return static_cast<CoachmarkStep>(raw);
}

QString coachmarkTitle(CoachmarkStep step) {
    // With no default case, compilers can warn when a step has no title here.
    switch (step) {
        case CoachmarkStep::tabs:
            // The number repeats the list in coachmarkBody(), which names six tabs for this step;
            // change the two together.
            return QStringLiteral("Six tabs per app");
        case CoachmarkStep::metadataPull:
            return QStringLiteral("Pull metadata from ASC");
        case CoachmarkStep::metadataTranslate:
            return QStringLiteral("Translate missing locales");
        case CoachmarkStep::metadataPush:
            return QStringLiteral("Push your edits back");
        case CoachmarkStep::screenshotsGenerate:
            return QStringLiteral("Design screenshots");
        case CoachmarkStep::asoKeywords:
            return QStringLiteral("Track keywords");
        case CoachmarkStep::history:
            return QStringLiteral("Every push, logged");
        case CoachmarkStep::settings:
            return QStringLiteral("Credentials & preferences");
        case CoachmarkStep::ship:
            return QStringLiteral("Build, archive, upload");
    }
    // Reached for a value outside the listed steps, which gets an empty title.
    return {};
}

// The length of a body has no effect on where the card goes: coachmarkPlacement() reckons with a
// fixed 340 × 200 points.
QString coachmarkBody(CoachmarkStep step) {
    switch (step) {
        case CoachmarkStep::tabs:
            // The compiler joins adjacent pieces with nothing between them, so each piece but the
            // last needs its trailing space.
            return QStringLiteral(
                "Switch between Metadata, Screenshots, ASO, Revenue, History and Settings. Each tab focuses "
                "on one slice of release work — we'll walk through them together.");
        case CoachmarkStep::metadataPull:
            return QStringLiteral(
                "Download every locale's title, subtitle, description, keywords and What's New into a local "
                "grid. Re-pull anytime — local edits survive a re-pull.");
        case CoachmarkStep::metadataTranslate:
            return QStringLiteral(
                "One click fills every empty field across locales using Kestrio, with your brand voice and "
                "protected terms applied. Re-translate when the source changes.");
        case CoachmarkStep::metadataPush:
            return QStringLiteral(
                "Review your pending edits in a diff view, then write them back to App Store Connect. Atomic "
                "per-locale, with Pull as a safety net to undo accidents.");
        case CoachmarkStep::screenshotsGenerate:
            // The inch mark is a double prime, not a quotation mark, so it needs no escape; like
            // the dashes in other bodies it requires the compiler to read this source as UTF-8.
            return QStringLiteral(
                "Build iPhone 6.9″, iPad Pro and Mac screenshots without Figma. Drop in captures, layer "
                "text, "
                "pick a theme. Add to Screenshots routes each design to the right device row.");
        case CoachmarkStep::asoKeywords:
            return QStringLiteral(
                "Add keywords you want to track across locales. Daily refresh logs popularity + your rank, "
                "surfaces velocity shifts and stacks competitors next to you.");
        case CoachmarkStep::history:
            return QStringLiteral(
                "Every Push session is logged here with full before/after diffs per locale. Filter by status "
                "or locale, then drill in to see exactly what changed.");
        case CoachmarkStep::settings:
            // The keys live in the desktop keyring here.
            return QStringLiteral(
                "Add ASC API credentials here — kept in your desktop keyring. Brand voice, glossary and "
                "protected terms live here too, scoped per app.");
        case CoachmarkStep::ship:
            return QStringLiteral(
                "Run xcodebuild archive, export the .ipa, upload to App Store Connect, then submit for "
                "review "
                "— full release pipeline without leaving the window.");
    }
    // As with the titles, a value outside the listed steps gets an empty text.
    return {};
}

}  // namespace vantrel::app
