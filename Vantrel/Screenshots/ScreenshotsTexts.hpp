// Vantrel/Screenshots/ScreenshotsTexts.hpp
//
// The words, sizes and symbols of the Screenshots tab and its editor that follow from plain values:
// the header chips, the editor's summary and Push button, the deletion question, the card size and
// device symbol of a display type, and the generator's device size for a context.
//
// Thread-safety: pure functions.
#pragma once

#include <optional>
#include <string>

#include <QSize>
#include <QString>

#include "Core/Foundation/Time.hpp"
#include "Core/Stores/PlatformContext.hpp"
#include "Vantrel/Generator/Document/CanvasKind.hpp"

namespace vantrel::app::ScreenshotsTexts {

QString screenshotChip(std::size_t count);
QString localeChip(std::size_t count);
QString stateChip(const std::string& versionState);
// "Last pulled 5 minutes ago"
QString lastPulledChip(TimePoint pulledAt, TimePoint now);
QString editorSummary(std::size_t selected, std::size_t locales);
QString pushLabel(bool pending);
QString pushToolTip(bool canPush, bool pending, const std::optional<QString>& reason);
QString selectionCount(std::size_t selected);
QString deleteMessage(const std::string& displayName, bool isASC);
QString deleteAction(bool isASC);
// On a card's box, drag and App Store Connect delete while a push runs.
QString lockedWhilePushing();
QString importTitle(const std::string& locale, const std::string& displayType);
// Beside the local screenshots when the catalog could not be pulled.
QString catalogPullFailedNote(const std::string& error);

// The thumbnail size of a display type's cards and of its "Add screenshot" tile.
QSize cardSize(const std::string& displayType);
// The symbol of a set header.
QString deviceSymbol(const std::string& displayType);
// A plain click on Generate: the Mac for a macOS context, the 6.9-inch iPhone otherwise.
CanvasKind derivedCanvasKind(const std::optional<PlatformContext>& context);

}  // namespace vantrel::app::ScreenshotsTexts
