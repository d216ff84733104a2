/*
 * Runs the competitors tab as a stack whose page 0 is the list and whose other page, if there is
 * one, is a comparison or stacked view pushed over it. Controller signals drive the list and the
 * refresh banner; clicks on rows and buttons go back to the controller or push a page. push and
 * goBack are the pair that keeps at most one pushed page alive. The selected id lives as long as
 * its comparison is open. Widgets are often rebuilt by a click inside one of them, so the old ones
 * are hidden or taken off first and deleted later from the event loop.
 */
#include "Vantrel/Competitors/Views/CompetitorsTab.hpp"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "Core/PublicStore/PublicStore.hpp"
#include "Vantrel/Competitors/CompetitorsController.hpp"
#include "Vantrel/Competitors/Views/AddCompetitorSheet.hpp"
#include "Vantrel/Competitors/Views/CompetitorComparisonView.hpp"
#include "Vantrel/Competitors/Views/CompetitorRowView.hpp"
#include "Vantrel/Competitors/Views/CompetitorViewParts.hpp"
#include "Vantrel/Competitors/Views/CompetitorsStackedView.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Foundation/DesktopServices.hpp"
#include "Vantrel/Foundation/MinuteRefresh.hpp"
#include "Vantrel/Platform/AppIconCache.hpp"

namespace vantrel::app {

using namespace competitorviews;

namespace {

QString webHost() {
    // Takes the host alone out of the store's base address, so the help text follows whatever
    // address the rest of the code uses.
    return QUrl(QString::fromStdString(publicstore::appStoreWebBaseURL())).host();
}

QWidget* emptyState(QWidget* parent, const std::function<void()>& add) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("competitorsEmpty"));
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(10);
    layout->addStretch(1);
    auto* symbol =
        new SymbolView(QStringLiteral("rectangle.split.2x1"), 40, &DesignTokens::Palette::textFaint, page);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* title = plainLabel(QStringLiteral("No competitors tracked yet"), designFont(15, QFont::DemiBold),
                             &DesignTokens::Palette::text, page);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto* explanation =
        plainLabel(QStringLiteral("Track competing apps by their App Store id (the numeric tail of their ") +
                       webHost() + QStringLiteral(" URL) to compare metadata side-by-side."),
                   designFont(calloutPoints), &DesignTokens::Palette::textDim, page);
    explanation->setObjectName(QStringLiteral("competitorsEmptyText"));
    explanation->setParagraph(true);
    explanation->setAlignment(Qt::AlignCenter);
    // Limits the line length on wide windows; with the paragraph setting the text wraps inside
    // this width.
    explanation->setMaximumWidth(480);
    layout->addWidget(explanation, 0, Qt::AlignHCenter);
    auto* button = textButton(QStringLiteral("Add your first competitor"), "plus", page);
    button->setObjectName(QStringLiteral("addFirstCompetitor"));
    setButtonStyle(*button, ButtonStyleKind::ship);
    setControlSize(*button, ControlSize::large);
    // With `page` as context, the connection ends together with the page, and the handler is not
    // called after that.
    QObject::connect(button, &QPushButton::clicked, page, add);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

}  // namespace

CompetitorsTab::CompetitorsTab(std::shared_ptr<CompetitorsController> controller, DesktopServices* desktop,
                               AppIconCache& icons, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), desktop_(desktop), icons_(icons) {
    setObjectName(QStringLiteral("competitorsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    // The list page must be added first, because goBack returns to index 0. Building it also sets
    // the labels, buttons and containers that the two calls at the end of the constructor fill.
    stack_->addWidget(makeListPage());
    layout->addWidget(stack_);

    // Works while the focus is anywhere in this window; goBack ignores it when nothing is pushed.
    auto* back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    connect(back, &QShortcut::activated, this, &CompetitorsTab::goBack);
    connect(controller_.get(), &CompetitorsController::competitorsChanged, this,
            &CompetitorsTab::rebuildList);
    connect(controller_.get(), &CompetitorsController::refreshStateChanged, this,
            &CompetitorsTab::showRefreshState);
    // Signals report later changes only, so both parts are filled once by hand.
    rebuildList();
    showRefreshState();
}

CompetitorsTab::~CompetitorsTab() = default;

QWidget* CompetitorsTab::makeListPage() {
    auto* page = new QWidget(stack_);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader(page));
    layout->addWidget(divider(page));
    content_ = new QStackedWidget(page);
    // Index 0 is the empty state and index 1, added further down, is the list. rebuildList selects
    // by these numbers, so the order must stay.
    content_->addWidget(emptyState(content_, [this] { presentAddSheet(); }));
    auto* scroll = new QScrollArea(content_);
    scroll->setObjectName(QStringLiteral("competitorList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    rows_ = new QVBoxLayout(body);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    // This stretch stays the last item for good: it pushes the rows to the top, and rebuildList
    // keeps it when clearing.
    rows_->addStretch(1);
    scroll->setWidget(body);
    // The callback re-reads the dates in the existing rows instead of rebuilding the list, so a
    // passing minute does not replace widgets under the pointer.
    new MinuteRefresh(
        *scroll, [this] { showTimes(); }, controller_->services().scheduler);
    content_->addWidget(scroll);
    layout->addWidget(content_, 1);
    return page;
}

QWidget* CompetitorsTab::makeHeader(QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(20, 14, 20, 12);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(plainLabel(QStringLiteral("Competitors"), designFont(15, QFont::DemiBold),
                                 &DesignTokens::Palette::text, header));
    // Left empty here; rebuildList writes the text.
    countLine_ = plainLabel(QString(), designFont(calloutPoints), &DesignTokens::Palette::textDim, header);
    countLine_->setObjectName(QStringLiteral("competitorCount"));
    titles->addWidget(countLine_);
    row->addLayout(titles);
    row->addStretch(1);
    auto* add = textButton(QStringLiteral("Add competitor"), "plus", header);
    add->setObjectName(QStringLiteral("addCompetitor"));
    stackedButton_ = textButton(QStringLiteral("Stacked view"), "rectangle.stack", header);
    stackedButton_->setObjectName(QStringLiteral("stackedView"));
    stackedButton_->setToolTip(QStringLiteral(
        "See all competitors stacked under our app \u2014 wording + screenshots in one scroll"));
    refreshButton_ = textButton(QStringLiteral("Refresh all"), "arrow.clockwise", header);
    refreshButton_->setObjectName(QStringLiteral("refreshAll"));
    for (auto* button : {add, stackedButton_, refreshButton_}) {
        setButtonStyle(*button, ButtonStyleKind::primaryGradient);
        row->addWidget(button);
    }
    connect(add, &QPushButton::clicked, this, [this] { presentAddSheet(); });
    connect(stackedButton_, &QPushButton::clicked, this, &CompetitorsTab::showStacked);
    connect(refreshButton_, &QPushButton::clicked, this, [this] { controller_->refreshAll(); });
    column->addLayout(row);
    banner_ = new RoundedPanel(&DesignTokens::Palette::ship, 0.1, std::nullopt, 8, header);
    banner_->setObjectName(QStringLiteral("refreshBanner"));
    // The layout installs itself on the banner through its parent argument. showRefreshState
    // fetches it from there and casts it back to QHBoxLayout, so the type must match.
    new QHBoxLayout(banner_);
    column->addWidget(banner_);
    return header;
}

void CompetitorsTab::showRefreshState() {
    const RefreshState& state = controller_->refreshState();
    auto* layout = static_cast<QHBoxLayout*>(banner_->layout());
    // The banner is emptied for each state and then filled by the branch that fits. In the idle
    // state neither branch runs and the empty banner is hidden.
    clearLayout(*layout);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(10);
    banner_->setVisible(state.kind != RefreshState::Kind::idle);
    // The same condition stands in rebuildList, because either a change of the list or a change of
    // the refresh state can flip it.
    refreshButton_->setEnabled(!controller_->entries().empty() && state.kind != RefreshState::Kind::running);
    auto* panel = static_cast<RoundedPanel*>(banner_);
    if (state.kind == RefreshState::Kind::running) {
        panel->setFill(&DesignTokens::Palette::ship, 0.1);
        auto* bar = new QProgressBar(banner_);
        bar->setMaximumWidth(220);
        bar->setTextVisible(false);
        // A range of 0 to 0 would turn the bar into Qt's busy indicator, hence the minimum of 1.
        // With 3 of 8 done the bar is at 3 in 0 to 8; with a total of 0 it is at 0 in 0 to 1.
        bar->setRange(0, std::max(1, state.total));
        bar->setValue(state.total == 0 ? 0 : state.completed);
        layout->addWidget(bar, 1);
        auto* text = plainLabel(qt(competitors::progressText(state)), designFont(calloutPoints),
                                &DesignTokens::Palette::textDim, banner_);
        text->setObjectName(QStringLiteral("bannerText"));
        // Progress text may be longer than the space beside the bar, so its end is cut with an
        // ellipsis.
        text->setElideMode(Qt::ElideRight);
        layout->addWidget(text, 2);
        layout->addStretch(1);
    } else if (state.kind == RefreshState::Kind::finished) {
        // One answer picks both the symbol and the colour, so the two cannot disagree.
        const bool warns = competitors::bannerWarns(state);
        const DesignTokens::ColorRole role =
            warns ? &DesignTokens::Palette::warning : &DesignTokens::Palette::success;
        panel->setFill(role, 0.1);
        layout->addWidget(new SymbolView(
            warns ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle.fill"),
            14, role, banner_));
        auto* text = plainLabel(qt(competitors::bannerText(state)), designFont(calloutPoints),
                                &DesignTokens::Palette::text, banner_);
        text->setObjectName(QStringLiteral("bannerText"));
        layout->addWidget(text);
        layout->addStretch(1);
        auto* close = symbolOnlyButton("xmark.circle.fill", QStringLiteral("Dismiss"), banner_);
        // The button sits inside the banner that a state change clears, which works because
        // clearLayout defers the deletion until the click has finished.
        connect(close, &QPushButton::clicked, this, [this] { controller_->dismissBanner(); });
        layout->addWidget(close);
    }
    banner_->update();
}

void CompetitorsTab::rebuildList() {
    // A copy, so the loop below does not depend on the controller's own list staying put.
    const auto entries = controller_->entries();
    countLine_->setText(qt(competitors::countLine(entries.size())));
    stackedButton_->setEnabled(!entries.empty());
    refreshButton_->setEnabled(!entries.empty() &&
                               controller_->refreshState().kind != RefreshState::Kind::running);
    content_->setCurrentIndex(entries.empty() ? 0 : 1);
    // Keeps the closing stretch and drops the rows and dividers.
    clearLayout(*rows_, 1);
    // The old rows are now waiting for deletion, so showTimes must no longer reach them.
    rowViews_.clear();
    // Read once, so that all rows measure their dates against the same moment.
    const TimePoint now = controller_->now();
    int position = 0;
    for (const auto& entry : entries) {
        // Handlers hold this copy of the id instead of a reference to the entry, and look the
        // entry up again when clicked.
        const std::string id = entry.competitor.id;
        auto* row = new CompetitorRowView(entry, now, selected_ == id, rows_->parentWidget());
        rowViews_.emplace_back(row);
        connect(row, &CompetitorRowView::selected, this, [this, id] { showComparison(id); });
        connect(row, &CompetitorRowView::openRequested, this, [this, id] { openInAppStore(id); });
        connect(row, &CompetitorRowView::deleteRequested, this,
                [this, id] { controller_->stopTracking(id); });
        // Inserting by position keeps everything ahead of the stretch. Two entries give row 0,
        // divider 1, row 2, divider 3, and the stretch ends at 4.
        rows_->insertWidget(position++, row);
        rows_->insertWidget(position++, divider(rows_->parentWidget()));
    }
}

void CompetitorsTab::showTimes() {
    const TimePoint now = controller_->now();
    // Entries that are null are skipped.
    for (const auto& row : rowViews_)
        if (row)
            row->showTimes(now);
}

QWidget* CompetitorsTab::presentAddSheet() {
    const ManagedApp app = controller_->currentApp();
    auto* sheet =
        new AddCompetitorSheet(*controller_, competitors::defaultCountry(app.sourceLocale), icons_, this);
    // The sheet is shown without blocking and nobody here keeps it, so closing it has to free it.
    // The pointer returned is therefore valid only until then.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    return sheet;
}

void CompetitorsTab::openInAppStore(const std::string& competitorID) {
    for (const auto& entry : controller_->entries()) {
        if (entry.competitor.id != competitorID)
            continue;
        // Without a store link or a desktop service the click has no effect. An id that is no
        // longer tracked ends the loop in the same quiet way.
        if (const auto link = entry.competitor.appStoreURL(); link && desktop_)
            desktop_->openURL(qt(*link));
        return;
    }
}

void CompetitorsTab::showComparison(const std::string& competitorID) {
    for (const auto& entry : controller_->entries()) {
        if (entry.competitor.id != competitorID)
            continue;
        // Set before the rebuild below, which passes it to the rows so that the matching one is
        // drawn as selected. An unknown id leaves selection and page as they were.
        selected_ = competitorID;
        auto* view = new CompetitorComparisonView(*controller_, entry.competitor, stack_);
        push(view, view->title());
        rebuildList();
        return;
    }
}

void CompetitorsTab::showStacked() {
    // Also covers calls that do not come through the button, which is disabled for an empty list.
    if (controller_->entries().empty())
        return;
    auto* view = new CompetitorsStackedView(*controller_, desktop_, icons_, stack_);
    push(view, view->title());
}

void CompetitorsTab::push(QWidget* page, const QString& title) {
    // Drops an earlier pushed page first, so the stack never holds more than the list and one
    // host.
    goBack();
    pushedHost_ = new QWidget(stack_);
    auto* layout = new QVBoxLayout(pushedHost_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 20, 8);
    bar->setSpacing(8);
    auto* back = symbolOnlyButton("chevron.left", QStringLiteral("Back (Alt+Left)"), pushedHost_);
    back->setObjectName(QStringLiteral("competitorsBack"));
    connect(back, &QPushButton::clicked, this, &CompetitorsTab::goBack);
    bar->addWidget(back);
    pushedTitle_ =
        plainLabel(title, designFont(13, QFont::DemiBold), &DesignTokens::Palette::text, pushedHost_);
    pushedTitle_->setObjectName(QStringLiteral("pushedTitle"));
    pushedTitle_->setElideMode(Qt::ElideRight);
    bar->addWidget(pushedTitle_, 1);
    layout->addLayout(bar);
    layout->addWidget(divider(pushedHost_));
    // The page was created as a child of the stack; moving it under the host means that deleting
    // the host deletes the page too.
    page->setParent(pushedHost_);
    layout->addWidget(page, 1);
    pushed_ = page;
    stack_->addWidget(pushedHost_);
    stack_->setCurrentWidget(pushedHost_);
}

void CompetitorsTab::goBack() {
    if (!pushedHost_)
        return;
    // Shows the list before the host is taken out, so the stack does not have to choose a new
    // current page itself.
    stack_->setCurrentIndex(0);
    stack_->removeWidget(pushedHost_);
    // removeWidget leaves the host alive. It is deleted later because the back button that may
    // have called this is one of its children.
    pushedHost_->deleteLater();
    // Clearing the pointers makes a second call return at once, and nothing can reach the page
    // that is about to go.
    pushedHost_ = nullptr;
    pushed_ = nullptr;
    pushedTitle_ = nullptr;
    // Leaving a comparison ends the selection, and the rebuild redraws the row without it. The
    // stacked view sets no selection, so going back from it skips the rebuild.
    if (selected_) {
        selected_.reset();
        rebuildList();
    }
}

}  // namespace vantrel::app
