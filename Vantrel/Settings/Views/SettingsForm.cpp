/*
 * Builds the shared pieces of the settings forms as plain Qt widgets. The free functions return
 * new objects owned through Qt's parent chain, so callers keep bare pointers and delete nothing. A
 * section stacks an optional header, a painted panel and an optional footer, and later rows go
 * into the panel's own layout. For key files there are two ways in: the file dialog passes its
 * choice straight to the form model, while the drop zone classifies the dropped addresses and
 * passes the result to a callback.
 */
#include "Vantrel/Settings/Views/SettingsForm.hpp"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"

namespace vantrel::app {

TokenLabel* formLabel(const QString& text, double points, QFont::Weight weight, DesignTokens::ColorRole role,
                      QWidget* parent, bool wrap) {
    // Plain text is set explicitly because a QLabel otherwise guesses the format and would render
    // text that looks like markup.
    auto* label = new TokenLabel(text, designFont(points, weight), role, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

QPushButton* formButton(const QString& text, const QString& symbol, std::optional<ButtonStyleKind> style,
                        QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    if (!symbol.isEmpty())
        button->setIcon(symbolIcon(symbol));
    if (style)
        setButtonStyle(*button, *style);
    // Inside a dialog Qt makes push buttons auto-default, so Enter could press whichever one has
    // focus; this turns that off.
    button->setAutoDefault(false);
    return button;
}

QWidget* symbolTextRow(const QString& symbol, DesignTokens::ColorRole symbolRole, TokenLabel* text,
                       QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new SymbolView(symbol, 13, symbolRole, row);
    layout->addWidget(icon, 0, Qt::AlignTop);
    // The row takes over the label, whatever parent it was made with, and the stretch of 1 gives
    // it all the width the icon leaves.
    text->setParent(row);
    layout->addWidget(text, 1);
    return row;
}

void chooseKeyFile(FilePicker& files, ASCSettingsViewModel& model) {
    const auto file =
        files.chooseFile(QStringLiteral("Pick the .p8 file App Store Connect generated for this API key."),
                         QStringLiteral("Keys (*.p8 *.P8)"), QStringLiteral("Use Key"));
    // No file means the dialog gave no choice, and the model is then left untouched.
    if (file)
        model.importPrivateKey(*file);
}

SettingsSection::SettingsSection(const QString& header, const QString& footer, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (!header.isEmpty())
        layout->addWidget(formLabel(header, 13, QFont::DemiBold, &DesignTokens::Palette::text, this));
    auto* panel = new FormPanel(this);
    // The layout belongs to the panel, not to the section, which is what lets addRow find the
    // panel through rows_.
    rows_ = new QVBoxLayout(panel);
    rows_->setContentsMargins(12, 10, 12, 10);
    rows_->setSpacing(10);
    layout->addWidget(panel);
    if (!footer.isEmpty())
        layout->addWidget(formLabel(footer, 11, QFont::Normal, &DesignTokens::Palette::textDim, this, true));
}

void SettingsSection::addRow(QWidget* row) {
    row->setParent(rows_->parentWidget());
    rows_->addWidget(row);
}

FormPanel::FormPanel(QWidget* parent) : QWidget(parent) {}

void FormPanel::paintEvent(QPaintEvent*) {
    const auto& palette = paletteFor(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel is taken off each side because a 1-pixel pen is centred on its path. On a 100 ×
    // 40 panel the path runs from 0.5 to 99.5 and 0.5 to 39.5, so the border fills the outermost
    // pixels and none of it is clipped.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(path, palette.panel.qcolor());
    painter.setPen(QPen(palette.border.qcolor(), 1));
    painter.drawPath(path);
}

KeyFileDropZone::KeyFileDropZone(std::function<void(const KeyFileDrop&)> onDrop, bool framed, QWidget* parent)
    : QWidget(parent), onDrop_(std::move(onDrop)), framed_(framed) {
    setAcceptDrops(true);
}

// A refused drop ends here silently; other outcomes reach the owner, which must tell them apart by
// kind.
void KeyFileDropZone::drop(const QList<QUrl>& urls) {
    const KeyFileDrop outcome = keyFileDrop(urls);
    if (outcome.kind != KeyFileDrop::Kind::refused && onDrop_)
        onDrop_(outcome);
}

// Looks only at whether addresses are carried, not at which files they name; that is judged by
// keyFileDrop once they are dropped.
void KeyFileDropZone::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void KeyFileDropZone::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    drop(urls);
}

void KeyFileDropZone::paintEvent(QPaintEvent*) {
    // An unframed zone paints nothing of its own but still takes drops.
    if (!framed_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(path, palette().color(QPalette::Base));
    painter.setPen(QPen(paletteFor(*this).border.qcolor(), 1));
    painter.drawPath(path);
}

}  // namespace vantrel::app
