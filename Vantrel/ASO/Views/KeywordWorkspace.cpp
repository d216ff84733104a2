/*
 * Builds the keyword page and keeps it in step with ASOWorkspaceModel, which holds the data.
 * Clicks become calls on the model or open a sheet, and the model's signals lead back here:
 * changed runs refresh, rowsReset runs resizeRows and openKeywordChanged runs showDetail, each
 * reading the model afresh. The stack keeps the table page for good and holds at most one detail
 * page beside it. onScreen_ records whether the page is showing; the auto-refresh starts and stops
 * with it, and a closing sheet checks it before starting another.
 */
#include "Vantrel/ASO/Views/KeywordWorkspace.hpp"

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Vantrel/ASO/ASOWorkspaceModel.hpp"
#include "Vantrel/ASO/Views/ASOHealthHeader.hpp"
#include "Vantrel/ASO/Views/ASOTabLook.hpp"
#include "Vantrel/ASO/Views/AddKeywordSheet.hpp"
#include "Vantrel/ASO/Views/DiscoverKeywordsSheet.hpp"
#include "Vantrel/ASO/Views/KeywordDetailView.hpp"
#include "Vantrel/ASO/Views/KeywordListModel.hpp"
#include "Vantrel/ASO/Views/KeywordRowDelegate.hpp"
#include "Vantrel/ASO/Views/RankAlertRow.hpp"
#include "Vantrel/ASO/Views/RewriteMetadataSheet.hpp"
#include "Vantrel/ASO/Views/ToneSymbol.hpp"
#include "Vantrel/Coachmarks/Views/CoachmarkAnchors.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Foundation/MinuteRefresh.hpp"

namespace vantrel::app {

namespace {

// The symbol name passes through fromLatin1, so it has to stay within Latin-1. The button belongs
// to `parent`; the caller adds it to a layout and connects it or gives it a menu.
QPushButton* headerButton(const QString& text, const char* symbol, const QString& help, QWidget* parent) {
    auto* button = new QPushButton(symbolIcon(QString::fromLatin1(symbol)), text, parent);
    button->setToolTip(help);
    setButtonStyle(*button, ButtonStyleKind::primaryGradient);
    return button;
}

// The menu owns the action it returns. Callers connect it at once, and makeHeader also keeps the
// one for rewriting so that refresh can enable and disable it.
QAction* menuItem(QMenu& menu, const QString& text, const char* symbol) {
    return menu.addAction(symbolIcon(QString::fromLatin1(symbol)), text);
}

}  // namespace

// The model is held by reference and is used again in the destructor, so it must outlive this
// widget. The context is the widget's own copy; sheetContext renews its app each time a sheet
// needs it.
KeywordWorkspace::KeywordWorkspace(ASOWorkspaceModel& model, ASOTabContext context, QWidget* parent)
    : QWidget(parent), model_(model), context_(std::move(context)) {
    setObjectName(QStringLiteral("keywordWorkspace"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);

    table_ = new QWidget(stack_);
    auto* layout = new QVBoxLayout(table_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* headerBlock = new QWidget(table_);
    auto* headerLayout = new QVBoxLayout(headerBlock);
    headerLayout->setContentsMargins(20, 16, 20, 12);
    headerLayout->setSpacing(10);
    headerLayout->addWidget(makeHeader());
    headerLayout->addWidget(makeStrip());
    layout->addWidget(headerBlock);
    layout->addWidget(horizontalDivider(table_));
    // The stretch of 1 gives the body all spare height, so the header and strip keep their natural
    // height and stay put while the body scrolls.
    layout->addWidget(makeBody(), 1);
    stack_->addWidget(table_);

    connect(&model_, &ASOWorkspaceModel::changed, this, &KeywordWorkspace::refresh);
    // The height of the list depends only on the rows, so it has a signal of its own instead of
    // being worked out on each change of state.
    connect(&model_, &ASOWorkspaceModel::rowsReset, this, &KeywordWorkspace::resizeRows);
    connect(&model_, &ASOWorkspaceModel::openKeywordChanged, this, &KeywordWorkspace::showDetail);
    // The signals report later changes only, so the first state is read by hand. This has to come
    // after the make functions, because refresh and resizeRows use the widgets they create without
    // checking for null.
    refresh();
    resizeRows();
}

// A page destroyed while showing cannot rely on hideEvent: once the base destructor runs, this
// class's override is no longer called. The flag keeps a page that was already hidden from
// stopping the refresh a second time.
KeywordWorkspace::~KeywordWorkspace() {
    if (onScreen_)
        model_.stopAutoRefresh();
}

// Creates the title block and the four buttons. The count line starts empty and the buttons start
// enabled; the refresh at the end of the constructor sets both from the model.
QWidget* KeywordWorkspace::makeHeader() {
    auto* header = new QWidget(table_);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new TokenLabel(QStringLiteral("ASO Keywords"), designFont(15, QFont::DemiBold),
                                     &DesignTokens::Palette::text, header));
    countLine_ =
        new TokenLabel(QString(), designFont(calloutPoints), &DesignTokens::Palette::textDim, header);
    countLine_->setObjectName(QStringLiteral("trackedCountLine"));
    titles->addWidget(countLine_);
    row->addLayout(titles);
    row->addStretch(1);

    add_ = headerButton(QStringLiteral("Add keyword"), "plus",
                        QStringLiteral("Track a new keyword for this app"), header);
    add_->setObjectName(QStringLiteral("addKeyword"));
    coachmarkAnchor(add_, CoachmarkStep::asoKeywords);
    connect(add_, &QPushButton::clicked, this, &KeywordWorkspace::openAddSheet);
    row->addWidget(add_);

    ai_ = headerButton(
        QStringLiteral("AI"), "sparkles",
        QStringLiteral("Kestrio-powered ASO audit, keyword suggestions, metadata rewrite, English "
                       "locale expansion"),
        header);
    // QPushButton::setMenu does not take ownership, so the menu is made a child of its button and
    // is deleted with it.
    auto* aiMenu = new QMenu(ai_);
    connect(menuItem(*aiMenu, QStringLiteral("Honest review (audit)…"), "stethoscope"), &QAction::triggered,
            this, &KeywordWorkspace::openAuditSheet);
    aiMenu->addSeparator();
    connect(menuItem(*aiMenu, QStringLiteral("Discover popular terms…"), "magnifyingglass.circle"),
            &QAction::triggered, this, &KeywordWorkspace::openDiscoverSheet);
    connect(menuItem(*aiMenu, QStringLiteral("Suggest keywords…"), "sparkles"), &QAction::triggered, this,
            &KeywordWorkspace::openSuggestSheet);
    rewrite_ = menuItem(*aiMenu, QStringLiteral("Rewrite metadata…"), "wand.and.stars");
    connect(rewrite_, &QAction::triggered, this, &KeywordWorkspace::openRewriteSheet);
    ai_->setMenu(aiMenu);
    row->addWidget(ai_);

    export_ = headerButton(QStringLiteral("Export"), "square.and.arrow.up",
                           QStringLiteral("Save tracked keywords + snapshots to a CSV file"), header);
    // Both entries call the same export; the flag picks its extent, false for the latest snapshots
    // and true for the full history.
    auto* exportMenu = new QMenu(export_);
    connect(exportMenu->addAction(QStringLiteral("Export latest snapshots…")), &QAction::triggered, this,
            [this] { model_.exportCSV(false); });
    connect(exportMenu->addAction(QStringLiteral("Export full history…")), &QAction::triggered, this,
            [this] { model_.exportCSV(true); });
    export_->setMenu(exportMenu);
    row->addWidget(export_);

    refreshAll_ = headerButton(
        QStringLiteral("Refresh all"), "arrow.clockwise",
        QStringLiteral("Re-fetch popularity proxy + our search rank for every tracked keyword"), header);
    refreshAll_->setObjectName(QStringLiteral("refreshAll"));
    connect(refreshAll_, &QPushButton::clicked, this, [this] { model_.refreshAll(); });
    row->addWidget(refreshAll_);
    return header;
}

// Creates every part the strip may need, side by side in one row. None of them is chosen here:
// refreshStrip hides them all and then shows those that fit the current state.
QWidget* KeywordWorkspace::makeStrip() {
    strip_ = new RoundedPanel(&DesignTokens::Palette::ship, 0.1, std::nullopt, 8, table_);
    strip_->setObjectName(QStringLiteral("refreshStrip"));
    auto* row = new QHBoxLayout(strip_);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    stripBar_ = new QProgressBar(strip_);
    stripBar_->setMaximumWidth(220);
    stripBar_->setTextVisible(false);
    stripBar_->setMaximumHeight(6);
    row->addWidget(stripBar_);
    stripSpinner_ = new Spinner(12, &DesignTokens::Palette::textDim, strip_);
    row->addWidget(stripSpinner_);
    auto* symbol = new ToneSymbol("checkmark.circle.fill", &DesignTokens::Palette::success, 16, strip_);
    stripSymbol_ = symbol;
    row->addWidget(symbol);
    stripText_ =
        new TokenLabel(QString(), designFont(calloutPoints), &DesignTokens::Palette::textDim, strip_);
    stripText_->setObjectName(QStringLiteral("stripText"));
    // Notices and summaries are shown literally, so a "<" in one of them is not taken for markup.
    stripText_->setTextFormat(Qt::PlainText);
    stripText_->setWordWrap(true);
    row->addWidget(stripText_, 1);
    stripClose_ = new QPushButton(symbolIcon(QStringLiteral("xmark.circle.fill")), QString(), strip_);
    stripClose_->setFlat(true);
    stripClose_->setToolTip(QStringLiteral("Dismiss"));
    setButtonStyle(*stripClose_, ButtonStyleKind::ghost);
    // One button serves three messages, so it must dismiss the one on display. The checks follow
    // the order of refreshStrip: notice, then export line, then summary. With both a notice and an
    // export line present, the first click clears the notice and leaves the export line for the
    // next. A running refresh shows no close button, so it needs no branch here.
    connect(stripClose_, &QPushButton::clicked, this, [this] {
        if (!model_.notice().isEmpty())
            model_.dismissNotice();
        else if (!model_.exportedLine().isEmpty())
            model_.dismissExportedLine();
        else
            model_.dismissSummary();
    });
    row->addWidget(stripClose_);
    return strip_;
}

QWidget* KeywordWorkspace::makeBody() {
    auto* scroll = new QScrollArea(table_);
    scroll->setObjectName(QStringLiteral("keywordBody"));
    // Lets the body follow the width of the scroll area; otherwise it would stay at its own size
    // and the cards would not stretch with the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(16);

    column->addWidget(asoslots::makeCurrentStateCard(context_, body));

    healthCard_ = new RoundedPanel(&DesignTokens::Palette::chip, 0.4,
                                   RoundedPanel::Outline{&DesignTokens::Palette::border, 0.5, 1}, 12, body);
    healthCard_->setObjectName(QStringLiteral("healthCard"));
    auto* healthLayout = new QHBoxLayout(healthCard_);
    healthLayout->setContentsMargins(14, 14, 14, 14);
    health_ = new ASOHealthHeader(healthCard_);
    healthLayout->addWidget(health_);
    column->addWidget(healthCard_);

    alerts_ = new QWidget(body);
    alerts_->setObjectName(QStringLiteral("rankAlerts"));
    alertsLayout_ = new QVBoxLayout(alerts_);
    alertsLayout_->setContentsMargins(0, 0, 0, 0);
    alertsLayout_->setSpacing(6);
    column->addWidget(alerts_);

    tablePanel_ = new RoundedPanel(&DesignTokens::Palette::chip, 0.4,
                                   RoundedPanel::Outline{&DesignTokens::Palette::border, 0.5, 1}, 12, body);
    auto* tableLayout = new QVBoxLayout(tablePanel_);
    tableLayout->setContentsMargins(1, 1, 1, 1);
    rows_ = new QListView(tablePanel_);
    rows_->setObjectName(QStringLiteral("keywordRows"));
    rows_->setFrameShape(QFrame::NoFrame);
    // The list never scrolls by itself. resizeRows makes it as tall as all its rows together, and
    // the surrounding scroll area moves it along with the cards above.
    rows_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_->setSelectionMode(QAbstractItemView::NoSelection);
    // Without tracking, the viewport gets mouse moves only while a button is held down.
    rows_->setMouseTracking(true);
    // The panel shows through; only the base goes clear, so the window colour still tells the scheme.
    rows_->viewport()->setAutoFillBackground(false);
    QPalette clear = rows_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    rows_->setPalette(clear);
    listModel_ = new KeywordListModel(model_, rows_);
    rows_->setModel(listModel_);
    new MinuteRefresh(
        *rows_, [this] { listModel_->clockMoved(); }, model_.services().scheduler);
    // The three callbacks are given by position: open, remove, isSelected. The last compares a
    // row's ID with the model's open keyword, so the mark follows the model and not the view's own
    // selection, which is switched off. The view does not own its delegate, hence rows_ as the
    // parent.
    rows_->setItemDelegate(
        new KeywordRowDelegate(*listModel_,
                               {[this](const std::string& id) { model_.showKeyword(id); },
                                [this](const std::string& id) { model_.deleteKeyword(id); },
                                [this](const std::string& id) { return model_.openKeyword() == id; }},
                               rows_));
    tableLayout->addWidget(rows_);
    column->addWidget(tablePanel_);

    // The empty state shares the column with the table panel, and refresh shows exactly one of the
    // two.
    empty_ = makeEmptyState(body);
    column->addWidget(empty_);
    // Takes up the height left over when the content is short, so the cards stay at the top
    // instead of spreading out.
    column->addStretch(1);
    scroll->setWidget(body);
    return scroll;
}

// Its two buttons lead to the same functions as "Add keyword" in the header and "Suggest
// keywords…" in the AI menu, so both ways behave alike.
QWidget* KeywordWorkspace::makeEmptyState(QWidget* parent) {
    auto* panel = new RoundedPanel(&DesignTokens::Palette::chip, 0.3, std::nullopt, 12, parent);
    panel->setObjectName(QStringLiteral("keywordsEmpty"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(10);
    column->setAlignment(Qt::AlignHCenter);
    auto* symbol = new ToneSymbol("magnifyingglass", &DesignTokens::Palette::textFaint, 32, panel);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* title = new TokenLabel(QStringLiteral("Start tracking keywords"), designFont(13, QFont::DemiBold),
                                 &DesignTokens::Palette::text, panel);
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto* text =
        new TokenLabel(QStringLiteral("Add the terms you want to rank for and refresh them to capture "
                                      "popularity, your search rank, and competitor authority over time."),
                       designFont(calloutPoints), &DesignTokens::Palette::textDim, panel);
    text->setObjectName(QStringLiteral("keywordsEmptyText"));
    text->setParagraph(true);
    text->setAlignment(Qt::AlignHCenter);
    text->setMaximumWidth(480);
    column->addWidget(text, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* add = new QPushButton(symbolIcon(QStringLiteral("plus")), QStringLiteral("Add keyword"), panel);
    setButtonStyle(*add, ButtonStyleKind::ship);
    connect(add, &QPushButton::clicked, this, &KeywordWorkspace::openAddSheet);
    auto* suggest =
        new QPushButton(symbolIcon(QStringLiteral("sparkles")), QStringLiteral("AI suggest"), panel);
    setButtonStyle(*suggest, ButtonStyleKind::primaryGradient);
    connect(suggest, &QPushButton::clicked, this, &KeywordWorkspace::openSuggestSheet);
    // Equal stretches on both sides keep the pair of buttons centred.
    buttons->addStretch(1);
    buttons->addWidget(add);
    buttons->addWidget(suggest);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return panel;
}

// Looks through the AI menu first, then the export menu, and returns the first action whose text
// matches exactly, including the "…" at the end. An unknown text gives null, so callers must
// check. Renaming a menu entry breaks lookups by its old text.
QAction* KeywordWorkspace::action(const QString& text) const {
    for (QPushButton* button : {ai_, export_})
        for (QAction* item : button->menu()->actions())
            if (item->text() == text)
                return item;
    return nullptr;
}

// Brings everything except the row height and the detail page up to date from the model. It keeps
// nothing between calls, so running it more often than needed does no harm.
void KeywordWorkspace::refresh() {
    const bool any = model_.hasKeywords();
    countLine_->setText(model_.trackedCountLine());
    export_->setEnabled(any);
    // Needs at least one keyword and no refresh already under way, so a second click cannot start
    // another run while the first is shown as running.
    refreshAll_->setEnabled(any &&
                            model_.refreshState().kind != ASOWorkspaceModel::RefreshState::Kind::running);
    rewrite_->setEnabled(any);
    healthCard_->setVisible(any);
    tablePanel_->setVisible(any);
    empty_->setVisible(!any);
    // Without keywords the card is hidden, so its old content may stay until there is something to
    // show again.
    if (any)
        health_->show(model_.health());
    refreshAlerts();
    refreshStrip();
    // The rows are painted by the delegate on the viewport, so the viewport is what has to be
    // redrawn, not the view around it.
    rows_->viewport()->update();
}

// Shows one message at a time, the first that applies: a notice, a running refresh, an export
// line, a finished refresh, the auto-refresh line, or else no strip at all. Each branch returns,
// so the order of the blocks is the priority. A notice raised during a refresh therefore covers
// the progress bar until it is gone. Changing the order also means changing the close button's
// handler in makeStrip.
void KeywordWorkspace::refreshStrip() {
    using Kind = ASOWorkspaceModel::RefreshState::Kind;
    const auto& state = model_.refreshState();
    // Clearing all the parts first lets each branch show only what it needs, with nothing left
    // over from the previous state. The font is reset for the same reason, as the auto-refresh
    // line uses a smaller one.
    stripBar_->hide();
    stripSpinner_->hide();
    stripSymbol_->hide();
    stripClose_->hide();
    stripText_->setFont(designFont(calloutPoints));
    if (!model_.notice().isEmpty()) {
        strip_->setFill(&DesignTokens::Palette::danger, 0.1);
        stripSymbol_->set("exclamationmark.triangle.fill", &DesignTokens::Palette::danger);
        stripSymbol_->show();
        stripText_->setText(model_.notice());
        stripClose_->show();
        strip_->show();
        return;
    }
    if (state.kind == Kind::running) {
        strip_->setFill(&DesignTokens::Palette::ship, 0.1);
        // QProgressBar takes a range of 0 to 0 as a busy animation, so the maximum is at least 1.
        // With a total of 0 the bar reads 0 of 1 and stays empty; with 3 of 8 done it reads 3 of
        // 8.
        stripBar_->setRange(0, std::max(1, state.total));
        stripBar_->setValue(state.total == 0 ? 0 : state.completed);
        stripBar_->show();
        stripText_->setText(model_.progressText());
        strip_->show();
        return;
    }
    if (!model_.exportedLine().isEmpty()) {
        strip_->setFill(&DesignTokens::Palette::success, 0.1);
        stripSymbol_->set("checkmark.circle.fill", &DesignTokens::Palette::success);
        stripSymbol_->show();
        stripText_->setText(model_.exportedLine());
        stripClose_->show();
        strip_->show();
        return;
    }
    if (state.kind == Kind::finished) {
        // A finished run counts as partial if any keyword failed or the popularity went unread.
        // One failure among twenty is enough to turn the strip from success to warning; the text
        // comes from summaryText either way.
        const bool partial = state.failed > 0 || state.popularityUnread;
        strip_->setFill(partial ? &DesignTokens::Palette::warning : &DesignTokens::Palette::success, 0.1);
        stripSymbol_->set(partial ? "exclamationmark.triangle.fill" : "checkmark.circle.fill",
                          partial ? &DesignTokens::Palette::warning : &DesignTokens::Palette::success);
        stripSymbol_->show();
        stripText_->setText(model_.summaryText());
        stripClose_->show();
        strip_->show();
        return;
    }
    // Lowest in priority and without a close button: this line goes away when the model no longer
    // supplies it. The value is optional and is dereferenced only after this check.
    if (model_.autoRefreshLine()) {
        strip_->setFill(&DesignTokens::Palette::chip, 1);
        stripSpinner_->show();
        stripText_->setFont(designFont(10.5));
        stripText_->setText(*model_.autoRefreshLine());
        strip_->show();
        return;
    }
    strip_->hide();
}

// Rebuilds the alert rows from scratch instead of comparing them with the old ones, so pointers to
// earlier rows are invalid after each refresh.
void KeywordWorkspace::refreshAlerts() {
    // takeAt hands over the layout item and returns null once the layout is empty, which ends the
    // loop. Deleting an item does not delete its widget, so the widget goes first, while the item
    // can still name it.
    while (auto* item = alertsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& alerts = model_.alerts();
    for (const auto& alert : alerts)
        alertsLayout_->addWidget(new RankAlertRow(alert, alerts_));
    alerts_->setVisible(model_.hasKeywords() && !alerts.empty());
}

// Fixes the list's height to the sum of its rows, which keeps it free of scrolling. Two rows
// without notes and one with give 54 + 54 + 72 = 180; no rows give 0. The sum holds only as long
// as the delegate's rows really have these two heights, so a change to them must go through its
// constants.
void KeywordWorkspace::resizeRows() {
    int height = 0;
    for (const auto& entry : model_.rows())
        height += entry.keyword.notes.empty() ? KeywordRowDelegate::heightWithoutNotes
                                              : KeywordRowDelegate::heightWithNotes;
    rows_->setFixedHeight(height);
}

// Makes the stack match the model's open keyword. Going from none to A creates a page, from A to B
// replaces it, from A to none removes it, and A again keeps the page that is there.
void KeywordWorkspace::showDetail() {
    // The highlighted row depends on the open keyword, so the rows are repainted as well.
    rows_->viewport()->update();
    const auto& open = model_.openKeyword();
    if (detail_ && (!open || detail_->keywordID() != *open)) {
        stack_->removeWidget(detail_);
        // removeWidget only takes the page out of the stack. Deletion waits for the event loop,
        // because the change may have been set off from within that page, whose code would still
        // be running. Clearing detail_ at once keeps detail() from returning a page about to go,
        // and lets the next block create a new one.
        detail_->deleteLater();
        detail_ = nullptr;
    }
    if (open && !detail_) {
        detail_ = new KeywordDetailView(model_, *open, stack_);
        stack_->addWidget(detail_);
    }
    stack_->setCurrentWidget(detail_ ? static_cast<QWidget*>(detail_) : table_);
}

// Opens a sheet without blocking: open returns at once and the dialog deletes itself when closed,
// so callers must not keep the pointer. With `refreshAfter`, closing it starts the auto-refresh,
// whether the sheet was accepted or cancelled, since finished reports both. Having `this` as the
// context drops the connection if the page is destroyed first.
void KeywordWorkspace::present(QDialog* sheet, bool refreshAfter) {
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    if (refreshAfter)
        connect(sheet, &QDialog::finished, this, [this] {
            // The page may have been hidden while the sheet was open. Its hideEvent has then
            // already run, so a refresh started now would go on with nothing on this page to stop
            // it until it is shown and hidden again.
            if (onScreen_)
                model_.startAutoRefresh();
        });
    sheet->open();
}

void KeywordWorkspace::openAddSheet() {
    present(new AddKeywordSheet(model_, model_.defaultCountry(), this), true);
}

void KeywordWorkspace::openDiscoverSheet() {
    present(new DiscoverKeywordsSheet(model_, model_.defaultCountry(), {}, this), true);
}

ASOTabContext KeywordWorkspace::sheetContext() const {
    // Works on a copy, so context_ keeps the app it was built with; the current-state card
    // received that one in makeBody.
    ASOTabContext context = context_;
    context.app = model_.currentApp();  // its App Store ID and folder may have been saved since
    return context;
}

// Like the add and discover sheets, this one starts the auto-refresh on closing; the audit and
// rewrite sheets do not.
void KeywordWorkspace::openSuggestSheet() {
    present(asoslots::makeSuggestKeywordsSheet(sheetContext(), this), true);
}

void KeywordWorkspace::openAuditSheet() {
    present(asoslots::makeAuditSheet(sheetContext(), this), false);
}

void KeywordWorkspace::openRewriteSheet() {
    // App and country are read once, so the sheet and its services are sure to work with the same
    // values. The model's `changes` is dereferenced here and has to be set before the sheet is
    // opened.
    const ManagedApp app = model_.currentApp();
    const std::string country = model_.defaultCountry();
    present(new RewriteMetadataSheet(app, country,
                                     RewriteMetadataModel::Services::standard(
                                         app, model_.services().store, *model_.services().changes, country,
                                         model_.services().pool),
                                     this),
            false);
}

void KeywordWorkspace::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored, and do not count as opening the page. hideEvent skips them too, so minimising
    // leaves the auto-refresh running and restoring does not start a second one.
    if (event->spontaneous() || onScreen_)
        return;
    onScreen_ = true;
    model_.startAutoRefresh();
}

// The counterpart of showEvent: it reacts only to a hide made by the program after a show that was
// counted. Clearing the flag also tells the destructor and any sheet still open that the page is
// gone from view.
void KeywordWorkspace::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous() || !onScreen_)
        return;
    onScreen_ = false;
    model_.stopAutoRefresh();
}

}  // namespace vantrel::app
