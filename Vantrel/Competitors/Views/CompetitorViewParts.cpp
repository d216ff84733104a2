/*
 * Builds the small widgets and layout helpers that the competitor views share. The label helpers
 * funnel through plainLabel, so text format and selectability are set in one place, and colours
 * are passed on as palette roles. Widgets made here belong to the Qt parent handed in, so callers
 * keep plain pointers and free nothing.
 */
#include "Vantrel/Competitors/Views/CompetitorViewParts.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Core/Foundation/Text.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app::competitorviews {

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

void clearLayout(QLayout& layout, int keep) {
    // Taking from the front is what spares the last `keep` items: with five items and keep 1, four
    // are taken and a trailing stretch survives.
    while (layout.count() > keep) {
        QLayoutItem* item = layout.takeAt(0);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // Deleting a layout item does not delete the widget it wraps, so the widget needs its own
        // deleteLater above. Spacers have no widget and end here.
        delete item;
    }
}

QVBoxLayout* scrollingColumn(QWidget& owner, int margin, int spacing) {
    // `owner` must not have a layout yet, since Qt refuses to install a second one on a widget.
    auto* outer = new QVBoxLayout(&owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(&owner);
    // Lets the body follow the viewport's width, which word-wrapped labels need in order to wrap.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    return column;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

TokenLabel* plainLabel(const QString& text, const QFont& font, DesignTokens::ColorRole role, QWidget* parent,
                       bool selectable) {
    auto* label = new TokenLabel(text, font, role, parent);
    // Set explicitly because a label's automatic format would interpret a name that holds HTML
    // tags.
    label->setTextFormat(Qt::PlainText);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

TokenLabel* sectionLabel(const QString& text, double points, QWidget* parent, bool upperCased) {
    QFont font = designFont(points, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return plainLabel(upperCased ? text.toUpper() : text, font, &DesignTokens::Palette::textFaint, parent);
}

DesignTokens::ColorRole toneRole(CountTone tone) {
    // There is no default case, so a compiler can warn when a new tone is added. `under` leaves
    // the switch and gets the dim role.
    switch (tone) {
        case CountTone::over:
            return &DesignTokens::Palette::danger;
        case CountTone::near:
            return &DesignTokens::Palette::warning;
        case CountTone::under:
            break;
    }
    return &DesignTokens::Palette::textDim;
}

TokenLabel* counterLabel(std::size_t count, std::size_t limit, bool spaced, QWidget* parent) {
    const QString text = QString::number(count) + (spaced ? QStringLiteral(" / ") : QStringLiteral("/")) +
                         QString::number(limit);
    // A count above the limit is printed as it is, for example 34/30; countTone alone decides the
    // colour.
    auto* label = plainLabel(text, designFont(10, QFont::Normal, FontDesign::monospaced),
                             toneRole(competitors::countTone(count, limit)), parent);
    label->setObjectName(QStringLiteral("counter"));
    return label;
}

QWidget* chip(const QString& text, double points, DesignTokens::ColorRole role, QWidget* parent) {
    auto* panel = new RoundedPanel(&DesignTokens::Palette::chip, 1, std::nullopt, 7, parent);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->addWidget(
        plainLabel(text, designFont(points, QFont::Normal, FontDesign::monospaced), role, panel));
    // Keeps the chip at its text's size instead of stretching with the row around it.
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return panel;
}

QPushButton* symbolOnlyButton(const char* symbol, const QString& tooltip, QWidget* parent) {
    auto* button = new QPushButton(symbolIcon(QString::fromLatin1(symbol)), QString(), parent);
    button->setFlat(true);
    button->setToolTip(tooltip);
    // Inside a dialog, an auto-default button could be triggered by Enter.
    button->setAutoDefault(false);
    button->setFixedSize(24, 24);
    setButtonStyle(*button, ButtonStyleKind::ghost);
    return button;
}

QPushButton* textButton(const QString& text, const char* symbol, QWidget* parent) {
    auto* button = new QPushButton(symbolIcon(QString::fromLatin1(symbol)), text, parent);
    button->setAutoDefault(false);
    return button;
}

}  // namespace vantrel::app::competitorviews
