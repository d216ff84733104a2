/*
 * Draws one tracked competitor as a row of the list and reports what the user does with it through
 * signals, without acting on it. The constructor builds all widgets and keeps the latest snapshot,
 * so that showTimes() can later renew the two texts that depend on the current time without a
 * rebuild. Selection is taken at construction and shows only as a tint behind the widgets.
 */
#include "Vantrel/Competitors/Views/CompetitorRowView.hpp"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "Core/Foundation/Text.hpp"
#include "Vantrel/Competitors/Views/CompetitorViewParts.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

using namespace competitorviews;

// The identity part has the stretch and takes the free width, while the value columns are fixed at
// 130, 110 and 110. That is what makes them line up from row to row, however long a name is.
CompetitorRowView::CompetitorRowView(const CompetitorEntry& entry, TimePoint now, bool isSelected,
                                     QWidget* parent)
    : QWidget(parent), latest_(entry.latest), isSelected_(isSelected) {
    setObjectName(QStringLiteral("competitorRow"));
    setCursor(Qt::PointingHandCursor);
    const auto& competitor = entry.competitor;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(12);

    auto* identity = new QVBoxLayout;
    identity->setSpacing(3);
    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    auto* name = plainLabel(qt(competitor.displayName), designFont(calloutPoints, QFont::Bold),
                            &DesignTokens::Palette::text, this);
    name->setObjectName(QStringLiteral("competitorName"));
    name->setElideMode(Qt::ElideRight);
    first->addWidget(name, 0);
    first->addWidget(
        chip(qt(text::uppercased(competitor.country)), 10, &DesignTokens::Palette::textDim, this));
    first->addWidget(plainLabel(QStringLiteral("id ") + qt(competitor.appStoreId),
                                designFont(10, QFont::Normal, FontDesign::monospaced),
                                &DesignTokens::Palette::textFaint, this));
    first->addStretch(1);
    identity->addLayout(first);
    if (const auto second = competitors::rowSecondLine(entry.latest)) {
        // rowSecondLine() hands over only text, so the failure note is recognised by comparing
        // with the constant it is made from. A note is drawn smaller and in the warning colour.
        const bool note = *second == competitors::scrapeFailedNote;
        auto* line =
            plainLabel(qt(*second), designFont(note ? 10.5 : calloutPoints),
                       note ? &DesignTokens::Palette::warning : &DesignTokens::Palette::textDim, this);
        line->setObjectName(QStringLiteral("competitorSecondLine"));
        line->setElideMode(Qt::ElideRight);
        identity->addWidget(line);
    }
    row->addLayout(identity, 1);

    row->addWidget(valueColumn(QStringLiteral("Rating"), competitors::rowRatingText(entry.latest),
                               &DesignTokens::Palette::success, 130));
    auto* updated = valueColumn(QStringLiteral("Updated"), competitors::lastUpdateText(entry.latest, now),
                                &DesignTokens::Palette::ship, 110);
    // valueColumn() returns the column and not the label inside, so the label is looked up by the
    // name it was given there: "Updated" in lower case plus "Value". If the heading's wording
    // changes, this name must follow, or updated_ becomes null and showTimes() fails on it.
    updated_ = updated->findChild<TokenLabel*>(QStringLiteral("updatedValue"));
    row->addWidget(updated);
    capture_ = plainLabel(qt(competitors::captureText(entry.latest, now)),
                          designFont(10.5, QFont::Normal, FontDesign::monospaced),
                          &DesignTokens::Palette::textFaint, this);
    capture_->setObjectName(QStringLiteral("captureText"));
    capture_->setFixedWidth(110);
    row->addWidget(capture_);

    open_ = symbolOnlyButton("arrow.up.right.square", QStringLiteral("Open in App Store"), this);
    delete_ = symbolOnlyButton("trash", QStringLiteral("Stop tracking this competitor"), this);
    row->addWidget(open_);
    row->addWidget(delete_);
    connect(open_, &QPushButton::clicked, this, &CompetitorRowView::openRequested);
    connect(delete_, &QPushButton::clicked, this, &CompetitorRowView::deleteRequested);
}

// Works from the snapshot kept at construction, so only the passing of time shows here; newly
// captured data needs a new row.
void CompetitorRowView::showTimes(TimePoint now) {
    updated_->setText(qt(competitors::lastUpdateText(latest_, now)));
    capture_->setText(qt(competitors::captureText(latest_, now)));
}

// Stacks a small heading over the value. A value equal to the dash is drawn dim in place of the
// given colour, so a missing figure does not look like a good one.
QWidget* CompetitorRowView::valueColumn(const QString& label, const std::string& value,
                                        DesignTokens::ColorRole role, int width) {
    auto* column = new QWidget(this);
    column->setFixedWidth(width);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(sectionLabel(label, 9.5, column));
    auto* valueLabel =
        plainLabel(qt(value), designFont(calloutPoints, QFont::Normal, FontDesign::monospaced),
                   value == competitors::emDash ? &DesignTokens::Palette::textDim : role, column);
    // The object name is derived from the heading, "Rating" giving "ratingValue"; the constructor
    // relies on this to find the updated label.
    valueLabel->setObjectName(label.toLower() + QStringLiteral("Value"));
    layout->addWidget(valueLabel);
    return column;
}

void CompetitorRowView::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // The position is tested because a release also arrives here after the pointer was dragged off
    // the row; such a press counts as withdrawn. Other mouse buttons select nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT selected();  // last: the list may rebuild itself in answer
}

// Runs before the child widgets paint, so the tint lies behind the texts. An unselected row paints
// nothing and lets its parent's background show.
void CompetitorRowView::paintEvent(QPaintEvent*) {
    if (!isSelected_)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), paletteFor(*this).ship.withOpacity(0.08).qcolor());
}

}  // namespace vantrel::app
