/*
 * Turns counts, flags, names and times into the sentences and chips the Screenshots tab shows, and
 * maps a display type's identifier to a thumbnail size and a symbol name. The functions share a
 * few small helpers and no mutable state, so they can be called in any order. Display types are
 * matched in two ways: cardSize() wants the exact identifier, while deviceSymbol() mostly goes by
 * prefix. A type unknown to the size table can therefore still get its device's symbol.
 */
#include "Vantrel/Screenshots/ScreenshotsTexts.hpp"

#include <array>
#include <string_view>

#include "Core/Foundation/DateText.hpp"
#include "Core/Screenshots/ScreenshotDisplayType.hpp"

namespace vantrel::app::ScreenshotsTexts {

namespace {

// The cast settles on one QString::number overload, whatever integer type std::size_t is on the
// platform.
QString number(std::size_t count) {
    return QString::number(static_cast<qulonglong>(count));
}

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

bool startsWith(const std::string& text, std::string_view prefix) {
    return text.starts_with(prefix);
}

}  // namespace

QString screenshotChip(std::size_t count) {
    return number(count) + QStringLiteral(" screenshots");
}

// Only exactly 1 takes the singular: 0 gives "0 locales".
QString localeChip(std::size_t count) {
    return number(count) + (count == 1 ? QStringLiteral(" locale") : QStringLiteral(" locales"));
}

// Works on a converted copy and keeps the case: "PREPARE_FOR_SUBMISSION" becomes "PREPARE FOR
// SUBMISSION".
QString stateChip(const std::string& versionState) {
    return fromUtf8(versionState).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// With no locales the hint replaces the counts and `selected` is ignored; otherwise 12 and 3 give
// "12 checked across 3 locales".
QString editorSummary(std::size_t selected, std::size_t locales) {
    if (locales == 0)
        return QStringLiteral("No screenshots yet — pull from ASC or generate locally.");
    return number(selected) + QStringLiteral(" checked across ") + localeChip(locales);
}

QString pushLabel(bool pending) {
    return pending ? QStringLiteral("Push changes") : QStringLiteral("Push");
}

// A push that is not possible outranks pending edits, and `reason` is read in that case alone. The
// paragraph on restoring follows whichever lead was chosen.
QString pushToolTip(bool canPush, bool pending, const std::optional<QString>& reason) {
    QString lead;
    if (!canPush)
        lead = reason.value_or(QStringLiteral("Push unavailable"));
    else if (pending)
        lead = QStringLiteral("Apply your edits to App Store Connect");
    else
        lead = QStringLiteral("No changes to push — toggle a checkbox or reorder a set first.");
    // After a push nothing brings deleted screenshots back, so the restore hint is for before it.
    return lead + QStringLiteral(
                      "\n\nASC ends up matching the checked set here. Unchecked items are removed on "
                      "push — use \"Pull screenshots\" before pushing to restore anything removed "
                      "by accident.");
}

// The 10 is written into the text, while the editor colours the count by
// ScreenshotGroupState::limit; a new limit has to change both.
QString selectionCount(std::size_t selected) {
    return number(selected) + QStringLiteral(" / 10 selected");
}

// The two wordings mirror the editor's two deletions: one staged until a push, one carried out at
// once.
QString deleteMessage(const std::string& displayName, bool isASC) {
    const QString quoted = QLatin1Char('"') + fromUtf8(displayName) + QLatin1Char('"');
    if (isASC)
        return quoted + QStringLiteral(
                            " will be removed from App Store Connect on the next Push. To restore it, "
                            "hit \"Pull screenshots\" before pushing.");
    return quoted + QStringLiteral(" will be moved to the Trash. You can restore it from there.");
}

QString deleteAction(bool isASC) {
    return isASC ? QStringLiteral("Stage for ASC delete") : QStringLiteral("Move to Trash");
}

QString lockedWhilePushing() {
    return QStringLiteral("A push is running: order and choice can change once it ends.");
}

// The caller supplies `now`, so the text depends on the arguments and not on a clock read here.
QString lastPulledChip(TimePoint pulledAt, TimePoint now) {
    return QStringLiteral("Last pulled ") + fromUtf8(dates::relativeNamed(pulledAt, now));
}

QString catalogPullFailedNote(const std::string& error) {
    return QStringLiteral(
               "Only the screenshots on this computer are shown: the pull from App Store Connect "
               "failed (") +
           QString::fromStdString(error) +
           QStringLiteral("). A set App Store Connect lacks is created when you push.");
}

QString importTitle(const std::string& locale, const std::string& displayType) {
    return QStringLiteral("Pick screenshots to add for ") + fromUtf8(locale) + QStringLiteral(" · ") +
           fromUtf8(ScreenshotDisplayType::displayName(displayType));
}

QSize cardSize(const std::string& displayType) {
    struct Row {
        std::array<std::string_view, 4> types;
        QSize size;
    };
    static const std::array<Row, 7> rows = {{
        {{"APP_IPHONE_67", "APP_IPHONE_65", "APP_IPHONE_61", "APP_IPHONE_58"}, {130, 280}},
        {{"APP_IPHONE_55", "APP_IPHONE_47", "APP_IPHONE_40", "APP_IPHONE_35"}, {130, 230}},
        {{"APP_IPAD_PRO_3GEN_129", "APP_IPAD_PRO_129", "APP_IPAD_129", ""}, {200, 265}},
        {{"APP_IPAD_PRO_3GEN_11", "APP_IPAD_PRO_11", "APP_IPAD_105", "APP_IPAD_97"}, {200, 270}},
        {{"APP_DESKTOP", "", "", ""}, {280, 175}},
        {{"APP_APPLE_TV", "APP_APPLE_VISION_PRO", "", ""}, {280, 158}},
        {{"APP_WATCH_ULTRA", "APP_WATCH_SERIES_10", "APP_WATCH_SERIES_7", "APP_WATCH_SERIES_4"}, {130, 160}},
    }};
    // Blank slots are skipped, so an empty display type matches no row and gets the default size.
    for (const auto& row : rows)
        for (const auto type : row.types)
            if (!type.empty() && type == displayType)
                return row.size;
    // Unlisted types get the tall phone size: "IMESSAGE_APP_IPAD_97" ends here with 130 by 280,
    // though deviceSymbol() calls it an iPad.
    return {130, 280};
}

// The prefix test is anchored at the start, so "APP_IPHONE" does not cover "IMESSAGE_APP_IPHONE"
// and the message types need their own test.
QString deviceSymbol(const std::string& displayType) {
    if (startsWith(displayType, "APP_IPHONE") || startsWith(displayType, "IMESSAGE_APP_IPHONE"))
        return QStringLiteral("iphone");
    if (startsWith(displayType, "APP_IPAD") || startsWith(displayType, "IMESSAGE_APP_IPAD"))
        return QStringLiteral("ipad");
    if (displayType == "APP_DESKTOP")
        return QStringLiteral("macbook");
    if (displayType == "APP_APPLE_TV")
        return QStringLiteral("appletv");
    if (displayType == "APP_APPLE_VISION_PRO")
        return QStringLiteral("visionpro");
    if (startsWith(displayType, "APP_WATCH"))
        return QStringLiteral("applewatch");
    return QStringLiteral("photo");
}

// Without a context the platform is not read and the iPhone is the answer.
CanvasKind derivedCanvasKind(const std::optional<PlatformContext>& context) {
    return context && context->platform == ASCPlatform::macOS ? CanvasKind::macOSWindow
                                                              : CanvasKind::iPhone69;
}

}  // namespace vantrel::app::ScreenshotsTexts
