/*
 * Keeps a list widget in step with the apps, their summaries and the navigator's selection. When
 * the apps or summaries change, `rebuild` describes the wanted rows as a key, a content signature
 * and a function that draws the row; `showRows` compares them with the rows present, and
 * `showSelection` then highlights the navigator's choice. A click travels the other way: `chosen`
 * reads the row's tag and sets the navigator's selection. The flag `updating_` separates the two
 * directions, so that changes the code makes to the list aren't taken for the user's. Removal,
 * from the keys or the context menu, meets in `requestRemoval`.
 */
#include "Vantrel/Shell/Views/AppSidebar.hpp"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include "Vantrel/Design/AppIconView.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/StatePill.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Release/Views/SidebarHintCard.hpp"
#include "Vantrel/Shell/SidebarModel.hpp"

namespace vantrel::app {

namespace {

constexpr int selectionRole = Qt::UserRole + 1;     // "home" or the app's id; none for headers
constexpr int rowKeyRole = Qt::UserRole + 2;        // what the row shows: kept while it is shown
constexpr int rowSignatureRole = Qt::UserRole + 3;  // its content: the row is drawn anew when it differs
const QString homeTag = QStringLiteral("home");

// The colour is painted into the picture, so an icon doesn't follow a change of scheme; it has to
// be made again with the new colour.
QIcon symbolIcon(std::string_view name, const QColor& color) {
    return QIcon(QPixmap::fromImage(renderSymbol(name, QSize(32, 32), color)));
}

// Plain text is set because QLabel otherwise guesses the format, and an app name or version with
// tags in it would be shown as rich text. The colour is fixed in the label's own palette and stays
// until that palette is replaced.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* result = new QLabel(text, parent);
    result->setTextFormat(Qt::PlainText);
    result->setFont(font);
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, color);
    result->setPalette(palette);
    return result;
}

// A name on one line, cut at its end when the row is too narrow.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A QLabel asks for at least the width of its whole text, which would keep the row's layout
    // from narrowing it. With 20 pixels as the minimum the label can shrink, and the painting cuts
    // the text.
    QSize minimumSizeHint() const override { return {20, QLabel::minimumSizeHint().height()}; }

protected:
    // The cut is worked out at each painting from the full text, so `text()` stays whole and a
    // wider sidebar shows more of the name again.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

// Marks the longest run of places, in order and rising, that can stay where they are (none for -1).
std::vector<bool> longestRisingRun(const std::vector<int>& places) {
    // Example: places {0, 2, -1, 1, 3}. Positions 0 and 1 give tails {0, 1}; position 2 is
    // skipped; position 3, with place 1, replaces position 1, giving {0, 3}; position 4 extends it
    // to {0, 3, 4}. Walking back from 4 over 3 to 0 marks positions 0, 3 and 4, and position 1 has
    // to move.
    std::vector<int> tails;  // for each run length, the position ending the run with the least place
    std::vector<int> before(places.size(), -1);
    for (int i = 0; i < static_cast<int>(places.size()); ++i) {
        if (places[static_cast<std::size_t>(i)] < 0)
            continue;
        // The places behind `tails` rise with the run length, which the binary search relies on.
        // It finds the first tail whose place isn't less than this one, so an equal place replaces
        // a tail and never lengthens a run.
        const auto slot = std::lower_bound(
            tails.begin(), tails.end(), places[static_cast<std::size_t>(i)],
            [&](int tail, int place) { return places[static_cast<std::size_t>(tail)] < place; });
        // Remembers the end of the run one shorter as it is now; a later replacement in `tails`
        // doesn't disturb a chain already recorded.
        if (slot != tails.begin())
            before[static_cast<std::size_t>(i)] = *(slot - 1);
        if (slot == tails.end())
            tails.push_back(i);
        else
            *slot = i;
    }
    std::vector<bool> kept(places.size(), false);
    // The last tail ends the longest run, and `before` leads back to its start, marked by -1. With
    // no tails the loop doesn't run and nothing is kept.
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = before[static_cast<std::size_t>(i)])
        kept[static_cast<std::size_t>(i)] = true;
    return kept;
}

}  // namespace

AppSidebar::AppSidebar(RootNavigator& navigator, AppsQuery& apps, WorkspaceIndex& index, Alerts& alerts,
                       AppIconSource& icons, QWidget* parent)
    : QWidget(parent), navigator_(navigator), apps_(apps), index_(index), alerts_(alerts), icons_(icons) {
    setObjectName(QStringLiteral("sidebar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("sidebarList"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(list_, 1);

    auto* hintRow = new QHBoxLayout;
    hintRow->setContentsMargins(10, 6, 10, 4);
    hintCard_ = new SidebarHintCard(this);
    hintCard_->hide();
    hintRow->addWidget(hintCard_);
    layout->addLayout(hintRow);

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("sidebarFooter"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 10, 16, 10);
    importButton_ = new QToolButton(footer);
    importButton_->setObjectName(QStringLiteral("importApps"));
    importButton_->setText(QStringLiteral("Import apps"));
    importButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    importButton_->setAutoRaise(true);
    importButton_->setFont(designFont(12, QFont::Medium));
    importButton_->setToolTip(SidebarModel::importTooltip());
    row->addWidget(importButton_);
    row->addStretch(1);
    // Made without a valid colour, since `rebuild` sets the palette for the scheme before the
    // constructor ends.
    count_ = label({}, designFont(11), QColor(), footer);
    count_->setObjectName(QStringLiteral("appCount"));
    row->addWidget(count_);
    layout->addWidget(footer);

    // The button triggers this action instead of calling the navigator, so a click and a use of
    // the action published by `focusedAction` take the same path.
    addApp_ = new QAction(QStringLiteral("Import apps"), this);
    connect(addApp_, &QAction::triggered, this, [this] { navigator_.setShowingAddApp(true); });
    connect(importButton_, &QToolButton::clicked, addApp_, &QAction::trigger);

    // The context limits the key to times when the focus is on the sidebar or one of its children;
    // a window-wide shortcut would also catch Delete typed in a text field elsewhere.
    auto* deleteKey =
        new QShortcut(QKeySequence::Delete, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(deleteKey, &QShortcut::activated, this, &AppSidebar::deleteCommand);
    // Backspace isn't part of the standard Delete sequence, so it needs a shortcut of its own.
    auto* backspace = new QShortcut(QKeySequence(Qt::Key_Backspace), this, nullptr, nullptr,
                                    Qt::WidgetWithChildrenShortcut);
    connect(backspace, &QShortcut::activated, this, &AppSidebar::deleteCommand);

    connect(list_, &QListWidget::itemSelectionChanged, this, &AppSidebar::chosen);
    connect(list_, &QListWidget::customContextMenuRequested, this, &AppSidebar::contextMenu);
    connect(&apps_, &AppsQuery::appsChanged, this, &AppSidebar::rebuild);
    connect(&index_, &WorkspaceIndex::summariesChanged, this, &AppSidebar::rebuild);
    connect(&navigator_, &RootNavigator::selectionChanged, this, &AppSidebar::showSelection);
    // The signals above tell of later changes, so the state at hand has to be drawn once here. The
    // widgets and the action must exist by now.
    rebuild();
}

// Without a hint the card is hidden but keeps its last content; a new hint is filled in before the
// card appears.
void AppSidebar::setHint(const std::optional<SidebarHint>& hint) {
    if (hint)
        hintCard_->setHint(*hint);
    hintCard_->setVisible(hint.has_value());
}

// Null for a key this view has no action for.
QAction* AppSidebar::focusedAction(const QString& key) {
    return key == QLatin1String(FocusedActionKeys::addAppAction) ? addApp_ : nullptr;
}

// A palette can change while the scheme stays the same; comparing with the scheme last drawn
// avoids a rebuild then. `rebuild` records the new scheme, so the same change isn't handled twice.
void AppSidebar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && colorScheme(*this) != shownScheme_)
        rebuild();
}

void AppSidebar::rebuild() {
    // Taking out the current row can make Qt select a neighbour, and the selection signal would
    // reach `chosen`, which would send the navigator to an app the user didn't pick.
    updating_ = true;
    // The signatures hold no colours, so after a change of scheme alone `showRows` would find the
    // rows unchanged and leave them in the old colours. Emptying the list forces them to be made
    // again.
    if (colorScheme(*this) != shownScheme_) {
        list_->clear();  // every row's colours change
        shownScheme_ = colorScheme(*this);
    }
    const auto& colors = paletteFor(*this);
    importButton_->setIcon(symbolIcon("plus", colors.textDim.qcolor()));
    const QColor text = colors.text.qcolor();
    const QColor dim = colors.textDim.qcolor();
    const QColor faint = colors.textFaint.qcolor();
    // The count stands outside the list, so clearing the rows doesn't recolour it.
    QPalette footerPalette = count_->palette();
    footerPalette.setColor(QPalette::WindowText, faint);
    count_->setPalette(footerPalette);

    std::vector<SidebarRow> rows;
    // The signature is empty because the content is fixed: the row is drawn when it is made, and
    // again only after the list was cleared.
    rows.push_back({homeTag, {}, [text](QListWidgetItem& item) {
                        item.setIcon(symbolIcon("square.grid.2x2", text));
                        item.setText(QStringLiteral("Workspace"));
                        item.setFont(designFont(13, QFont::DemiBold));
                        item.setData(selectionRole, homeTag);
                        item.setSizeHint(QSize(0, 30));
                    }});
    const auto& apps = apps_.apps();
    if (apps.empty()) {
        rows.push_back({QStringLiteral("empty"), {}, [dim](QListWidgetItem& item) {
                            // Without flags the row can't be selected or focused. It also gets no
                            // `selectionRole`, so it carries an empty tag.
                            item.setFlags(Qt::NoItemFlags);
                            auto* empty =
                                label(QStringLiteral("No apps yet"), designFont(calloutPoints), dim, nullptr);
                            empty->setContentsMargins(10, 10, 10, 4);
                            item.setSizeHint(QSize(0, empty->sizeHint().height()));
                            item.listWidget()->setItemWidget(&item, empty);
                        }});
    }
    for (const auto& group : SidebarModel::groups(apps, index_)) {
        const QString title = SidebarModel::sectionTitle(group.bucket);
        const std::size_t count = group.apps.size();
        // The prefix sets a header's key apart from the app ids that serve as keys below. The
        // title is part of the key, so the count alone has to be the signature.
        rows.push_back({QStringLiteral("header:") + title, QString::number(count),
                        [title, count, dim, faint](QListWidgetItem& item) {
                            item.setFlags(Qt::NoItemFlags);
                            auto* header = new QWidget;
                            auto* row = new QHBoxLayout(header);
                            row->setContentsMargins(10, 10, 10, 2);
                            row->addWidget(label(title, designFont(11, QFont::DemiBold), dim, header));
                            row->addStretch(1);
                            row->addWidget(label(QString::number(count),
                                                 designFont(10, QFont::Normal, FontDesign::monospaced), faint,
                                                 header));
                            // Only the height: a width would set the list's, and rows wider than the
                            // sidebar are cut.
                            item.setSizeHint(QSize(0, header->sizeHint().height()));
                            item.listWidget()->setItemWidget(&item, header);
                        }});
        for (const auto& app : group.apps)
            rows.push_back(appRow(app, text, dim));
    }
    showRows(rows);
    count_->setText(SidebarModel::appCountText(apps.size()));
    // Cleared before the call below, which sets and clears the flag itself. That call is needed
    // because rows made anew have lost their highlight.
    updating_ = false;
    showSelection();
}

// Gathers what the row shows before the function that draws it is built, so that the signature and
// the drawing use the same values. An app without a tone state gets the neutral dot.
AppSidebar::SidebarRow AppSidebar::appRow(const ManagedApp& app, const QColor& text, const QColor& dim) {
    const auto summary = index_.summary(app);
    const QString tooltip = SidebarModel::rowTooltip(app, summary);
    const auto state = SidebarModel::toneState(summary);
    const StateTone tone = state ? stateTone(*state) : StateTone::neutral;
    const auto version = SidebarModel::versionText(summary);
    const QString id = QString::fromStdString(app.id);
    const QString name = QString::fromStdString(app.displayName);
    const QString iconURL = QString::fromStdString(app.iconURL);
    // Whatever the drawing function shows must be in here, or a change to it would leave the old
    // row standing. The separator keeps neighbouring fields apart: without it, name "AB" with
    // address "C" and name "A" with address "BC" would give the same signature.
    const QString signature = QStringList{name, iconURL, tooltip, QString::number(static_cast<int>(tone)),
                                          version.value_or(QString())}
                                  .join(QChar(0x1f));
    // The values are captured as copies, so the function doesn't depend on `app` or the colour
    // arguments, which are references.
    return {id, signature,
            [this, id, name, iconURL, tooltip, tone, version, text, dim](QListWidgetItem& item) {
                item.setData(selectionRole, id);
                item.setToolTip(tooltip);
                auto* rowWidget = new QWidget;
                rowWidget->setObjectName(QStringLiteral("appRow"));
                // The widget lies over the item and receives the pointer, so it carries the
                // tooltip as well.
                rowWidget->setToolTip(tooltip);
                auto* row = new QHBoxLayout(rowWidget);
                row->setContentsMargins(10, 1, 10, 1);
                row->setSpacing(9);
                auto* icon = new AppIconView(iconURL, 6, icons_, rowWidget);
                icon->setFixedSize(22, 22);
                row->addWidget(icon);
                auto* nameLabel = new ElidedLabel(name, rowWidget);
                nameLabel->setFont(designFont(13, QFont::Medium));
                QPalette namePalette = nameLabel->palette();
                namePalette.setColor(QPalette::WindowText, text);
                nameLabel->setPalette(namePalette);
                // The stretch gives the name all the spare width and, with its small minimum,
                // makes it the part that yields in a narrow sidebar, ahead of the dot and version.
                row->addWidget(nameLabel, 1);
                row->addSpacing(6);
                auto* trailing = new QHBoxLayout;
                trailing->setSpacing(5);
                auto* dot = new StateDot(tone, 7, rowWidget);
                dot->setObjectName(QStringLiteral("stateDot"));
                trailing->addWidget(dot);
                if (version) {
                    // The system font's digits are of equal width already.
                    trailing->addWidget(label(*version, designFont(11), dim, rowWidget));
                }
                row->addLayout(trailing);
                item.setSizeHint(QSize(0, 30));
                // The list takes ownership of the widget and deletes the one it replaces, so
                // drawing a row anew leaves no old widget behind.
                item.listWidget()->setItemWidget(&item, rowWidget);
            }};
}

// Example: A, B, C are shown and C, A, B wanted. Their places are {1, 2, 0}; the longest rising
// run is A, B, so C alone is deleted and then made again at the top, while A and B keep their
// items and widgets.
void AppSidebar::showRows(const std::vector<SidebarRow>& rows) {
    const auto keyOf = [](const QListWidgetItem* item) { return item->data(rowKeyRole).toString(); };
    // Keys are expected to be unique within `rows`; for a repeated key the hash would hold the
    // last place.
    QHash<QString, int> wanted;  // key: its place among the rows to show
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        wanted.insert(rows[i].key, i);
    // The rows shown that keep their order are kept; the others go and are made at their new place.
    std::vector<int> places;
    for (int at = 0; at < list_->count(); ++at)
        places.push_back(wanted.value(keyOf(list_->item(at)), -1));
    const std::vector<bool> keptRows = longestRisingRun(places);
    // Goes from the end so that a removal doesn't shift the positions still to be checked against
    // `keptRows`. `takeItem` gives up ownership, hence the delete.
    for (int at = list_->count() - 1; at >= 0; --at)
        if (!keptRows[static_cast<std::size_t>(at)])
            delete list_->takeItem(at);
    // The rows left are wanted ones in the right order. Going down from the top, a position
    // therefore either holds its row already or is where the missing one is inserted, and no stray
    // row remains at the end.
    for (int at = 0; at < static_cast<int>(rows.size()); ++at) {
        const SidebarRow& row = rows[static_cast<std::size_t>(at)];
        QListWidgetItem* item = at < list_->count() ? list_->item(at) : nullptr;
        if (item && keyOf(item) == row.key) {
            if (item->data(rowSignatureRole).toString() != row.signature)
                row.fill(*item);  // drawn anew where it stands
        } else {
            item = new QListWidgetItem;
            item->setData(rowKeyRole, row.key);
            // Inserted before it is filled, because the drawing functions reach the list through
            // `item.listWidget()`, which is null for an item outside a list.
            list_->insertItem(at, item);
            row.fill(*item);
        }
        item->setData(rowSignatureRole, row.signature);
    }
}

// Goes from the navigator to the list and never back: the flag silences `chosen` while the
// highlight changes. A selection that has no row leaves nothing highlighted and the navigator as
// it was.
void AppSidebar::showSelection() {
    const auto& selection = navigator_.selection();
    const QString tag = !selection ? QString()
                        : selection->kind == SidebarSelection::Kind::home
                            ? homeTag
                            : QString::fromStdString(selection->appID);
    updating_ = true;
    list_->clearSelection();
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        // Headers have no tag and read as an empty string, so an empty `tag` must be ruled out or
        // it would match them.
        if (!tag.isEmpty() && item->data(selectionRole).toString() == tag) {
            item->setSelected(true);
            // Makes the row the starting point for the arrow keys; NoUpdate leaves the selection
            // just set untouched.
            list_->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        }
    }
    updating_ = false;
}

void AppSidebar::chosen() {
    if (updating_)
        return;
    const auto items = list_->selectedItems();
    // A selection that became empty is ignored, so the navigator keeps the screen it shows.
    if (items.isEmpty())
        return;
    const QString tag = items.front()->data(selectionRole).toString();
    if (tag == homeTag)
        navigator_.setSelection(SidebarSelection::home());
    else if (!tag.isEmpty())
        navigator_.setSelection(SidebarSelection::app(tag.toStdString()));
}

// Waits for the answer; any answer but "Remove" leaves the app in place. The message is given the
// user's documents folder.
void AppSidebar::requestRemoval(const ManagedApp& app) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (alerts_.confirm(SidebarModel::removalTitle(app), SidebarModel::removalMessage(documents),
                        QStringLiteral("Remove"), Alerts::Role::destructive))
        navigator_.removeApp(app);
}

// Goes by the navigator's selection, not by the highlighted row, and does nothing when that gives
// no app to delete.
void AppSidebar::deleteCommand() {
    if (const auto app = SidebarModel::deletionTarget(navigator_.selection(), apps_.apps()))
        requestRemoval(*app);
}

// Acts on the row under the pointer, which needn't be the selected one. Headers, the "Workspace"
// row and an id the query doesn't know get no menu.
void AppSidebar::contextMenu(const QPoint& position) {
    QListWidgetItem* item = list_->itemAt(position);
    if (!item)
        return;
    const QString tag = item->data(selectionRole).toString();
    const auto app = tag.isEmpty() || tag == homeTag ? std::nullopt : apps_.app(tag.toStdString());
    if (!app)
        return;
    QMenu menu(this);
    QAction* remove =
        menu.addAction(symbolIcon("trash", paletteFor(*this).danger.qcolor()), QStringLiteral("Remove App…"));
    // The position is relative to the list's viewport, so it is mapped from there. `exec` returns
    // null when the menu is dismissed, which doesn't equal `remove`.
    if (menu.exec(list_->viewport()->mapToGlobal(position)) == remove)
        requestRemoval(*app);
}

}  // namespace vantrel::app
