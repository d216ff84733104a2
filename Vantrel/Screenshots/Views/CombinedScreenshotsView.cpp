/*
 * Shows the screenshot sets as one card per locale, holding one scrolling row per display type,
 * under a header with the summary and the Push button. ScreenshotEditState holds the arrangement;
 * its `changed` signal leads to rebuild(), which lays the rows out again from the state's groups
 * and reuses the existing ScreenshotCard widgets. News from the controller either reloads the
 * state, when the catalog differs from the last one seen, or just refreshes the header. A push
 * goes the other way: the state turns the arrangement into edits, the controller sends them, and a
 * returned summary reloads the state.
 */
#include "Vantrel/Screenshots/Views/CombinedScreenshotsView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Core/Metadata/AppleLocales.hpp"
#include "Core/Screenshots/ScreenshotDisplayType.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Design/SymbolButton.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Screenshots/ScreenshotsTexts.hpp"
#include "Vantrel/Screenshots/Views/ScreenshotCard.hpp"
#include "Vantrel/Screenshots/Views/ScreenshotLightbox.hpp"
#include "Vantrel/Screenshots/Views/ScreenshotThumbnails.hpp"

namespace vantrel::app {

namespace {

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// The dashed tile after a row's cards that imports files into the set.
class AddScreenshotTile final : public QAbstractButton {
public:
    AddScreenshotTile(QSize size, QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("addScreenshot"));
        setFixedSize(size);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Looked up at each paint instead of being stored, so a repaint uses the palette then in
        // effect for this widget.
        const auto& palette = paletteFor(*this);
        // Half of the 1.5 pen width on each side, so that the outline lies inside the widget and
        // is not clipped at its edge.
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.setBrush(palette.ship.withOpacity(0.06).qcolor());
        QPen dash(palette.ship.withOpacity(0.55).qcolor(), 1.5);
        // Qt counts dashes in pen widths: at 1.5 this draws about 6 pixels and leaves about 4
        // free.
        dash.setDashPattern({4, 2.67});
        painter.setPen(dash);
        painter.drawRoundedRect(box, 10, 10);
        const int symbol = 28;
        // Places symbol and both captions as one block around the middle. In a tile 280 high the
        // top is 106, the symbol ends at 134, the captions span 142 to 158 and 162 to 176, so the
        // block's centre is at 141.
        const int top = height() / 2 - 34;
        paintSymbol(painter, QRectF((width() - symbol) / 2.0, top, symbol, symbol),
                    "plus.rectangle.on.rectangle", palette.ship.qcolor());
        painter.setPen(palette.ship.qcolor());
        painter.setFont(designFont(11, QFont::Medium));
        painter.drawText(QRect(4, top + symbol + 8, width() - 8, 16), Qt::AlignCenter,
                         QStringLiteral("Add screenshot"));
        painter.setPen(palette.textDim.qcolor());
        painter.setFont(designFont(10, QFont::Normal, FontDesign::monospaced));
        painter.drawText(QRect(4, top + symbol + 28, width() - 8, 14), Qt::AlignCenter,
                         QStringLiteral("PNG / JPG"));
    }
};

// The style is attached as a dynamic property; with no `style` the property stays unset and the
// button keeps its default look.
QPushButton* makeButton(const QString& title, const QString& symbol, std::optional<ButtonStyleKind> style,
                        QWidget* parent) {
    auto* button = new QPushButton(symbolIcon(symbol), title, parent);
    if (style)
        button->setProperty(buttonStyleProperty, buttonStyleName(*style));
    return button;
}

}  // namespace

// `thumbnails_` takes its pool from `deps_`, so `deps_` has to be declared before it: members are
// initialised in declaration order, not in the order written here.
CombinedScreenshotsView::CombinedScreenshotsView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(dependencies)),
      thumbnails_(std::make_unique<ScreenshotThumbnails>(deps_.pool)) {
    setObjectName(QStringLiteral("screenshotsEditor"));
    state_ = new ScreenshotEditState(deps_.controller, this);
    // The starting point for controllerChanged(): without it the first news from the controller
    // would look like a new catalog and cause a reload.
    lastCatalog_ = deps_.controller.screenshotsCatalog();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(
        new SymbolView(QStringLiteral("tray.full.fill"), 18, &DesignTokens::Palette::ship, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(new TokenLabel(QStringLiteral("Screenshots editor"), designFont(15, QFont::DemiBold),
                                     &DesignTokens::Palette::text, this));
    summary_ = new TokenLabel(QString(), designFont(11), &DesignTokens::Palette::textDim, this);
    summary_->setObjectName(QStringLiteral("editorSummary"));
    summary_->setTextFormat(Qt::PlainText);
    titles->addWidget(summary_);
    header->addLayout(titles);
    header->addStretch(1);
    auto* refresh = new QPushButton(symbolIcon(QStringLiteral("arrow.clockwise")), QString(), this);
    refresh->setObjectName(QStringLiteral("editorRefresh"));
    refresh->setToolTip(QStringLiteral("Re-scan local files and refresh from ASC catalog"));
    connect(refresh, &QPushButton::clicked, state_, &ScreenshotEditState::reload);
    refresh_ = refresh;
    header->addWidget(refresh);
    push_ =
        makeButton(QStringLiteral("Push"), QStringLiteral("arrow.up.to.line"), ButtonStyleKind::ship, this);
    push_->setObjectName(QStringLiteral("editorPush"));
    connect(push_, &QPushButton::clicked, this, &CombinedScreenshotsView::pushChanges);
    header->addWidget(push_);
    root->addLayout(header);

    auto* separator = new RoundedPanel(&DesignTokens::Palette::border, 0.4, std::nullopt, 0, this);
    separator->setFixedHeight(1);
    root->addWidget(separator);

    notice_ = new TokenLabel(QString(), designFont(calloutPoints), &DesignTokens::Palette::danger, this);
    notice_->setObjectName(QStringLiteral("editorNotice"));
    // Notices carry file names and error texts, which QLabel could otherwise take for rich text
    // when they contain markup characters.
    notice_->setTextFormat(Qt::PlainText);
    notice_->setParagraph(true);
    notice_->hide();
    root->addWidget(notice_);

    content_ = new QVBoxLayout;
    content_->setSpacing(16);
    root->addLayout(content_);

    // The view is the context of these subscriptions as well as their target. They are made after
    // the header and `content_` exist, because the handlers write to both.
    connect(state_, &ScreenshotEditState::changed, this, &CombinedScreenshotsView::rebuild);
    deps_.controller.observeScreenshots(this, [this] { controllerChanged(); });
    connect(&deps_.changes, &StoreChanges::generatedScreenshotsChanged, this,
            &CombinedScreenshotsView::generatedScreenshotsChanged);
    // Comes last because it fills `content_` and, through refreshHeader(), writes to `summary_`
    // and `push_`.
    rebuild();
}

// Defined here, where ScreenshotThumbnails is a complete type, as its unique_ptr needs that to
// delete it.
CombinedScreenshotsView::~CombinedScreenshotsView() = default;

QLabel* CombinedScreenshotsView::summaryLabel() const {
    return summary_;
}

QAbstractButton* CombinedScreenshotsView::refreshButton() const {
    return refresh_;
}

ScreenshotLightbox* CombinedScreenshotsView::lightbox() const {
    return lightbox_;
}

QLabel* CombinedScreenshotsView::notice() const {
    return notice_;
}

void CombinedScreenshotsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Becoming visible does the same as the refresh button, so files that changed while the editor
    // was hidden are picked up.
    state_->reload();
}

void CombinedScreenshotsView::controllerChanged() {
    // The observer's callback does not say what changed, so the catalog is compared by value. A
    // mere status change, such as a transfer starting, then leaves the arrangement alone. The new
    // catalog is stored before the reload, so that a further call with the same catalog does not
    // reload again.
    if (deps_.controller.screenshotsCatalog() != lastCatalog_) {
        lastCatalog_ = deps_.controller.screenshotsCatalog();
        state_->reload();
        return;
    }
    refreshHeader();
}

void CombinedScreenshotsView::generatedScreenshotsChanged(const std::optional<std::string>& appID) {
    // Without an app id the news is for every app.
    if (appID && *appID != deps_.appID)
        return;
    // Unlike a new catalog, newly generated files do not replace what the user has arranged, hence
    // the variant that keeps it.
    state_->reloadKeepingArrangement();
}

// False without a selected context. makeSection() asks once per row and hands the answer to that
// row's cards through present().
bool CombinedScreenshotsView::canDeleteASC() const {
    const auto& context = deps_.controller.selectedContext();
    return context && context->isEditable();
}

// Touches texts, tool tips and the enabled state but no rows, which makes it cheap enough for each
// status change. The counts and the pending flag come from the state, and whether a push is
// possible comes from the controller.
void CombinedScreenshotsView::refreshHeader() {
    summary_->setText(
        ScreenshotsTexts::editorSummary(state_->totalSelectedCount(), state_->locales().size()));
    const bool pending = state_->hasPendingChanges();
    const bool canPush = deps_.controller.canPushScreenshots();
    push_->setText(ScreenshotsTexts::pushLabel(pending));
    // Needs both: a possible push with nothing pending stays disabled, and the tool tip then tells
    // the user to make a change first.
    push_->setEnabled(canPush && pending);
    push_->setToolTip(
        ScreenshotsTexts::pushToolTip(canPush, pending, deps_.controller.screenshotsPushDisabledReason()));
    // The button exists only as long as the empty panel does; rebuild() sets the pointer back to
    // null when it deletes that panel.
    if (emptyPull_)
        emptyPull_->setToolTip(deps_.controller.canPull()
                                   ? QStringLiteral("Download existing screenshots from App Store Connect")
                                   : QStringLiteral("Set ASC API credentials in Settings to enable Pull"));
}

void CombinedScreenshotsView::rebuild() {
    // Cards outlive the rebuild, kept by set and candidate; rows and locale cards are made anew.
    std::map<std::pair<GroupKey, std::string>, ScreenshotCard*> kept;
    // Cards sit inside the rows of the locale cards deleted next, and Qt deletes children with
    // their parent. Moving them up to the view first is what keeps them alive. Each stays hidden
    // until makeSection() puts it in a new row.
    for (auto& [id, card] : cards_) {
        card->setParent(this);
        card->hide();
    }
    for (QWidget* card : localeCards_)
        delete card;
    localeCards_.clear();
    // These maps point at labels, dots and tiles that went with the locale cards, so they are
    // emptied before makeSection() fills them again.
    counts_.clear();
    dots_.clear();
    tiles_.clear();
    if (empty_) {
        // The panel's two buttons are its children and are gone with it, so their pointers are
        // reset together with it.
        delete empty_;
        empty_ = nullptr;
        emptyPull_ = nullptr;
        openGenerator_ = nullptr;
    }
    if (state_->groups().empty()) {
        empty_ = makeEmptyState();
        content_->addWidget(empty_);
    }
    for (const auto& locale : state_->locales()) {
        QWidget* card = makeLocaleCard(locale);
        localeCards_.push_back(card);
        content_->addWidget(card);
    }
    // Sorts the cards after the rows are built. If a set showed A, B and C and B was removed, A
    // and C already sit in the new row and are kept, while B is still hidden under the view and is
    // dropped. It goes through deleteLater() because a rebuild can run inside that card's own
    // deleteRequested signal, where deleting the sender at once would be unsound.
    for (auto& [id, card] : cards_) {
        const auto* group = state_->group(id.first);
        if (group && group->find(id.second))
            kept.emplace(id, card);
        else
            card->deleteLater();
    }
    // makeSection added the cards it needed to cards_; keep only those still shown.
    cards_ = std::move(kept);
    refreshHeader();
}

QWidget* CombinedScreenshotsView::makeLocaleCard(const std::string& locale) {
    auto* card = new RoundedPanel(&DesignTokens::Palette::chip, 0.4,
                                  RoundedPanel::Outline{&DesignTokens::Palette::border}, 12, this);
    card->setObjectName(QStringLiteral("localeCard-") + qt(locale));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new TokenLabel(qt(locale), designFont(15, QFont::Bold, FontDesign::monospaced),
                                  &DesignTokens::Palette::text, card));
    // A locale without a known name shows its code in both places, so the second label is not left
    // blank.
    const std::string name = AppleLocales::displayName(locale);
    row->addWidget(new TokenLabel(qt(name.empty() ? locale : name), designFont(calloutPoints),
                                  &DesignTokens::Palette::textDim, card));
    row->addStretch(1);
    layout->addLayout(row);
    // The rows follow the order in which the state lists the display types; one without a group
    // gets no row.
    for (const auto& displayType : state_->displayTypes(locale))
        if (const auto* group = state_->group({locale, displayType}))
            layout->addWidget(makeSection(*group, card));
    return card;
}

// Builds one set: a header with symbol, name, count and pending dot, then the scrolling row of
// cards and the import tile. It registers the count, dot and tile under the group's key and adds
// missing cards to `cards_`, so rebuild() has to have cleared the old entries first.
QWidget* CombinedScreenshotsView::makeSection(const ScreenshotGroupState& group, QWidget* parent) {
    auto* section = new QWidget(parent);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SymbolView(ScreenshotsTexts::deviceSymbol(group.key.displayType), 14,
                                     &DesignTokens::Palette::ship, section));
    header->addWidget(new TokenLabel(qt(ScreenshotDisplayType::displayName(group.key.displayType)),
                                     designFont(calloutPoints, QFont::Bold), &DesignTokens::Palette::text,
                                     section));
    header->addStretch(1);
    // At the limit the count turns to the warning colour, a sign that the set takes no more.
    const bool full = group.selectedIds.size() == ScreenshotGroupState::limit;
    auto* count =
        new TokenLabel(ScreenshotsTexts::selectionCount(group.selectedIds.size()),
                       designFont(11, QFont::Normal, FontDesign::monospaced),
                       full ? &DesignTokens::Palette::warning : &DesignTokens::Palette::textDim, section);
    count->setObjectName(QStringLiteral("selectionCount"));
    header->addWidget(count);
    counts_[group.key] = count;
    if (group.hasPendingChanges()) {
        // A filled dot: the symbol set draws ".fill" names as outlines, a ring at this size.
        auto* dot = new RoundedPanel(&DesignTokens::Palette::ship, 1, std::nullopt, 3, section);
        dot->setFixedSize(6, 6);
        dot->setObjectName(QStringLiteral("pendingDot"));
        dot->setToolTip(QStringLiteral("Pending changes"));
        header->addWidget(dot);
        dots_[group.key] = dot;
    }
    layout->addLayout(header);

    auto* scroll = new QScrollArea(section);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row keeps its own width and scrolls sideways; a resizable widget would be fitted to the
    // viewport instead.
    scroll->setWidgetResizable(false);
    scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent because setWidget() below hands its ownership to the scroll area.
    auto* row = new QWidget;
    row->setAutoFillBackground(false);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 4, 0, 4);
    rowLayout->setSpacing(10);
    rowLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const bool deletable = canDeleteASC();
    for (const auto& candidate : group.candidates) {
        // For an unknown key the lookup inserts a null pointer, which marks the card as still to
        // be made. `card` refers to the map's slot, so the assignment stores the new widget there,
        // while the lambdas copy the pointer itself and do not depend on the slot.
        auto& card = cards_[{group.key, candidate.id}];
        if (!card) {
            card = new ScreenshotCard(*state_, *thumbnails_, this);
            connect(card, &ScreenshotCard::deleteRequested, this,
                    [this, card] { requestDelete(card->key(), card->candidate()); });
            connect(card, &ScreenshotCard::lightboxRequested, this,
                    [this, card] { openLightbox(card->candidate()); });
        }
        // Runs for new and reused cards alike: a reused one still shows its earlier group and
        // candidate until it is told the present ones. The show() after it undoes the hide() from
        // rebuild().
        card->present(group, candidate, deletable);
        rowLayout->addWidget(card, 0, Qt::AlignTop);
        card->show();
    }
    const QSize size = ScreenshotsTexts::cardSize(group.key.displayType);
    auto* tile = new AddScreenshotTile(size, row);
    tile->setToolTip(QStringLiteral("Add manual screenshots to ") + qt(group.key.locale) +
                     QStringLiteral(" · ") + qt(ScreenshotDisplayType::displayName(group.key.displayType)));
    // The key is copied into the lambda, since `group` belongs to the state and may be replaced
    // before the click.
    connect(tile, &QAbstractButton::clicked, this, [this, key = group.key] { importInto(key); });
    rowLayout->addWidget(tile, 0, Qt::AlignTop);
    tiles_[group.key] = tile;
    // With a row that is not resizable the scroll area does not size it, so it takes its size
    // here, once the cards and the tile are in.
    row->adjustSize();
    scroll->setWidget(row);
    row->setAutoFillBackground(false);  // setWidget turns it on; the locale card shows through
    // Room for the picture, the caption and the scroll bar; the 8 matches the row's margins of 4
    // above and below. The bar's height is reserved even when none shows, so that a bar appearing
    // does not cover the captions. An iPhone 6.7 row comes to 294 plus the caption and the bar.
    scroll->setFixedHeight(size.height() + 6 + ScreenshotCard::captionHeight + 8 +
                           scroll->horizontalScrollBar()->sizeHint().height());
    layout->addWidget(scroll);
    return section;
}

// Leaves its two buttons in `emptyPull_` and `openGenerator_`. The tool tip of the pull button is
// not set here but by the refreshHeader() that ends rebuild().
QWidget* CombinedScreenshotsView::makeEmptyState() {
    auto* panel = new RoundedPanel(&DesignTokens::Palette::chip, 0.4,
                                   RoundedPanel::Outline{&DesignTokens::Palette::border, 0.5}, 14, this);
    panel->setObjectName(QStringLiteral("editorEmptyState"));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(24);
    auto* picture = new RoundedPanel(&DesignTokens::Palette::ship, 0.1, std::nullopt, 14, panel);
    picture->setFixedSize(64, 64);
    auto* pictureLayout = new QVBoxLayout(picture);
    pictureLayout->addWidget(
        new SymbolView(QStringLiteral("photo.stack"), 28, &DesignTokens::Palette::ship, picture), 0,
        Qt::AlignCenter);
    layout->addWidget(picture, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(new TokenLabel(QStringLiteral("Nothing to edit yet"), designFont(15, QFont::DemiBold),
                                     &DesignTokens::Palette::text, panel));
    auto* text =
        new TokenLabel(QStringLiteral("Pull what's currently on App Store Connect, or design fresh "
                                      "screenshots locally — both end up in this editor for you to mix, "
                                      "reorder and push."),
                       designFont(calloutPoints), &DesignTokens::Palette::textDim, panel);
    text->setParagraph(true);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(8);
    emptyPull_ = makeButton(QStringLiteral("Pull from ASC"), QStringLiteral("arrow.down.to.line"),
                            ButtonStyleKind::ship, panel);
    emptyPull_->setObjectName(QStringLiteral("editorPull"));
    // Needs no completion: a pulled catalog arrives through the controller's observer like any
    // other change. A refused pull changes nothing, so the result is not looked at.
    connect(emptyPull_, &QPushButton::clicked, this, [this] { deps_.controller.pullScreenshots({}); });
    buttons->addWidget(emptyPull_);
    openGenerator_ =
        makeButton(QStringLiteral("Open Generator"), QStringLiteral("wand.and.stars"), std::nullopt, panel);
    openGenerator_->setObjectName(QStringLiteral("editorOpenGenerator"));
    openGenerator_->setToolTip(QStringLiteral("Design new screenshots from scratch in the local generator"));
    connect(openGenerator_, &QPushButton::clicked, this,
            [this] { Q_EMIT deps_.requests.generatorRequested(deps_.appID); });
    buttons->addWidget(openGenerator_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    layout->addLayout(column, 1);
    return panel;
}

// Walks the group's candidates rather than `cards_`, because the map is sorted by id while the row
// follows the candidates' order. A candidate that has no card yet is passed over.
std::vector<ScreenshotCard*> CombinedScreenshotsView::cards(const GroupKey& key) const {
    std::vector<ScreenshotCard*> shown;
    if (const auto* group = state_->group(key))
        for (const auto& candidate : group->candidates)
            if (const auto found = cards_.find({key, candidate.id}); found != cards_.end())
                shown.push_back(found->second);
    return shown;
}

// Null for a set that is not shown. Like the dot and the tile below, the label lives until the
// next rebuild(), so callers should ask again and not keep the pointer.
QLabel* CombinedScreenshotsView::selectionCount(const GroupKey& key) const {
    const auto found = counts_.find(key);
    return found == counts_.end() ? nullptr : found->second;
}

// Null also for a shown set without pending changes, as the dot is made only for those that have
// some.
QWidget* CombinedScreenshotsView::pendingDot(const GroupKey& key) const {
    const auto found = dots_.find(key);
    return found == dots_.end() ? nullptr : found->second;
}

QAbstractButton* CombinedScreenshotsView::addTile(const GroupKey& key) const {
    const auto found = tiles_.find(key);
    return found == tiles_.end() ? nullptr : found->second;
}

// An empty text hides the label, which is how a successful import clears an earlier message.
void CombinedScreenshotsView::showNotice(const QString& text) {
    notice_->setText(text);
    notice_->setVisible(!text.isEmpty());
}

void CombinedScreenshotsView::pushChanges() {
    auto edits = state_->makeEdits(ScreenshotPushMode::replaceSet);
    if (edits.empty())
        return;
    // The push can outlast this view, so the callback holds a guarded pointer and does nothing
    // once the view is gone.
    deps_.controller.pushScreenshots(edits,
                                     [self = QPointer(this)](std::optional<ScreenshotPushSummary> summary) {
                                         // No summary: nothing reached App Store Connect, so the arrangement
                                         // stays for a retry.
                                         if (self && summary)
                                             self->state_->reload();
                                     });
}

void CombinedScreenshotsView::requestDelete(const GroupKey& key, const ScreenshotCandidate& candidate) {
    // Kind and id are copied before the question, so nothing is read from `candidate` after the
    // dialog has been open.
    const bool isASC = candidate.isASC();
    const std::string id = candidate.id;
    if (!deps_.alerts.confirm(QStringLiteral("Delete this screenshot?"),
                              ScreenshotsTexts::deleteMessage(candidate.displayName, isASC),
                              ScreenshotsTexts::deleteAction(isASC), Alerts::Role::destructive))
        return;
    if (isASC) {
        // Changes just the arrangement; the screenshot leaves App Store Connect with the next
        // push.
        state_->stageASCDelete(key, id);
        return;
    }
    // A failure without a recorded error stays silent, since there would be no text to show.
    if (!state_->trashLocal(key, id) && state_->lastError())
        showNotice(qt(*state_->lastError()));
}

void CombinedScreenshotsView::importInto(const GroupKey& key) {
    // The file chooser is an optional dependency; without one the tile's click has no effect.
    if (!deps_.files)
        return;
    // The filter names both spellings of each ending, for dialogs that match case-sensitively.
    const QStringList chosen = deps_.files->chooseFiles(
        ScreenshotsTexts::importTitle(key.locale, key.displayType),
        QStringLiteral("Images (*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG)"), QStringLiteral("Add"));
    if (chosen.isEmpty())
        return;
    std::vector<std::filesystem::path> files;
    for (const QString& file : chosen)
        files.emplace_back(file.toStdString());
    // Two outcomes are kept apart: warnings name files that were left out, while an ImportError
    // means the import as a whole failed. Either replaces the notice and is logged too. Exceptions
    // of another type are not caught here.
    try {
        const auto warnings = state_->importFiles(files, key.locale, key.displayType);
        if (warnings.empty()) {
            showNotice({});
            return;
        }
        QStringList lines;
        for (const auto& warning : warnings)
            lines << qt(warning);
        showNotice(QStringLiteral("Some files were not added:\n") + lines.join(QLatin1Char('\n')));
        qWarning("Manual import warnings: %s", qPrintable(lines.join(QStringLiteral(", "))));
    } catch (const ScreenshotEditState::ImportError& error) {
        showNotice(QStringLiteral("Manual import failed: ") + QString::fromUtf8(error.what()));
        qWarning("Manual import failed: %s", error.what());
    }
}

std::optional<LightboxItem> CombinedScreenshotsView::makeLightboxItem(const ScreenshotCandidate& candidate) {
    if (const auto* local = candidate.local())
        return LightboxItem::forFile(qt(local->url.string()), qt(local->designName) + QStringLiteral(" · ") +
                                                                  qt(candidate.displayName));
    // Relies on a candidate being either local or from App Store Connect, so what is not local is
    // used as the latter without a check.
    const auto* asc = candidate.asc();
    if (!asc->thumbnailURL)
        return std::nullopt;
    return LightboxItem::forFile(qt(asc->thumbnailURL->string()), qt(candidate.displayName));
}

void CombinedScreenshotsView::openLightbox(const ScreenshotCandidate& candidate) {
    const auto item = makeLightboxItem(candidate);
    // One lightbox at a time: while `lightbox_` is set, further requests are ignored, as is a
    // candidate that has no picture to show.
    if (!item || lightbox_)
        return;
    // Given the top-level window and not this view, which is just one part of it.
    lightbox_ = ScreenshotLightbox::present(*item, deps_.remoteImages, deps_.pool, window());
}

}  // namespace vantrel::app
