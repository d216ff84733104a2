// Vantrel/Metadata/Views/MetadataStatusBanner.cpp
#include "Vantrel/Metadata/Views/MetadataStatusBanner.hpp"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Design/SymbolButton.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace {

// Gives a pointer to a Palette member instead of a colour, so the same role can be looked up again
// after the palette changes. The info case leaves the switch and shares the final return, which
// also covers a value outside the enum.
DesignTokens::ColorRole tintRole(StatusBannerContent::Tint tint) {
    switch (tint) {
        case StatusBannerContent::Tint::success:
            return &DesignTokens::Palette::success;
        case StatusBannerContent::Tint::notice:
            return &DesignTokens::Palette::warning;
        case StatusBannerContent::Tint::danger:
            return &DesignTokens::Palette::danger;
        case StatusBannerContent::Tint::info:
            break;
    }
    return &DesignTokens::Palette::info;
}

TokenColor tintColor(const DesignTokens::Palette& palette, StatusBannerContent::Tint tint) {
    return palette.*tintRole(tint);
}

}  // namespace

// Builds every part once and parents it to the banner; setContent later only shows, hides and
// refills them. The two buttons look up their colour through a callback that takes the widget, so
// no fixed colour is stored here.
MetadataStatusBanner::MetadataStatusBanner(QWidget* parent)
    : QWidget(parent),
      spinner_(new Spinner(14, &DesignTokens::Palette::info, this)),
      symbol_(new SymbolView(QString(), 14, &DesignTokens::Palette::info, this)),
      bar_(new QProgressBar(this)),
      progress_(new TokenLabel(QString(), designFont(calloutPoints), &DesignTokens::Palette::textDim, this)),
      message_(
          TokenLabel::paragraph(QString(), designFont(calloutPoints), &DesignTokens::Palette::text, this)),
      copy_(new SymbolButton(
          QStringLiteral("doc.on.doc"), 14, QSize(24, 24),
          [](const QWidget& w) { return paletteFor(w).textDim.qcolor(); }, this)),
      dismiss_(new SymbolButton(
          QStringLiteral("xmark.circle.fill"), 14, QSize(24, 24),
          [](const QWidget& w) { return paletteFor(w).textDim.qcolor(); }, this)) {
    setObjectName(QStringLiteral("metadataStatusBanner"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(12);
    layout->addWidget(spinner_);
    layout->addWidget(symbol_);
    // The bar counts in thousandths, which setContent relies on when it scales the fraction by
    // 1000.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setMaximumWidth(220);
    bar_->setFixedHeight(6);
    bar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(bar_, 1);
    progress_->setElideMode(Qt::ElideMiddle);
    layout->addWidget(progress_, 2);
    layout->addWidget(message_, 2);
    layout->addStretch(0);
    copy_->setToolTip(QStringLiteral("Copy error to clipboard"));
    layout->addWidget(copy_);
    connect(copy_, &QAbstractButton::clicked, this, &MetadataStatusBanner::copyMessage);
    dismiss_->setObjectName(QStringLiteral("statusDismiss"));
    dismiss_->setToolTip(QStringLiteral("Dismiss"));
    layout->addWidget(dismiss_);
    // The close button only emits the signal. The content stays until the owner calls setContent
    // again.
    connect(dismiss_, &QAbstractButton::clicked, this, &MetadataStatusBanner::dismissRequested);
    // As high as the wrapped message needs at the banner's width: a cap at the size hint would cut it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Starts idle, through the same path that hides the banner later.
    setContent(std::nullopt);
}

// Stores the content first, because applyColors and paintEvent read content_ and not the argument.
// With no content it stops after hiding the banner, and the child widgets keep their last state
// until the next content arrives.
void MetadataStatusBanner::setContent(const std::optional<StatusBannerContent>& content) {
    content_ = content;
    setVisible(content_.has_value());
    if (!content_)
        return;
    const auto& c = *content_;
    spinner_->setVisible(c.leading == StatusBannerContent::Leading::spinner);
    symbol_->setVisible(c.leading == StatusBannerContent::Leading::symbol);
    symbol_->setSymbol(c.symbol);
    bar_->setVisible(c.fraction.has_value());
    // Adding 0.5 before the cast rounds to the nearest step: a fraction of 0.3337 gives 333.7 +
    // 0.5 = 334.2, so 334. A missing fraction sets 0 on a bar that is hidden anyway. The fraction
    // is expected to lie between 0 and 1, the bar's range.
    bar_->setValue(static_cast<int>(c.fraction.value_or(0) * 1000 + 0.5));
    // Exactly one of the two labels shows: the single elided line or the wrapped paragraph. Both
    // receive the text.
    progress_->setVisible(c.elideMiddle);
    message_->setVisible(!c.elideMiddle);
    progress_->setText(c.text);
    // The tooltip carries the full text only where the label may cut it.
    progress_->setToolTip(c.elideMiddle ? c.text : QString());
    progress_->setColorRole(c.secondaryText ? &DesignTokens::Palette::textDim : &DesignTokens::Palette::text);
    message_->setText(c.text);
    message_->setTextInteractionFlags(c.selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                                   : Qt::NoTextInteraction);
    copy_->setVisible(c.copyButton);
    // The info tint marks an operation still running, which offers no close button even on a
    // dismissible banner.
    dismiss_->setVisible(dismissible_ && c.tint != StatusBannerContent::Tint::info);
    // the progress text grows into the free space; a finished message leaves it after the text
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->setStretchFactor(progress_, c.elideMiddle ? 2 : 0);
    applyColors();
    // A new message may wrap to a different number of lines, so the parent layout has to ask for
    // the height again; the repaint is for the tinted box, which paintEvent draws.
    updateGeometry();
    update();
}

// Applies the stored content again so that the close button's visibility is worked out in one
// place. An idle banner stays hidden.
void MetadataStatusBanner::setDismissible(bool dismissible) {
    dismissible_ = dismissible;
    setContent(content_);
}

// Copies from content_, not from a label, so elision and wrapping have no effect on the result.
// Does nothing while idle.
void MetadataStatusBanner::copyMessage() const {
    if (!content_)
        return;
    auto* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(content_->text);
}

// Runs for new content and for a palette change, since the symbol's role depends on the tint and
// the bar's palette holds resolved colours that would otherwise go stale.
void MetadataStatusBanner::applyColors() {
    if (!content_)
        return;
    const auto& palette = paletteFor(*this);
    const QColor tint = tintColor(palette, content_->tint).qcolor();
    symbol_->setColorRole(tintRole(content_->tint));
    QPalette barPalette = bar_->palette();
    barPalette.setColor(QPalette::Highlight, tint);
    // Base and Window both get the border colour, so the track looks the same whichever of the two
    // the style fills it with.
    barPalette.setColor(QPalette::Base, palette.border.qcolor());
    barPalette.setColor(QPalette::Window, palette.border.qcolor());
    bar_->setPalette(barPalette);
}

void MetadataStatusBanner::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Setting the bar's palette in applyColors sends the change event to the bar, not to the
    // banner, so this does not call itself again.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void MetadataStatusBanner::paintEvent(QPaintEvent*) {
    if (!content_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TokenColor tint = tintColor(paletteFor(*this), content_->tint);
    // The inset is half the 0.5 px pen, which keeps the whole stroke inside the widget: at a width
    // of 100 the path runs from 0.25 to 99.75 and the stroke covers 0 to 100.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    painter.fillPath(shape, tint.withOpacity(0.1).qcolor());
    QPen pen(tint.withOpacity(0.25).qcolor(), 0.5);
    pen.setMiterLimit(10);
    painter.strokePath(shape, pen);
}

}  // namespace vantrel::app
