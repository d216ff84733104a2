// Vantrel/Design/PlaceholderSheet.cpp
#include "Vantrel/Design/PlaceholderSheet.hpp"

#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

QDialog* makePlaceholderSheet(const QString& title, QWidget* parent) {
    auto* sheet = new QDialog(parent);
    sheet->setObjectName(QStringLiteral("placeholderSheet"));
    // Closing deletes the dialog, so the returned pointer is dead afterwards; a caller that keeps
    // it needs a QPointer.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(title);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);
    auto* label = new TokenLabel(title, designFont(15, QFont::DemiBold), &DesignTokens::Palette::text, sheet);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, sheet);
    // Close has the reject role, so its click arrives as rejected, not accepted; without this
    // connection the button would do nothing.
    QObject::connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    layout->addWidget(buttons);
    return sheet;
}

}  // namespace vantrel::app
