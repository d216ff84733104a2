/*
 * Connects the push history model of one app to its widgets: an empty page, or a list pane beside
 * the selected session's detail. Searches, menu choices and clicks go to model_, and its signals
 * come back to update the tab. historyChanged rebuilds the Locale menu and then runs
 * filterChanged, which refreshes the count, the rows and the selection; showSelection swaps the
 * detail widget. The model's signals are connected only after the widgets are made, since the
 * handlers use them without null checks.
 */
#include "Vantrel/History/Views/HistoryTab.hpp"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QSplitter>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Vantrel/Coachmarks/Views/CoachmarkAnchors.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Design/UnavailableView.hpp"
#include "Vantrel/History/Views/HistorySessionDetail.hpp"
#include "Vantrel/History/Views/SessionListModel.hpp"
#include "Vantrel/History/Views/SessionRowDelegate.hpp"

namespace vantrel::app {

namespace {

using DesignTokens::Palette;

// The list pane's tinted background.
class ListPane : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), paletteFor(*this).panel.withOpacity(0.4).qcolor());
    }
};

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

}  // namespace

HistoryTab::HistoryTab(std::shared_ptr<CoreStore> store, StoreChanges* changes, std::string appID,
                       TaskPool& pool, QWidget* parent, Now now, Scheduler* scheduler)
    : QWidget(parent),
      model_(new HistoryTabModel(std::move(store), changes, std::move(appID), pool, this, scheduler)),
      now_(now ? std::move(now) : Now([] { return std::chrono::system_clock::now(); })) {
    // The order of adding fixes the page numbers historyChanged uses: 0 is the empty page, 1 the
    // splitter.
    pages_ = new QStackedLayout(this);
    empty_ = new UnavailableView(
        QStringLiteral("clock.arrow.circlepath"), QStringLiteral("No pushes yet"),
        QStringLiteral("Once you push changes from the Metadata tab, they'll show up here "
                       "grouped by session, with full before/after diffs."),
        this);
    pages_->addWidget(empty_);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(listPane());
    detailPane_ = new QStackedWidget(split);
    noSelection_ =
        new UnavailableView(QStringLiteral("arrow.left.circle"), QStringLiteral("Select a push session"),
                            QStringLiteral("Pick a row on the left to inspect what changed."), detailPane_);
    detailPane_->addWidget(noSelection_);
    split->addWidget(detailPane_);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({360, 640});
    pages_->addWidget(split);

    connect(model_, &HistoryTabModel::historyChanged, this, &HistoryTab::historyChanged);
    connect(model_, &HistoryTabModel::filterChanged, this, &HistoryTab::filterChanged);
    connect(model_, &HistoryTabModel::relativeDatesChanged, this, [this] { rows_->refreshDates(now_()); });
    connect(model_, &HistoryTabModel::selectionChanged, this, [this] {
        rows_->setSelectedId(model_->selectedSessionId());
        showSelection(false);
    });
    // Fills the tab from the model's present state without waiting for a signal; before the first
    // read this gives the list page with its reading text.
    historyChanged();
}

// Sets the widget members of the left pane, so it has to run before any handler does. The Locale
// menu stays empty until historyChanged fills it.
QWidget* HistoryTab::listPane() {
    auto* pane = new ListPane(this);
    pane->setMinimumWidth(320);
    pane->setMaximumWidth(480);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    header_ = new QWidget(pane);
    header_->setObjectName(QStringLiteral("historyHeader"));
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(16, 12, 16, 12);
    headerRow->setSpacing(8);
    headerRow->addWidget(
        new SymbolView(QStringLiteral("clock.arrow.circlepath"), 16, &Palette::ship, header_));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(new TokenLabel(QStringLiteral("Push history"), designFont(15, QFont::DemiBold),
                                     &Palette::text, header_));
    count_ = new TokenLabel(QString(), designFont(11), &Palette::textDim, header_);
    count_->setObjectName(QStringLiteral("countLine"));
    titles->addWidget(count_);
    headerRow->addLayout(titles);
    headerRow->addStretch(1);
    coachmarkAnchor(header_, CoachmarkStep::history);
    layout->addWidget(header_);
    layout->addWidget(divider(pane));

    auto* filters = new QVBoxLayout;
    filters->setContentsMargins(14, 10, 14, 10);
    filters->setSpacing(8);
    search_ = new QLineEdit(pane);
    search_->setPlaceholderText(QStringLiteral("Filter"));
    search_->addAction(symbolIcon(QStringLiteral("magnifyingglass")), QLineEdit::LeadingPosition);
    clear_ = search_->addAction(symbolIcon(QStringLiteral("xmark.circle.fill")), QLineEdit::TrailingPosition);
    clear_->setToolTip(QStringLiteral("Clear"));
    clear_->setVisible(false);
    // Clearing the field fires textChanged, so the model hears of it by the same path as typing.
    connect(clear_, &QAction::triggered, this, [this] { search_->clear(); });
    connect(search_, &QLineEdit::textChanged, this,
            [this](const QString& text) { model_->setSearchText(text); });
    filters->addWidget(search_);

    auto* menus = new QHBoxLayout;
    menus->setSpacing(8);
    status_ = new QComboBox(pane);
    status_->setAccessibleName(QStringLiteral("Status"));
    for (const auto filter : HistoryTabModel::allStatusFilters())
        status_->addItem(HistoryTabModel::label(filter), HistoryTabModel::rawValue(filter));
    // activated fires for the user's choice only, so filterChanged and historyChanged can set the
    // index without calling back into the model. The row number doubles as the position in
    // allStatusFilters().
    connect(status_, &QComboBox::activated, this, [this](int index) {
        model_->setStatusFilter(HistoryTabModel::allStatusFilters()[static_cast<std::size_t>(index)]);
    });
    locale_ = new QComboBox(pane);
    locale_->setAccessibleName(QStringLiteral("Locale"));
    connect(locale_, &QComboBox::activated, this, [this](int index) {
        // The "All locales" row carries no data, so its invalid QVariant becomes nullopt and no
        // locale is filtered for.
        const QVariant code = locale_->itemData(index);
        model_->setLocaleFilter(code.isValid() ? std::optional<QString>(code.toString()) : std::nullopt);
    });
    menus->addWidget(status_, 1);
    menus->addWidget(locale_, 1);
    filters->addLayout(menus);
    layout->addLayout(filters);
    layout->addWidget(divider(pane));

    list_ = new QListView(pane);
    list_->setObjectName(QStringLiteral("sessionList"));
    list_->setFrameShape(QFrame::NoFrame);
    // The view may take one row's size for all of them, so the delegate has to give every row the
    // same height.
    list_->setUniformItemSizes(true);
    // The view keeps no selection of its own: a click goes to the model, and the chosen id comes
    // back through rows_->setSelectedId.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSpacing(0);
    list_->setContentsMargins(10, 10, 10, 10);
    // The pane's tint shows through; a style sheet would reset the palette the rows read their scheme from.
    QPalette clear = list_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    list_->setPalette(clear);
    list_->viewport()->setAutoFillBackground(false);
    rows_ = new SessionListModel(list_);
    list_->setModel(rows_);
    list_->setItemDelegate(new SessionRowDelegate(list_));
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        model_->selectSession(index.data(SessionListModel::sessionIdRole).toString().toStdString());
    });
    layout->addWidget(list_, 1);
    return pane;
}

bool HistoryTab::showsEmptyHistory() const {
    return pages_->currentWidget() == empty_;
}

void HistoryTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_->setShown(true);  // reads the history when it changed since
}

void HistoryTab::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    model_->setShown(false);
}

// Brings the whole tab in line with a new read: page, Locale menu, then filters and rows, and the
// detail last.
void HistoryTab::historyChanged() {
    // "No pushes yet" only once a read said so.
    pages_->setCurrentIndex(model_->hasHistory() || !model_->hasRead() ? 1 : 0);
    // The Locale menu: every row's locale, the chosen one kept even when it left the history.
    const auto chosen = model_->localeFilter();
    // After the clear, the first item added becomes the current one, so with no locale chosen the
    // menu already shows "All locales".
    locale_->clear();
    locale_->addItem(QStringLiteral("All locales"));
    for (const auto& code : model_->availableLocales())
        locale_->addItem(code, code);
    if (chosen) {
        // findData gives -1 when no row has the chosen code any more. With two locales left the
        // menu has rows 0 to 2, the code is added as row 3, and count() - 1 is 3.
        int index = locale_->findData(*chosen);
        if (index < 0) {
            locale_->addItem(*chosen, *chosen);
            index = locale_->count() - 1;
        }
        locale_->setCurrentIndex(index);
    }
    filterChanged();
    // Passes true because a new read may hold other contents under the same id, and false would
    // keep the old detail.
    showSelection(true);
}

void HistoryTab::filterChanged() {
    clear_->setVisible(model_->showsClearButton());
    // The enumerator's value serves as the row number, so the enum has to keep the order of
    // allStatusFilters().
    status_->setCurrentIndex(static_cast<int>(model_->statusFilter()));
    count_->setText(model_->hasRead() ? model_->countLine()
                                      : QStringLiteral("Reading the push history\u2026"));
    showRows();
    rows_->setSelectedId(model_->selectedSessionId());
    showSelection(false);
}

void HistoryTab::showRows() {
    // The indices select from the shared sessions, so both have to come from the same state of the
    // model.
    rows_->setRows(model_->sharedSessions(), model_->filteredIndices(), now_());
}

// Shows the selected session's detail or the placeholder, and leaves detail_ null with the
// placeholder. detailSessionId_ may then still hold an old id, which has no effect because detail_
// is tested first.
void HistoryTab::showSelection(bool rowsChanged) {
    const auto session = model_->selectedSession();
    // The same session keeps its detail (and its computed diffs) while only the filters change.
    if (detail_ && session && !rowsChanged && detailSessionId_ == session->id)
        return;
    if (detail_) {
        detailPane_->removeWidget(detail_);
        // removeWidget takes the page out but leaves it alive. deleteLater destroys it from the
        // event loop, so code of the old detail that is still running can end first.
        detail_->deleteLater();
        detail_ = nullptr;
    }
    if (!session) {
        detailPane_->setCurrentWidget(noSelection_);
        return;
    }
    detailSessionId_ = session->id;
    detail_ = new HistorySessionDetail(*session, detailPane_);
    detailPane_->addWidget(detail_);
    detailPane_->setCurrentWidget(detail_);
}

}  // namespace vantrel::app
