/*
 * Builds the page for one tracked keyword and rebuilds it from the workspace model. The
 * constructor lays out the lasting parts, a Back bar and a scroll area, and connects the model's
 * changed signal to rebuild. That method looks the keyword up by id, returns early when its latest
 * snapshot and snapshot count are the ones already shown, and otherwise fills a new content widget
 * from top to bottom and hands it to the scroll area. The table and the charts' hover text keep
 * their own copies of the data. Pointers to labels and charts given out by the accessors are good
 * only until the next rebuild.
 */
#include "Vantrel/ASO/Views/KeywordDetailView.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "Core/Foundation/DateText.hpp"
#include "Vantrel/ASO/ASOWorkspaceModel.hpp"
#include "Vantrel/ASO/KeywordHistory.hpp"
#include "Vantrel/ASO/KeywordRowTexts.hpp"
#include "Vantrel/ASO/Views/ASOTabLook.hpp"
#include "Vantrel/ASO/Views/ToneSymbol.hpp"
#include "Vantrel/Design/Charts/ChartTicks.hpp"
#include "Vantrel/Design/Charts/LineChart.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace {

using aso::SnapshotPoint;

// The panel belongs to the parent through Qt's object tree. Colours are passed as pointers to
// palette members, not as values, so no fixed colour is chosen here.
RoundedPanel* card(QWidget* parent) {
    return new RoundedPanel(&DesignTokens::Palette::chip, 0.4,
                            RoundedPanel::Outline{&DesignTokens::Palette::border, 0.5, 1}, 12, parent);
}

// Colours the change by whether it is good or bad for us, not by whether the number went up or
// down; aso::trend has already decided that.
DesignTokens::ColorRole trendRole(aso::TrendDirection direction) {
    switch (direction) {
        case aso::TrendDirection::better:
            return &DesignTokens::Palette::success;
        case aso::TrendDirection::worse:
            return &DesignTokens::Palette::danger;
        case aso::TrendDirection::flat:
            return &DesignTokens::Palette::textDim;
    }
    // Reached only if the value is none of the three enumerators. The switch has no default, so
    // compilers that check enum switches can point out a direction added later.
    return &DesignTokens::Palette::textDim;
}

// The snapshot table's rows, painted: five fixed-width columns.
class HistoryTable final : public QWidget {
public:
    // The constructor uses both heights for the widget's total height and paintEvent uses them to
    // place each row, so a change here keeps the two in step.
    static constexpr int rowHeight = 26;
    static constexpr int headerHeight = 28;

    // Takes the snapshots by value and moves them in, so painting never reads the model. They are
    // drawn in the order given.
    HistoryTable(std::vector<KeywordSnapshot> snapshots, QWidget* parent)
        : QWidget(parent), snapshots_(std::move(snapshots)) {
        // The height is fixed because the enclosing scroll area does the scrolling: three
        // snapshots give 28 + 3 * 26 = 106 px.
        setFixedHeight(headerHeight + rowHeight * static_cast<int>(snapshots_.size()));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // Draws the header and then every row from stored snapshots, whatever region the event asks
    // for. Columns keep their widths when the widget grows; only the separator lines stretch.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const auto& colors = paletteFor(*this);
        // Widths and headers are matched by index, and the cell calls below use the same column
        // numbers, so a new column has to be added in all three places and in the loop's bound.
        static constexpr int widths[] = {160, 90, 130, 90, 90};
        static const char* headers[] = {"CAPTURED", "OUR RANK", "POPULARITY", "AUTHORITY", "TOTAL APPS"};
        // Adds up the widths before the column plus an 8 px gap after each, starting from a 14 px
        // margin. Column 2 starts at 14 + 168 + 98 = 280.
        const auto cellLeft = [](int column) {
            int left = 14;
            for (int i = 0; i < column; ++i)
                left += widths[i] + 8;
            return left;
        };
        painter.setFont(sectionFont(9.5));
        painter.setPen(colors.textFaint.qcolor());
        for (int c = 0; c < 5; ++c)
            painter.drawText(QRect(cellLeft(c), 0, widths[c], headerHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             QString::fromLatin1(headers[c]));
        painter.setPen(colors.border.qcolor());
        // Runs along the last pixel row of the header band, y = 27, just above the first row at y
        // = 28.
        painter.drawLine(0, headerHeight - 1, width(), headerHeight - 1);
        const QFont caption = designFont(10.5, QFont::Normal, FontDesign::monospaced);
        const QFont callout = designFont(calloutPoints, QFont::Normal, FontDesign::monospaced);
        for (std::size_t r = 0; r < snapshots_.size(); ++r) {
            const auto& snapshot = snapshots_[r];
            const int top = headerHeight + static_cast<int>(r) * rowHeight;
            // Sets font and pen on each call because neighbouring cells differ in both. It
            // captures top by reference, so it is made anew inside the loop.
            const auto cell = [&](int column, const QString& text, const QColor& color, const QFont& font) {
                painter.setFont(font);
                painter.setPen(color);
                painter.drawText(QRect(cellLeft(column), top, widths[column], rowHeight),
                                 Qt::AlignLeft | Qt::AlignVCenter, text);
            };
            cell(0, aso::capturedCell(snapshot), colors.text.qcolor(), caption);
            // A snapshot without a rank gets the faint colour, so a gap in the data is told apart
            // from a real value; the popularity cell does the same.
            cell(1, aso::rankCell(snapshot), (snapshot.ourRank ? colors.text : colors.textFaint).qcolor(),
                 callout);
            cell(2, aso::popularityCell(snapshot),
                 (snapshot.autocompleteRank ? colors.text : colors.textFaint).qcolor(), callout);
            cell(3, aso::authorityCell(snapshot), colors.text.qcolor(), callout);
            cell(4, QString::number(snapshot.totalSearchResults), colors.textDim.qcolor(), callout);
            // The last cell left its text colour in the pen, so the border colour has to be set
            // again for each row's line.
            painter.setPen(colors.border.qcolor());
            painter.drawLine(0, top + rowHeight - 1, width(), top + rowHeight - 1);
        }
    }

private:
    std::vector<KeywordSnapshot> snapshots_;
};

// The x coordinate of the charts: seconds since the clock's epoch as a double, which the axis
// labels below turn back into a TimePoint.
double seconds(TimePoint time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

// Needs at least one point, since it reads front() and back(); rebuild shows a placeholder for an
// empty series instead of calling this. The parent owns the chart.
charts::LineChart* seriesChart(const std::vector<SnapshotPoint>& points, DesignTokens::ColorRole color,
                               bool rankAxis, QWidget* parent) {
    auto* chart = new charts::LineChart(parent);
    chart->setFixedHeight(180);
    charts::LineChart::Series series;
    series.color = color;
    double low = static_cast<double>(points.front().value);  // the values are whole
    double high = low;
    for (const auto& point : points) {
        series.points.emplace_back(seconds(point.date), static_cast<double>(point.value));
        low = std::min(low, static_cast<double>(point.value));
        high = std::max(high, static_cast<double>(point.value));
    }
    // The braces copy the series into the argument, so its points can still be read for the x
    // range below.
    chart->setSeries({series});
    // The ends of the day marks are the first and last points, not a searched minimum and maximum,
    // so the points must come in ascending date order.
    const double first = series.points.front().x();
    const double last = series.points.back().x();
    chart->setXAxis({charts::labelled(charts::dayTicks(first, last, 5),
                                      [](double at) {
                                          // Marks are doubles; the cast drops any fraction of a
                                          // second before the date is formatted.
                                          return QString::fromStdString(dates::monthDay(
                                              TimePoint(std::chrono::seconds(static_cast<long long>(at)))));
                                      }),
                     std::nullopt, true});
    // On a rank axis 1 is the best value, so the range is given from the largest rank down to 1: a
    // top of 50 gives the pair 50, 1. Marks start at 1 because there is no rank 0.
    if (rankAxis) {
        const double top = static_cast<double>(aso::rankAxisTop(points));
        chart->setYAxis({charts::labelled(charts::integerTicks(1, top, 5), charts::rankLabel),
                         std::pair<double, double>{top, 1}, true});
    } else {
        // Other series take their marks from the values found above and are given no range of
        // their own.
        const auto ticks = charts::integerTicks(low, high, 4);
        chart->setYAxis({charts::labelled(ticks, charts::wholeLabel), std::nullopt, true});
    }
    // Captures the points by value because the callback outlives this call and the caller's
    // vector. The second index fits them since the series was filled one for one in the same
    // order; the first is ignored as there is a single series.
    chart->setHoverText([points, rankAxis](std::size_t, std::size_t index) {
        const auto& point = points[index];
        return QString::fromStdString(dates::mediumDateShortTime(point.date)) + QLatin1Char('\n') +
               (rankAxis ? QStringLiteral("#%1") : QStringLiteral("%1")).arg(point.value);
    });
    return chart;
}

}  // namespace

// The view keeps a reference to the model, which must outlive it, but its own copy of the id, so
// it holds no pointer to a row that the model may move or drop.
KeywordDetailView::KeywordDetailView(ASOWorkspaceModel& model, std::string keywordID, QWidget* parent)
    : QWidget(parent), model_(model), keywordID_(std::move(keywordID)) {
    setObjectName(QStringLiteral("keywordDetail"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 10, 16, 6);
    auto* back =
        new QPushButton(symbolIcon(QStringLiteral("arrow.left.circle")), QStringLiteral("Back"), this);
    back->setObjectName(QStringLiteral("keywordBack"));
    back->setToolTip(QStringLiteral("Back to the keywords (Alt+Left)"));
    setButtonStyle(*back, ButtonStyleKind::ghost);
    connect(back, &QPushButton::clicked, &model_, &ASOWorkspaceModel::closeKeyword);
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    // The shortcut fires only while focus is in this view or one of its children, so Alt+Left
    // stays free elsewhere in the window.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, &model_, &ASOWorkspaceModel::closeKeyword);
    back_ = back;
    bar->addWidget(back);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // rebuild finds the scroll area by this name, so it must be set before the first call below
    // and changed in both places together.
    scroll->setObjectName(QStringLiteral("keywordDetailScroll"));
    layout->addWidget(scroll, 1);
    connect(&model_, &ASOWorkspaceModel::changed, this, &KeywordDetailView::rebuild);
    // Fills the page at once; the signal just connected only reports later changes.
    rebuild();
}

// Replaces the whole page rather than updating labels in place. The order matters: check, drop the
// old pointers, build the new content, and install it last.
void KeywordDetailView::rebuild() {
    const auto entry = model_.row(keywordID_);
    // Without an entry there is nothing to draw from, so the current page stays as it is.
    if (!entry)
        return;
    // An empty id stands for a keyword that has no snapshot yet.
    const std::string latestID = entry->latest ? entry->latest->id : std::string();
    const auto snapshots = model_.history(keywordID_);
    // The signal also comes for changes elsewhere in the workspace; returning here spares the
    // rebuild and keeps the widgets in place. Going from 4 to 5 snapshots passes the check, as
    // does a new latest id with the count unchanged. On the first call content_ is null, which
    // forces a build.
    if (content_ && latestID == shownSnapshot_ && snapshots.size() == shownCount_)
        return;
    shownSnapshot_ = latestID;
    shownCount_ = snapshots.size();
    // These point to children of the old page, which setWidget destroys at the end, so they are
    // dropped before the new ones are collected.
    cardValues_.clear();
    cardTrends_.clear();
    charts_.clear();
    empty_ = nullptr;

    auto* scroll = findChild<QScrollArea*>(QStringLiteral("keywordDetailScroll"));
    // Only the member is overwritten here; the scroll area still holds the previous page until
    // setWidget.
    content_ = new QWidget(scroll);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(24);
    const auto& keyword = entry->keyword;

    // Header.
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    titleLine->addWidget(new TokenLabel(QString::fromStdString(keyword.term), designFont(20, QFont::Bold),
                                        &DesignTokens::Palette::text, content_));
    auto* badge = new TokenLabel(QString::fromStdString(keyword.country).toUpper(),
                                 designFont(calloutPoints, QFont::Normal, FontDesign::monospaced),
                                 &DesignTokens::Palette::textDim, content_);
    badge->setContentsMargins(8, 2, 8, 2);
    badge->setStyleSheet(QStringLiteral("border-radius: 9px;"));
    titleLine->addWidget(badge);
    titleLine->addStretch(1);
    header->addLayout(titleLine);
    if (!keyword.notes.empty()) {
        auto* notes = new TokenLabel(QString::fromStdString(keyword.notes), designFont(calloutPoints),
                                     &DesignTokens::Palette::textDim, content_);
        notes->setWordWrap(true);
        header->addWidget(notes);
    }
    tracking_ = new TokenLabel(aso::trackingLine(keyword, snapshots.size()), designFont(10.5),
                               &DesignTokens::Palette::textFaint, content_);
    tracking_->setObjectName(QStringLiteral("trackingLine"));
    header->addWidget(tracking_);
    column->addLayout(header);

    // Stat cards.
    const auto ranks = aso::rankPoints(snapshots);
    const auto popularity = aso::popularityPoints(snapshots);
    const auto authority = aso::authorityPoints(snapshots);
    struct Card {
        const char* name;
        QString value;
        aso::Trend trend;
        DesignTokens::ColorRole tint;
    };
    // Values come from the latest snapshot, trends from the whole series. The flag is true for the
    // two series of ranks, where a smaller number is better, and false for authority.
    const Card cards[] = {{"Our rank", aso::rankCardText(entry->latest), aso::trend(ranks, true),
                           &DesignTokens::Palette::success},
                          {"Popularity", aso::popularityCardText(entry->latest), aso::trend(popularity, true),
                           &DesignTokens::Palette::ship},
                          {"Authority", aso::authorityCardText(entry->latest), aso::trend(authority, false),
                           &DesignTokens::Palette::warning}};
    auto* cardRow = new QHBoxLayout;
    cardRow->setSpacing(12);
    for (const auto& item : cards) {
        auto* panel = card(content_);
        auto* inner = new QVBoxLayout(panel);
        inner->setContentsMargins(14, 14, 14, 14);
        inner->setSpacing(6);
        inner->addWidget(new TokenLabel(QString::fromLatin1(item.name).toUpper(), sectionFont(10.5),
                                        &DesignTokens::Palette::textFaint, panel));
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        // A card without a value shows a dash, which is dimmed so that the card's own colour
        // always marks real data.
        auto* value =
            new TokenLabel(item.value, designFont(19, QFont::Bold),
                           item.value == aso::emDash ? &DesignTokens::Palette::textDim : item.tint, panel);
        line->addWidget(value, 0, Qt::AlignBaseline);
        line->addWidget(new ToneSymbol(aso::trendSymbol(item.trend.direction),
                                       trendRole(item.trend.direction), 12, panel));
        auto* trendLabel =
            new TokenLabel(item.trend.label, designFont(10.5, QFont::Normal, FontDesign::monospaced),
                           trendRole(item.trend.direction), panel);
        line->addWidget(trendLabel);
        line->addStretch(1);
        inner->addLayout(line);
        // Pushed in the order of the cards array, which is the order the accessors promise: rank,
        // popularity, authority.
        cardValues_.push_back(value);
        cardTrends_.push_back(trendLabel);
        cardRow->addWidget(panel, 1);
    }
    column->addLayout(cardRow);

    // The cards above appear either way, with dashes where there is no data; only charts and table
    // give way to the hint.
    if (snapshots.empty()) {
        auto* empty = new RoundedPanel(&DesignTokens::Palette::chip, 0.3, std::nullopt, 12, content_);
        empty->setObjectName(QStringLiteral("detailEmpty"));
        auto* inner = new QVBoxLayout(empty);
        inner->setContentsMargins(40, 40, 40, 40);
        inner->setSpacing(10);
        inner->addWidget(
            new ToneSymbol("chart.line.uptrend.xyaxis", &DesignTokens::Palette::textFaint, 36, empty), 0,
            Qt::AlignHCenter);
        inner->addWidget(
            new TokenLabel(QStringLiteral("No snapshots yet — go back and Refresh to start the trend."),
                           designFont(calloutPoints), &DesignTokens::Palette::textDim, empty),
            0, Qt::AlignHCenter);
        empty_ = empty;
        column->addWidget(empty);
    } else {
        struct Chart {
            const char* title;
            const std::vector<SnapshotPoint>* points;
            DesignTokens::ColorRole color;
            bool rankAxis;
        };
        const Chart chartCards[] = {
            {"Our rank over time", &ranks, &DesignTokens::Palette::success, true},
            {"Popularity rank over time", &popularity, &DesignTokens::Palette::ship, true},
            {"Top-10 competitor authority over time", &authority, &DesignTokens::Palette::warning, false}};
        for (const auto& item : chartCards) {
            auto* panel = card(content_);
            auto* inner = new QVBoxLayout(panel);
            inner->setContentsMargins(14, 14, 14, 14);
            inner->setSpacing(8);
            inner->addWidget(new TokenLabel(QString::fromLatin1(item.title), designFont(13, QFont::DemiBold),
                                            &DesignTokens::Palette::text, panel));
            // A series can be empty although snapshots exist, as when the app was never ranked.
            // Then no chart is added, so charts_ may be shorter than the list of cards and its
            // indexes need not match theirs.
            if (item.points->empty()) {
                auto* none = new TokenLabel(
                    QStringLiteral("No data captured yet — refresh the keyword to start a trend."),
                    designFont(10.5), &DesignTokens::Palette::textDim, panel);
                none->setAlignment(Qt::AlignCenter);
                none->setContentsMargins(0, 24, 0, 24);
                inner->addWidget(none);
            } else {
                auto* chart = seriesChart(*item.points, item.color, item.rankAxis, panel);
                charts_.push_back(chart);
                inner->addWidget(chart);
            }
            column->addWidget(panel);
        }
        auto* history = new QVBoxLayout;
        history->setSpacing(8);
        history->addWidget(new TokenLabel(QStringLiteral("Snapshot history"), designFont(13, QFont::DemiBold),
                                          &DesignTokens::Palette::text, content_));
        auto* table = new RoundedPanel(&DesignTokens::Palette::chip, 0.3, std::nullopt, 12, content_);
        auto* tableLayout = new QVBoxLayout(table);
        tableLayout->setContentsMargins(0, 0, 0, 0);
        // The table gets its own reordered list; the charts keep the order in which history
        // returned the snapshots.
        tableLayout->addWidget(new HistoryTable(aso::newestFirst(snapshots), table));
        historyRows_ = static_cast<int>(snapshots.size());
        history->addWidget(table);
        column->addLayout(history);
    }
    // Takes up spare height, so a short page stays at the top instead of spreading out.
    column->addStretch(1);
    // The scroll area takes ownership and deletes the page it held before. This comes last because
    // QScrollArea expects the widget's layout to be in place when it is set.
    scroll->setWidget(content_);
}

}  // namespace vantrel::app
