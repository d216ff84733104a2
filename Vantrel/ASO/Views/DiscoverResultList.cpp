/*
 * Shows a sweep's results as a scrolling list in which a small pool of row widgets is bound again
 * and again to the terms in view. The scroll bar's value is in pixels; layoutRows() turns it into
 * a first index and gives each pool slot a result, a tracked flag and a tick. Texts are painted by
 * the row itself, and only the check box is a child widget. Terms and ticks are read from the
 * model at each layout and only the tracked flags are stored here, so the owner has to call in
 * when the model changes.
 */
#include "Vantrel/ASO/Views/DiscoverResultList.hpp"

#include <algorithm>
#include <climits>

#include <QCheckBox>
#include <QPainter>
#include <QScrollBar>

#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"

namespace vantrel::app {

namespace {

// These four fonts come from functions so that the code measuring a text and the code drawing it
// use the same one; a difference would break the eliding and the column widths.
QFont termFont() {
    return designFont(13, QFont::Medium);
}
QFont chipFont() {
    return designFont(9.5, QFont::DemiBold, FontDesign::monospaced);
}
QFont rankFont() {
    return designFont(10.5, QFont::Normal, FontDesign::monospaced);
}
QFont matchFont() {
    return designFont(9.5, QFont::DemiBold);
}

constexpr int sideMargin = 8;
constexpr int columnSpacing = 10;

// A small capsule with one word on it.
void paintCapsule(QPainter& painter, const QRect& area, const QString& text, const QColor& fill,
                  const QColor& ink) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // A corner radius of half the height makes both ends half circles.
    painter.drawRoundedRect(QRectF(area), area.height() / 2.0, area.height() / 2.0);
    painter.setFont(chipFont());
    painter.setPen(ink);
    painter.drawText(area, Qt::AlignCenter, text);
}

}  // namespace

// One row of the pool, bound to whichever result it shows at the moment.
class DiscoverResultList::Row final : public QWidget {
public:
    // The term is read when the click arrives, not when the row is made, so a row that has been
    // bound anew reports the term it shows now. There is no layout, so the box gets its size here
    // and its place in resizeEvent().
    Row(DiscoverResultList& list, QWidget* parent) : QWidget(parent), box_(new QCheckBox(this)) {
        box_->resize(box_->sizeHint());
        connect(box_, &QCheckBox::clicked, this, [this, &list](bool on) { Q_EMIT list.ticked(term_, on); });
    }

    int index() const { return index_; }
    QCheckBox* box() const { return box_; }

    // Replaces everything the row shows, since nothing of its previous term may remain. bestRank
    // counts from 0, so 0 becomes "rank #1". A match text appears from two probes on: 2 gives "2×
    // match", 1 leaves it empty, and paintEvent() then centres the rank alone.
    void bind(int index, const AutocompleteSweep::DiscoveredTerm& result, bool tracked, bool ticked) {
        index_ = index;
        term_ = result.term;
        prefixes_.clear();
        for (const auto& prefix : result.prefixesMatched)
            prefixes_ << QString::fromStdString(prefix);
        rank_ = QStringLiteral("rank #%1").arg(result.bestRank + 1);
        matches_ =
            result.probeCount() >= 2 ? QStringLiteral("%1× match").arg(result.probeCount()) : QString();
        tracked_ = tracked;
        ticked_ = ticked;
        {
            // Taking over the model's tick is not a user's action, so the box must not signal it.
            const QSignalBlocker quiet(box_);
            box_->setChecked(ticked);
        }
        box_->setEnabled(!tracked);
        box_->setAccessibleName(QString::fromStdString(term_));
        // The texts are painted, not held by child widgets, so the row has to ask for a repaint
        // itself.
        update();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        box_->move(sideMargin, (height() - box_->height()) / 2);
    }

    // The right column is measured and drawn first, because its width decides how much room is
    // left for the term, the badge and the prefixes.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& colors = paletteFor(*this);
        if (ticked_)
            painter.fillRect(rect(), colors.ship.withOpacity(0.1).qcolor());
        painter.fillRect(QRect(0, height() - 1, width(), 1), colors.border.qcolor());

        const int right = width() - sideMargin;
        const QFontMetrics rankMetrics(rankFont());
        const QFontMetrics matchMetrics(matchFont());
        const int rightWidth = std::max(rankMetrics.horizontalAdvance(rank_),
                                        matches_.isEmpty() ? 0 : matchMetrics.horizontalAdvance(matches_));
        // Centres one or two lines in the row. At a height of 52, with a rank line of 14 and a
        // match line of 13, y is (52 - 14 - 14) / 2 = 12; without the match line it is 19.
        int y = (height() - rankMetrics.height() - (matches_.isEmpty() ? 0 : 1 + matchMetrics.height())) / 2;
        painter.setFont(rankFont());
        painter.setPen(colors.textDim.qcolor());
        painter.drawText(QRect(right - rightWidth, y, rightWidth, rankMetrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, rank_);
        if (!matches_.isEmpty()) {
            y += rankMetrics.height() + 1;
            painter.setFont(matchFont());
            painter.setPen(colors.success.qcolor());
            painter.drawText(QRect(right - rightWidth, y, rightWidth, matchMetrics.height()),
                             Qt::AlignRight | Qt::AlignVCenter, matches_);
        }

        // QRect::right() is the last pixel inside the rectangle, hence the 1: a box 16 wide at x =
        // 8 has right() 23, and the text starts at 34.
        const int left = box_->geometry().right() + 1 + columnSpacing;
        const int textRight = right - rightWidth - columnSpacing;
        const QFontMetrics termMetrics(termFont());
        const QFontMetrics chipMetrics(chipFont());
        const int chipHeight = chipMetrics.height() + 2;
        const int top = (height() - termMetrics.height() - 2 - chipHeight) / 2;
        const QString badge = QStringLiteral("tracked");
        const int badgeWidth = tracked_ ? chipMetrics.horizontalAdvance(badge) + 12 : 0;
        // The badge and its gap of 6 are set aside before the term is elided, so a long term is
        // shortened rather than the badge pushed into the rank. In a very narrow row the space
        // stops at 0 instead of going negative.
        const int termSpace = std::max(0, textRight - left - (tracked_ ? badgeWidth + 6 : 0));
        const QString term = termMetrics.elidedText(QString::fromStdString(term_), Qt::ElideRight, termSpace);
        painter.setFont(termFont());
        painter.setPen(colors.text.qcolor());
        painter.drawText(QRect(left, top, termSpace, termMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         term);
        if (tracked_) {
            // Measured on the elided text, so the badge follows directly what is really drawn.
            const int x = left + termMetrics.horizontalAdvance(term) + 6;
            paintCapsule(painter,
                         QRect(x, top + (termMetrics.height() - chipHeight) / 2, badgeWidth, chipHeight),
                         badge, colors.textDim.withOpacity(0.18).qcolor(), colors.textDim.qcolor());
        }
        int x = left;
        const int chipTop = top + termMetrics.height() + 2;
        for (const auto& prefix : prefixes_) {
            const int chipWidth = chipMetrics.horizontalAdvance(prefix) + 10;
            // Stops at the first prefix that does not fit; a shorter one after it is not tried, so
            // the chips shown are an unbroken start of the list.
            if (x + chipWidth > textRight)
                break;  // the rest would run under the rank
            paintCapsule(painter, QRect(x, chipTop, chipWidth, chipHeight), prefix,
                         colors.ship.withOpacity(0.15).qcolor(), colors.text.qcolor());
            x += chipWidth + 4;
        }
    }

private:
    QCheckBox* box_;
    int index_ = -1;
    std::string term_;
    QStringList prefixes_;
    QString rank_;
    QString matches_;
    bool tracked_ = false;
    bool ticked_ = false;
};

DiscoverResultList::DiscoverResultList(const DiscoverSweepModel& sweep, QWidget* parent)
    : QAbstractScrollArea(parent), sweep_(sweep) {
    setObjectName(QStringLiteral("discoverResults"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // One wheel or arrow step is half a row, 26 pixels.
    verticalScrollBar()->setSingleStep(rowHeight / 2);
}

// Capped so that rowCount() * rowHeight still fits an int: with 52-pixel rows the limit is
// 41,297,762 rows.
int DiscoverResultList::rowCount() const {
    return static_cast<int>(std::min<std::size_t>(sweep_.results().size(), INT_MAX / rowHeight));
}

void DiscoverResultList::setTracked(std::vector<bool> tracked) {
    tracked_ = std::move(tracked);
    layoutRows();
}

// The bounds check matters when the model already has new results but the flags are still those of
// a shorter, earlier set.
bool DiscoverResultList::isTracked(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < tracked_.size() && tracked_[index];
}

// Setting the value to 0 does nothing if the list is already at its top, so the rows are refreshed
// explicitly as well.
void DiscoverResultList::resultsChanged() {
    verticalScrollBar()->setValue(0);
    refreshRows();
}

// The range comes first: shrinking it can lower the scroll value, which layoutRows() then reads.
void DiscoverResultList::refreshRows() {
    updateScrollRange();
    layoutRows();
}

// Hidden pool rows keep the index they last showed and must be skipped. isHidden() is true only
// for rows hidden explicitly, so the search also works before the window itself is shown.
QCheckBox* DiscoverResultList::checkBox(int index) const {
    for (const Row* row : rows_)
        if (!row->isHidden() && row->index() == index)
            return row->box();
    return nullptr;
}

// The scroll bar limits the value to its range, so one of the last rows comes into view without
// reaching the top.
void DiscoverResultList::scrollToRow(int index) {
    verticalScrollBar()->setValue(index * rowHeight);
}

void DiscoverResultList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    refreshRows();
}

void DiscoverResultList::scrollContentsBy(int, int) {
    layoutRows();  // the rows are placed anew; nothing is scrolled as pixels
}

void DiscoverResultList::updateScrollRange() {
    const int height = viewport()->height();
    auto* bar = verticalScrollBar();
    bar->setPageStep(height);
    // With 20 rows and a viewport 400 high the maximum is 1040 - 400 = 640; if all rows fit, it is
    // 0.
    bar->setRange(0, std::max(0, rowCount() * rowHeight - height));
}

// Example with a viewport 400 high, scrolled to 130: first is 2 and needed is 400 / 52 + 2 = 9.
// Slot 0 shows result 2 at y = -26 and slot 8 shows result 10 at y = 390. The 2 extra rows cover
// those cut off at the top and bottom edges.
void DiscoverResultList::layoutRows() {
    const int count = rowCount();
    const int top = verticalScrollBar()->value();
    const int first = top / rowHeight;
    const int needed = std::min(count, viewport()->height() / rowHeight + 2);
    while (static_cast<int>(rows_.size()) < needed)
        rows_.push_back(new Row(*this, viewport()));
    const auto& results = sweep_.results();
    const auto& ticked = sweep_.selected();
    for (std::size_t slot = 0; slot < rows_.size(); ++slot) {
        Row* row = rows_[slot];
        const int index = first + static_cast<int>(slot);
        // A slot is spare when the viewport has become smaller than the pool was grown for, or
        // when its index lies past the last result, as happens at the end of the list.
        if (static_cast<int>(slot) >= needed || index >= count) {
            row->hide();
            continue;
        }
        const auto& result = results[static_cast<std::size_t>(index)];
        row->bind(index, result, isTracked(index), ticked.count(result.term) > 0);
        row->setGeometry(0, index * rowHeight - top, viewport()->width(), rowHeight);
        row->show();
    }
}

}  // namespace vantrel::app
