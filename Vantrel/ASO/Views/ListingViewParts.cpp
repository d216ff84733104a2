/*
 * Small factory functions that assemble widgets from design tokens, so that the views using them
 * look alike. Each builds its widget under the given parent, which owns it, and returns it for the
 * caller to place in a layout. Where a caller needs an inner part later, it comes back through a
 * reference parameter. Colours are passed on as palette roles, from toneRole or straight from the
 * caller.
 */
#include "Vantrel/ASO/Views/ListingViewParts.hpp"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

using DesignTokens::Palette;

// The switch has no default, so a compiler can warn when a new tone is left out. The return after
// it covers a value outside the listed ones, which gets the same dim text colour as secondary.
DesignTokens::ColorRole toneRole(ListingTone tone) {
    switch (tone) {
        case ListingTone::danger:
            return &Palette::danger;
        case ListingTone::warning:
            return &Palette::warning;
        case ListingTone::success:
            return &Palette::success;
        case ListingTone::secondary:
            return &Palette::textDim;
        case ListingTone::tertiary:
            return &Palette::textFaint;
        case ListingTone::tint:
            return &Palette::ship;
    }
    return &Palette::textDim;
}

// A label left on automatic format may read text with tags as rich text; with plain format "<b>"
// appears as those three characters.
TokenLabel* plainLabel(const QString& text, const QFont& font, DesignTokens::ColorRole role,
                       QWidget* parent) {
    auto* label = new TokenLabel(text, font, role, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFrame* hairline(QWidget* parent, bool vertical) {
    auto* line = new QFrame(parent);
    line->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QWidget* capsuleBadge(const QString& text, const QFont& font, DesignTokens::ColorRole role,
                      double fillOpacity, QWidget* parent) {
    auto* badge = new RoundedPanel(role, fillOpacity, std::nullopt, 7, parent);
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(6, 1, 6, 1);
    row->addWidget(plainLabel(text, font, role, badge));
    // The fixed policy keeps the badge at the size of its text, where a layout might otherwise
    // stretch it.
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return badge;
}

QWidget* progressPage(const QString& label, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(10);
    // Matched by an equal stretch at the end, which centres the content vertically.
    column->addStretch(1);
    column->addWidget(new Spinner(20, &Palette::textDim, page), 0, Qt::AlignHCenter);
    column->addWidget(new TokenLabel(label, designFont(calloutPoints), &Palette::textDim, page), 0,
                      Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

// Sets `message` and `retry` before returning; both belong to the page and must not be used after
// it is deleted. The message starts empty and the button is not connected, so the caller supplies
// both text and action.
QWidget* failurePage(const QString& title, TokenLabel*& message, QPushButton*& retry, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(
        new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 36, &Palette::warning, page), 0,
        Qt::AlignHCenter);
    column->addWidget(new TokenLabel(title, designFont(13, QFont::DemiBold), &Palette::text, page), 0,
                      Qt::AlignHCenter);
    message = plainLabel(QString(), designFont(calloutPoints), &Palette::textDim, page);
    message->setObjectName(QStringLiteral("failureText"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignHCenter);
    message->setMaximumWidth(480);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(message, 0, Qt::AlignHCenter);
    retry = new QPushButton(QStringLiteral("Try again"), page);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then trigger a
    // retry.
    retry->setAutoDefault(false);
    setButtonStyle(*retry, ButtonStyleKind::ship);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget* sheetHeaderRow(const QString& symbol, const QString& title, TokenLabel* caption, QPushButton*& close,
                        QDialog* dialog) {
    auto* header = new QWidget(dialog);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(10);
    row->addWidget(new SymbolView(symbol, 18, &Palette::ship, header));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(new TokenLabel(title, designFont(15, QFont::DemiBold), &Palette::text, header));
    // The caption must not be null. It becomes a child of the header and is deleted with it,
    // whatever parent it had before.
    caption->setParent(header);
    titles->addWidget(caption);
    row->addLayout(titles, 1);
    close = new QPushButton(QStringLiteral("Close"), header);
    close->setAutoDefault(false);
    // Closing this way ends the dialog as rejected, so its finished signal is sent just as it is
    // for Escape.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(close);
    return header;
}

}  // namespace vantrel::app
