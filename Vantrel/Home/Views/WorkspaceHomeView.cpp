/*
 * Makes the page's frame once and refills it from the sources: rebuild() sorts the apps into
 * buckets and fills the slots, the grid and the two row columns, while showTimes() only rewrites
 * the age texts. Signals from the sources, a new display currency and a changed column count all
 * lead to rebuild(). The header and the proceeds card are made anew in each pass; cards and rows
 * go through keep(), which reuses a widget while its signature stays the same. checked_ and
 * proceeds_ point into the widgets shown, so a pass clears them before it deletes anything.
 */
#include "Vantrel/Home/Views/WorkspaceHomeView.hpp"

#include <utility>

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

#include "Core/Revenue/DisplayCurrency.hpp"
#include "Vantrel/Design/AppIconView.hpp"
#include "Vantrel/Design/BlockColumn.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/StatePill.hpp"
#include "Vantrel/Design/StateTone.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/MinuteRefresh.hpp"
#include "Vantrel/Home/FXRatesModel.hpp"
#include "Vantrel/Home/HomeRules.hpp"
#include "Vantrel/Home/ProceedsCard.hpp"
#include "Vantrel/Home/Views/HomePanel.hpp"
#include "Vantrel/Home/Views/ProceedsCardView.hpp"
#include "Vantrel/Home/WorkspaceRevenue.hpp"

namespace vantrel::app {

namespace {

// Token labels take their colour anew whenever the scheme changes.
QLabel* textLabel(const QString& text, double points, QFont::Weight weight, DesignTokens::ColorRole role,
                  QWidget* parent) {
    auto* label = new TokenLabel(text, designFont(points, weight), role, parent);
    // Names and subtitles come in as data; without this QLabel would guess the format and could
    // render a name such as "<b>x</b>" as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The tone is used three times over: it colours the pill, goes into the signatures as a number,
// and helps to choose the style of a card's button. A headline that yields no state counts as
// neutral.
StateTone toneOf(const home::Headline& headline) {
    const auto state = home::toneState(headline);
    return state ? stateTone(std::string_view(*state)) : StateTone::neutral;
}

class ProgressStrip : public QWidget {
public:
    ProgressStrip(std::array<home::ProgressColor, 6> colors, QWidget* parent)
        : QWidget(parent), colors_(colors) {
        setFixedHeight(4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The palette is looked up at each paint and only the roles are stored, so the strip
        // follows a change of scheme.
        const auto& palette = paletteFor(*this);
        // Six segments with five gaps of 3 points fill the width exactly: at 315 wide each is (315
        // - 15) / 6 = 50, they start at 0, 53, 106 and so on, and the last runs from 265 to 315.
        // The sum is done in doubles, so no width is lost to rounding.
        const double segment = (width() - 5 * 3.0) / 6;
        for (std::size_t i = 0; i < colors_.size(); ++i) {
            const TokenColor* color = &palette.border;
            switch (colors_[i]) {
                case home::ProgressColor::border:
                    break;
                case home::ProgressColor::success:
                    color = &palette.success;
                    break;
                case home::ProgressColor::warning:
                    color = &palette.warning;
                    break;
                case home::ProgressColor::danger:
                    color = &palette.danger;
                    break;
            }
            QPainterPath path;
            path.addRoundedRect(QRectF(i * (segment + 3), 0, segment, 4), 2, 2);
            painter.fillPath(path, color->qcolor());
        }
    }

private:
    std::array<home::ProgressColor, 6> colors_;
};

QLabel* weekFiguresLabel(const std::string& text, QWidget* parent) {
    auto* label = textLabel(qs(text), 11.5, QFont::Normal, &DesignTokens::Palette::textDim, parent);
    label->setObjectName(QStringLiteral("weekFigures"));
    label->setToolTip(QStringLiteral("Proceeds and first-time downloads, last 7 days"));
    return label;
}

QWidget* counter(StateTone tone, std::size_t count, const QString& label, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new StateDot(tone, 7, box));
    layout->addWidget(
        textLabel(QString::number(count), 13, QFont::DemiBold, &DesignTokens::Palette::text, box));
    layout->addWidget(textLabel(label, 13, QFont::Normal, &DesignTokens::Palette::textDim, box));
    return box;
}

QWidget* sectionHeader(const QString& title, std::size_t count, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 4, 0, 0);
    auto* name = textLabel(title.toUpper(), 11, QFont::DemiBold, &DesignTokens::Palette::textFaint, box);
    // font() gives a read-only font, so the spacing is set on a copy that is then put back.
    QFont font = name->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    name->setFont(font);
    layout->addWidget(name);
    layout->addStretch(1);
    layout->addWidget(
        textLabel(QString::number(count), 11, QFont::Normal, &DesignTokens::Palette::textFaint, box));
    return box;
}

}  // namespace

// A section's rows, one point apart, with the separator in each gap: 1 point of border colour, inset
// 50 points on the leading side. Rows that stay keep their place, so a change of one app moves nothing
// else.
class WorkspaceHomeView::RowColumn : public BlockColumn {
public:
    explicit RowColumn(QWidget* parent) : BlockColumn(1, parent) {}

    // paintEvent follows the pointers in rows_, so that list must change together with the
    // column's own. Passing an empty list drops the old pointers along with the rows.
    void showRows(const std::vector<QWidget*>& rows) {
        setRows(rows);
        rows_ = rows;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const QColor color = paletteFor(*this).border.qcolor();
        const QRect exposed = event->rect();
        // Writing the test as i + 1 < size gives one line fewer than there are rows and stays
        // right for an empty list, where size() - 1 would wrap round.
        for (std::size_t i = 0; i + 1 < rows_.size(); ++i) {
            // This is the first point below the row, which is the gap itself: a row at 0 with
            // height 44 gives y = 44, and the next row starts at 45.
            const int y = rows_[i]->mapTo(this, QPoint(0, rows_[i]->height())).y();
            // Only lines within the exposed part are painted, so a small repaint of a long list
            // stays cheap. QRect::bottom() is the last row inside the rectangle, hence <=.
            if (y >= exposed.top() && y <= exposed.bottom())
                painter.fillRect(QRect(50, y, width() - 50, 1), color);
        }
    }

private:
    std::vector<QWidget*> rows_;
};

WorkspaceHomeView::WorkspaceHomeView(Sources sources, Actions actions, QWidget* parent)
    : QWidget(parent), sources_(sources), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("workspaceHome"));
    setWindowTitle(QStringLiteral("Workspace"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("homeToolbar"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* spacer = new QWidget(toolbar_);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The expanding spacer pushes the action added after it to the far end of the tool bar.
    toolbar_->addWidget(spacer);
    auto* import = toolbar_->addAction(symbolIcon(QStringLiteral("square.and.arrow.down.on.square")),
                                       QStringLiteral("Import apps"));
    import->setObjectName(QStringLiteral("importApps"));
    import->setToolTip(QStringLiteral("Import from App Store Connect or add manually (Ctrl+N)"));
    connect(import, &QAction::triggered, this, [this] {
        if (actions_.onImport)
            actions_.onImport();
    });
    layout->addWidget(toolbar_);
    scroll_ = new QScrollArea(this);
    // The page is resized with the viewport, whose width in turn decides the number of card
    // columns.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll_, 1);

    // Needs scroll_, which takes the page, and must come before the first rebuild(), which fills
    // the slots, grid and columns without checking that they are there.
    makePage();

    connect(&sources_.apps, &AppsQuery::appsChanged, this, &WorkspaceHomeView::rebuild);
    connect(&sources_.index, &WorkspaceIndex::summariesChanged, this, &WorkspaceHomeView::rebuild);
    connect(&sources_.revenue, &WorkspaceRevenue::changed, this, &WorkspaceHomeView::rebuild);
    connect(&sources_.rates, &FXRatesModel::ratesChanged, this, &WorkspaceHomeView::rebuild);
    // The signal names the key that changed; other settings do not show on this page, so they cost
    // no rebuild.
    connect(&sources_.settings, &AppSettings::changed, this, [this](const QString& key) {
        if (key == QLatin1String(DisplayCurrency::storageKey))
            rebuild();
    });
    // The minute tick goes to showTimes() and not to rebuild(), since the passing of time alters
    // only the age texts.
    new MinuteRefresh(
        *this, [this] { showTimes(); }, sources_.scheduler);
    rebuild();
}

std::string WorkspaceHomeView::displayCurrency() const {
    const auto stored = sources_.settings.stringValue(QString::fromLatin1(DisplayCurrency::storageKey));
    // Held in a local so that the pointer passed to current() stays valid during the call; a null
    // pointer tells it that there are no rates.
    const auto rates = sources_.rates.rates();
    return DisplayCurrency::current(stored ? std::optional(stored->toStdString()) : std::nullopt,
                                    rates ? &*rates : nullptr, DisplayCurrency::localeCurrencyCode());
}

void WorkspaceHomeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The 44 is the page's left and right margin of 22 each. A viewport 908 wide leaves 864, and
    // (864 + 12) / 292 gives 3 columns; at 907 it gives 2. Comparing with columns_ keeps a drag of
    // the window edge from rebuilding the page at each step.
    if (gridColumns(scroll_->viewport()->width() - 44) != columns_)
        rebuild();
}

void WorkspaceHomeView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // These calls only ask for fresh data. What changes reaches the page through the signals
    // connected in the constructor.
    sources_.revenue.refreshIfStale(sources_.apps.apps());
    sources_.rates.refreshIfStale();
}

TimePoint WorkspaceHomeView::now() const {
    return sources_.clock ? sources_.clock->now() : std::chrono::system_clock::now();
}

// Used by both rebuild() and showTimes(), so the footnote written each minute comes from the same
// kinds of input as the full card, only with a later time.
home::ProceedsInputs WorkspaceHomeView::proceedsInputs(TimePoint now) const {
    home::ProceedsInputs inputs;
    inputs.summary = sources_.revenue.summary();
    inputs.fetchedAt = sources_.revenue.fetchedAt();
    inputs.status = sources_.revenue.status();
    inputs.incompleteNote = sources_.revenue.incompleteNote();
    inputs.unreadDays = sources_.revenue.unreadDays();
    inputs.rates = sources_.rates.rates();
    inputs.displayCurrency = displayCurrency();
    inputs.localeCurrency = DisplayCurrency::localeCurrencyCode();
    inputs.now = now;
    return inputs;
}

// Follows the raw label pointers in checked_, so those must belong to rows still shown; rebuild()
// clears the list before rows go and fills it again before it calls this. One time is read for the
// whole pass, so the texts agree with each other. proceeds_ is null while no proceeds card is
// shown.
void WorkspaceHomeView::showTimes() {
    const TimePoint at = now();
    const LocaleFormat format;
    for (const auto& checked : checked_)
        checked.label->setText(qs(home::checkedText(checked.lastUpdated, at, format)));
    if (proceeds_)
        proceeds_->showFootnote(home::proceedsCard(proceedsInputs(at)));
}

void WorkspaceHomeView::makePage() {
    page_ = new QWidget;
    page_->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(page_);
    stack->setContentsMargins(22, 22, 22, 22);
    stack->setSpacing(20);
    // A slot is a lasting holder with a fixed place in the page's column. Its content can be
    // replaced without working out where in the column it belongs; the order of the calls below is
    // the order on the page.
    const auto slot = [&] {
        auto* holder = new QWidget(page_);
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(holder);
        return holder;
    };
    headerSlot_ = slot();
    proceedsSlot_ = slot();
    cards_ = new QWidget(page_);
    grid_ = new QGridLayout(cards_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(12);
    stack->addWidget(cards_);
    for (Section* section : {&live_, &notPulled_}) {
        section->headerSlot = slot();
        // The panel gets no action of its own; the rows inside it open their apps.
        section->panel = new HomePanel({}, true, page_);
        auto* rows = new QVBoxLayout(section->panel);
        rows->setContentsMargins(0, 0, 0, 0);
        section->column = new RowColumn(section->panel);
        rows->addWidget(section->column);
        stack->addWidget(section->panel);
    }
    // Takes up the spare height, so a short page stays at the top and its parts are not stretched
    // apart.
    stack->addStretch(1);
    // The scroll area takes ownership of the page, which was made without a parent. The layout has
    // to be set before this call, or the page would not become visible.
    scroll_->setWidget(page_);
}

void WorkspaceHomeView::showInSlot(QWidget* slot, QWidget* content) {
    // New content is made with the slot as its parent, so it is already among the children and has
    // to be passed over here. Only direct children are listed, because deleting one takes its own
    // children with it.
    for (auto* shown : slot->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (shown != content)
            delete shown;
    if (content)
        slot->layout()->addWidget(content);
    // A hidden slot takes no room in the page's column, nor the 20 points of spacing next to it.
    slot->setVisible(content != nullptr);
}

// One full pass over the page, for any change of data. The two members cleared first point at
// widgets that showInSlot() and showRows() are about to delete; they are filled again on the way
// down, and the closing showTimes() relies on them.
void WorkspaceHomeView::rebuild() {
    proceeds_ = nullptr;
    checked_.clear();
    const auto& apps = sources_.apps.apps();
    const home::Buckets buckets = home::bucketsOf(apps, sources_.index);
    const LocaleFormat format;
    const auto now = this->now();
    const auto& summary = sources_.revenue.summary();
    const auto rates = sources_.rates.rates();
    const std::string currency = displayCurrency();

    auto* headerBox = new QWidget(headerSlot_);
    auto* header = new QHBoxLayout(headerBox);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(16);
    header->addWidget(textLabel(qs(home::appCountText(apps.size())), 22, QFont::Bold,
                                &DesignTokens::Palette::text, headerBox));
    header->addWidget(
        counter(StateTone::rejected, buckets.attention.size(), QStringLiteral("need attention"), headerBox));
    header->addWidget(
        counter(StateTone::waiting, buckets.inReview.size(), QStringLiteral("with Apple"), headerBox));
    header->addWidget(counter(StateTone::live, buckets.live.size(), QStringLiteral("live"), headerBox));
    // The three counters above show even at 0; this one appears only while some app is not pulled.
    if (!buckets.notPulled.empty())
        header->addWidget(
            counter(StateTone::neutral, buckets.notPulled.size(), QStringLiteral("not pulled"), headerBox));
    header->addStretch(1);
    header->addWidget(textLabel(QLocale().toString(QDate::currentDate(), QStringLiteral("dddd d MMMM")), 12,
                                QFont::Normal, &DesignTokens::Palette::textFaint, headerBox));
    showInSlot(headerSlot_, headerBox);

    const home::ProceedsCard card = home::proceedsCard(proceedsInputs(now));
    // When there is nothing to show, proceeds_ stays null and showInSlot() below hides the slot.
    // The currency callback only stores the choice: the settings' changed signal then brings about
    // the rebuild that shows it.
    if (card.shown != home::ProceedsCard::Shown::nothing) {
        proceeds_ = new ProceedsCardView(card,
                                         {[this] { sources_.revenue.reload(sources_.apps.apps()); },
                                          [this] {
                                              if (actions_.onOpenASCSettings)
                                                  actions_.onOpenASCSettings();
                                          },
                                          [this](const std::string& code) {
                                              sources_.settings.setValue(
                                                  QString::fromLatin1(DisplayCurrency::storageKey),
                                                  QString::fromStdString(code));
                                          }},
                                         proceedsSlot_);
    }
    showInSlot(proceedsSlot_, proceeds_);

    // Set before the grid is laid, as the places below are worked out from it; resizeEvent() later
    // compares against it.
    columns_ = gridColumns(scroll_->viewport()->width() - 44);
    // From here `kept` holds the widgets of the last pass and kept_ starts empty. keep() moves
    // over what is shown again, so whatever remains in `kept` is out of use.
    QHash<QString, KeptWidget> kept = std::exchange(kept_, {});
    kept_.reserve(kept.size());
    std::vector<ManagedApp> active = buckets.attention;
    active.insert(active.end(), buckets.inReview.begin(), buckets.inReview.end());
    while (QLayoutItem* item = grid_->takeAt(0))
        delete item;  // the cards stay; only their places are laid anew
    for (std::size_t i = 0; i < active.size(); ++i) {
        const ManagedApp& app = active[i];
        const auto headline = sources_.index.summary(app).headline;
        const auto figures = home::weekFigures(app.id, summary, rates, currency, format);
        // The signature must cover whatever makeCard() shows or decides by; something added there
        // but not here would go stale on kept cards. The raw state is included because it helps to
        // pick the button's style. The separator keeps neighbouring fields apart, so "ab", "c" and
        // "a", "bc" do not give the same text.
        const QString signature = QStringList{qs(app.displayName),
                                              qs(app.iconURL),
                                              qs(home::cardSubtitle(headline)),
                                              qs(home::stateLabel(headline)),
                                              qs(home::stateExplanation(headline)),
                                              qs(home::nextActionTitle(headline)),
                                              QString::number(static_cast<int>(toneOf(headline))),
                                              headline ? qs(headline->appStoreState) : QString(),
                                              qs(figures.value_or(""))}
                                      .join(QChar(0x1f));
        QWidget* card = keep(kept, QStringLiteral("card:") + qs(app.id), signature,
                             [&] { return makeCard(app, headline, figures, cards_); });
        // Places run row by row: with 3 columns, index 4 goes to row 1, column 1. gridColumns()
        // returns at least 1, so the division holds.
        grid_->addWidget(card, static_cast<int>(i) / columns_, static_cast<int>(i) % columns_);
    }
    // A QGridLayout does not give up columns it once had. After going from 4 columns to 2, columns
    // 2 and 3 are still counted and need stretch 0, or they would keep taking a share of the
    // width.
    for (int c = 0; c < grid_->columnCount(); ++c)
        grid_->setColumnStretch(c, c < columns_ ? 1 : 0);
    cards_->setVisible(!active.empty());

    // Fills one list, or hides its header and panel when it is empty. Either way showRows() gets
    // the complete new list, and rows missing from it are removed there, not by the clean-up at
    // the end of the pass.
    auto section = [&](Section& shown, const QString& title, const std::vector<ManagedApp>& list) {
        if (list.empty()) {
            shown.column->showRows({});
            showInSlot(shown.headerSlot, nullptr);
            shown.panel->hide();
            return;
        }
        showInSlot(shown.headerSlot, sectionHeader(title, list.size(), shown.headerSlot));
        // A row is kept within its section: one that moves to the other is made there.
        const QString prefix = QStringLiteral("row:") + title + QLatin1Char(':');
        std::vector<QWidget*> rows;
        rows.reserve(list.size());
        for (const ManagedApp& app : list) {
            const auto appSummary = sources_.index.summary(app);
            const auto figures = home::weekFigures(app.id, summary, rates, currency, format);
            // Covers what makeRow() shows, except that the "checked …" text is represented by the
            // time behind it. The text changes with the clock and would cause rows to be remade
            // for nothing; showTimes() brings it up to date instead.
            const QString signature =
                QStringList{qs(app.displayName),
                            qs(app.iconURL),
                            qs(home::rowSubtitle(appSummary.headline, app.bundleId)),
                            qs(home::stateLabel(appSummary.headline)),
                            QString::number(static_cast<int>(toneOf(appSummary.headline))),
                            qs(figures.value_or("")),
                            appSummary.lastUpdated
                                ? QString::number(appSummary.lastUpdated->time_since_epoch().count())
                                : QString()}
                    .join(QChar(0x1f));
            QWidget* row = keep(kept, prefix + qs(app.id), signature,
                                [&] { return makeRow(app, appSummary, figures, now, format, shown.column); });
            // The label is found in a kept row too: the signature holds the time, or an empty text
            // for none, so a row made without the label is not reused once there is a time.
            if (appSummary.lastUpdated)
                checked_.push_back(
                    {row->findChild<QLabel*>(QStringLiteral("checkedText")), *appSummary.lastUpdated});
            rows.push_back(row);
        }
        shown.column->showRows(rows);  // the rows not kept go
        shown.panel->show();
    };
    section(live_, QStringLiteral("Live on the App Store"), buckets.live);
    section(notPulled_, QStringLiteral("Not pulled yet"), buckets.notPulled);
    // Cards have no column to remove them, so those not shown again are deleted here, including
    // the old card of an app whose signature changed. Rows are skipped, as showRows() has dealt
    // with them.
    for (auto left = kept.cbegin(); left != kept.cend(); ++left)
        if (left.key().startsWith(QStringLiteral("card:")))
            delete left.value().widget.data();
    showTimes();  // kept rows say "checked …" as of now
}

QWidget* WorkspaceHomeView::keep(QHash<QString, KeptWidget>& kept, const QString& key,
                                 const QString& signature, const std::function<QWidget*()>& make) {
    QWidget* widget = nullptr;
    // A widget is reused only if it still exists, which the QPointer tells, and shows the same
    // content. On a mismatch the old entry stays in `kept` for the caller to clear away. The
    // pointer is read before erase() destroys the entry.
    if (const auto found = kept.find(key);
        found != kept.end() && found.value().widget && found.value().signature == signature) {
        widget = found.value().widget;
        kept.erase(found);
    } else {
        widget = make();
    }
    kept_[key] = {widget, signature};
    return widget;
}

// If no app is stored under the id any more, the click does nothing.
void WorkspaceHomeView::open(const std::string& appID) {
    // The app as stored now: a kept row may have been made before a change it does not show.
    if (const auto app = sources_.apps.app(appID); app && actions_.onOpen)
        actions_.onOpen(*app);
}

QWidget* WorkspaceHomeView::makeCard(const ManagedApp& app, const home::Headline& headline,
                                     const std::optional<std::string>& figures, QWidget* parent) {
    // Copies the id, because `app` refers to a list that lives only as long as the rebuild. The
    // panel and the button share this action; inside it the member needs this->, as the local name
    // hides it.
    auto open = [this, id = app.id] { this->open(id); };
    auto* card = new HomePanel(open, true, parent);
    card->setObjectName(QStringLiteral("appCard"));
    auto* body = new QVBoxLayout(card);
    body->setContentsMargins(14, 14, 14, 14);
    body->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* icon = new AppIconView(qs(app.iconURL), 9, sources_.icons, card);
    icon->setFixedSize(34, 34);
    top->addWidget(icon);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(textLabel(qs(app.displayName), 14, QFont::Bold, &DesignTokens::Palette::text, card));
    names->addWidget(textLabel(qs(home::cardSubtitle(headline)), 11, QFont::Normal,
                               &DesignTokens::Palette::textFaint, card));
    top->addLayout(names);
    top->addStretch(1);
    top->addWidget(new StatePill(qs(home::stateLabel(headline)), toneOf(headline), card));
    body->addLayout(top);
    body->addWidget(new ProgressStrip(home::progressColors(headline), card));
    auto* explanation = textLabel(qs(home::stateExplanation(headline)), 12.5, QFont::Normal,
                                  &DesignTokens::Palette::textDim, card);
    explanation->setWordWrap(true);
    body->addWidget(explanation);
    auto* footer = new QHBoxLayout;
    auto* action = new QPushButton(qs(home::nextActionTitle(headline)), card);
    // PENDING_DEVELOPER_RELEASE is App Store Connect's state for an approved version that the
    // developer has yet to release, so it is tested by name beside the rejected tone. The headline
    // can be empty and is checked before it is read.
    const bool ship = toneOf(headline) == StateTone::rejected ||
                      (headline && headline->appStoreState == "PENDING_DEVELOPER_RELEASE");
    setButtonStyle(*action, ship ? ButtonStyleKind::ship : ButtonStyleKind::primaryGradient);
    setControlSize(*action, ControlSize::small);
    // With the card as context, the connection ends when the card is deleted.
    connect(action, &QPushButton::clicked, card, open);
    footer->setSpacing(8);
    footer->addWidget(action);
    footer->addStretch(1);
    if (figures)
        footer->addWidget(weekFiguresLabel(*figures, card));
    body->addLayout(footer);
    return card;
}

QWidget* WorkspaceHomeView::makeRow(const ManagedApp& app, const WorkspaceIndex::Summary& summary,
                                    const std::optional<std::string>& figures, TimePoint now,
                                    const LocaleFormat& format, QWidget* parent) {
    const auto& headline = summary.headline;
    auto* row = new HomePanel([this, id = app.id] { open(id); }, false, parent);
    row->setObjectName(QStringLiteral("appRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(14, 9, 14, 9);
    line->setSpacing(12);
    auto* icon = new AppIconView(qs(app.iconURL), 7, sources_.icons, row);
    icon->setFixedSize(26, 26);
    line->addWidget(icon);
    auto* name = textLabel(qs(app.displayName), 13, QFont::DemiBold, &DesignTokens::Palette::text, row);
    // One fixed width lines the subtitles up from row to row: 14 margin + 26 icon + 12 + 170 + 12
    // puts each at 234.
    name->setFixedWidth(170);
    line->addWidget(name);
    line->addWidget(textLabel(qs(home::rowSubtitle(headline, app.bundleId)), 12.5, QFont::Normal,
                              &DesignTokens::Palette::textDim, row));
    line->addStretch(1);
    if (figures)
        line->addWidget(weekFiguresLabel(*figures, row));
    // An app without a time gets no label, and rebuild() then adds no entry to checked_.
    if (summary.lastUpdated) {
        auto* checked = textLabel(qs(home::checkedText(*summary.lastUpdated, now, format)), 11.5,
                                  QFont::Normal, &DesignTokens::Palette::textFaint, row);
        // rebuild() looks the label up by this name, so the two must change together.
        checked->setObjectName(QStringLiteral("checkedText"));
        line->addWidget(checked);
    }
    line->addWidget(new StatePill(qs(home::stateLabel(headline)), toneOf(headline), row));
    return row;
}

}  // namespace vantrel::app
