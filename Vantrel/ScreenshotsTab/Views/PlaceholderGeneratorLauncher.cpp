/*
 * Shows a placeholder sheet for the generator with the requested size's display name added to it;
 * the app ID is not used.
 */
#include "Vantrel/ScreenshotsTab/Views/PlaceholderGeneratorLauncher.hpp"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "Vantrel/Design/PlaceholderSheet.hpp"

namespace vantrel::app {

void PlaceholderGeneratorLauncher::open(const std::string& appID, CanvasKind kind) {
    (void)appID;
    QDialog* sheet = makePlaceholderSheet(QStringLiteral("Screenshot Generator"), window_);
    const std::string_view size = displayName(kind);
    auto* sizeLabel = new QLabel(QString::fromUtf8(size.data(), static_cast<qsizetype>(size.size())), sheet);
    sizeLabel->setObjectName(QStringLiteral("generatorSize"));
    auto* layout = static_cast<QVBoxLayout*>(sheet->layout());
    // Index 1 puts the label after the sheet's first layout item; the cast above relies on that
    // layout being a QVBoxLayout.
    layout->insertWidget(1, sizeLabel);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

}  // namespace vantrel::app
