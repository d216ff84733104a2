/*
 * Shows one app's screenshots page: a header with pull and generate buttons, catalog chips and a
 * status banner, above a stack that holds a loading page, an empty page or the editor. The
 * controller owns the state; the tab rereads it in refresh(), which updates the banner and buttons
 * and then calls refreshChips() and refreshContent(). Controller changes, generated files and
 * showing the tab all lead there. The tab itself keeps just the last folder it looked in and
 * whether that folder had local screenshots. Either a catalog or local screenshots are enough to
 * bring up the editor.
 */
#include "Vantrel/Screenshots/Views/ScreenshotsTab.hpp"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Vantrel/Coachmarks/Views/CoachmarkAnchors.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Foundation/MinuteRefresh.hpp"
#include "Vantrel/Metadata/StatusBannerContent.hpp"
#include "Vantrel/Metadata/Views/MetadataStatusBanner.hpp"
#include "Vantrel/Screenshots/ScreenshotEditState.hpp"
#include "Vantrel/Screenshots/ScreenshotsTexts.hpp"
#include "Vantrel/Screenshots/Views/CombinedScreenshotsView.hpp"

namespace vantrel::app {

namespace {

// A string_view need not end in a null character, so its length is passed along.
QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QWidget* makeChip(const QString& symbol, const QString& text, QWidget* parent) {
    auto* chip = new RoundedPanel(&DesignTokens::Palette::chip, 1,
                                  RoundedPanel::Outline{&DesignTokens::Palette::border, 0.5, 0.5}, 9, parent);
    chip->setObjectName(QStringLiteral("chip"));
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(7, 3, 7, 3);
    layout->setSpacing(4);
    layout->addWidget(new SymbolView(symbol, 10, &DesignTokens::Palette::textDim, chip));
    auto* label = new TokenLabel(text, designFont(11, QFont::Normal, FontDesign::monospaced),
                                 &DesignTokens::Palette::text, chip);
    // Chip texts can come from the catalog, such as the version string; plain text keeps
    // characters like "<" from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("chipText"));
    layout->addWidget(label);
    return chip;
}

QPushButton* makeButton(const QString& title, const QString& symbol, QWidget* parent) {
    return new QPushButton(symbolIcon(symbol), title, parent);
}

}  // namespace

// Builds all widgets first, then subscribes, and calls refresh() last, because refresh() uses the
// banner, both pull buttons, the chips, the note and the stack without null checks. A new widget
// that refresh() touches has to be created before the subscriptions.
ScreenshotsTab::ScreenshotsTab(Dependencies dependencies, QWidget* parent)
    : QWidget(parent), deps_(std::move(dependencies)) {
    setObjectName(QStringLiteral("screenshotsTab"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(20, 16, 20, 12);
    headerLayout->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new TokenLabel(QStringLiteral("Screenshots"), designFont(15, QFont::DemiBold),
                                     &DesignTokens::Palette::text, header));
    subtitle_ = new TokenLabel(QStringLiteral("Not pulled yet"), designFont(calloutPoints),
                               &DesignTokens::Palette::textDim, header);
    subtitle_->setObjectName(QStringLiteral("screenshotsSubtitle"));
    titles->addWidget(subtitle_);
    // This container stays for the life of the tab; refreshChips() replaces just what is in its
    // layout.
    chips_ = new QWidget(header);
    chips_->setObjectName(QStringLiteral("screenshotsChips"));
    auto* chipsLayout = new QHBoxLayout(chips_);
    chipsLayout->setContentsMargins(0, 0, 0, 0);
    chipsLayout->setSpacing(8);
    titles->addWidget(chips_);
    titleRow->addLayout(titles);
    titleRow->addStretch(1);
    pull_ = makeButton(QStringLiteral("Pull screenshots"), QStringLiteral("arrow.down.to.line"), header);
    pull_->setObjectName(QStringLiteral("screenshotsPull"));
    connect(pull_, &QPushButton::clicked, this, &ScreenshotsTab::pull);
    titleRow->addWidget(pull_);
    generate_ = makeButton(QStringLiteral("Generate"), QStringLiteral("wand.and.stars"), header);
    generate_->setObjectName(QStringLiteral("screenshotsGenerate"));
    generate_->setToolTip(QStringLiteral(
        "Open the template-based screenshot generator. Right-click for device-size override."));
    // With the default policy a right click reaches the button as a ContextMenu event, which the
    // filter installed below catches to open menu_.
    generate_->setContextMenuPolicy(Qt::DefaultContextMenu);
    generate_->installEventFilter(this);
    // A plain click passes no size, so openGenerator() derives one from the selected context; the
    // menu actions below pass theirs.
    connect(generate_, &QPushButton::clicked, this, [this] { openGenerator(); });
    menu_ = new QMenu(generate_);
    for (const CanvasKind kind : allCanvasKinds()) {
        QAction* action = menu_->addAction(symbolIcon(qt(systemImage(kind))), qt(displayName(kind)));
        connect(action, &QAction::triggered, this, [this, kind] { openGenerator(kind); });
    }
    titleRow->addWidget(generate_);
    coachmarkAnchor(generate_, CoachmarkStep::screenshotsGenerate);
    headerLayout->addLayout(titleRow);
    banner_ = new MetadataStatusBanner(header);
    banner_->setDismissible(true);
    // The status is cleared in the controller, not just hidden here, since the next refresh()
    // would read it again and bring the banner back.
    connect(banner_, &MetadataStatusBanner::dismissRequested, this,
            [this] { deps_.controller.clearScreenshotsStatus(); });
    headerLayout->addWidget(banner_);
    root->addWidget(header);

    auto* divider = new RoundedPanel(&DesignTokens::Palette::border, 1, std::nullopt, 0, this);
    divider->setFixedHeight(1);
    root->addWidget(divider);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("screenshotsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(20, 20, 20, 20);
    bodyLayout->setSpacing(16);
    pullFailedNote_ =
        new TokenLabel(QString(), designFont(calloutPoints), &DesignTokens::Palette::warning, body);
    pullFailedNote_->setObjectName(QStringLiteral("screenshotsPullFailedNote"));
    pullFailedNote_->setTextFormat(Qt::PlainText);
    pullFailedNote_->setParagraph(true);
    pullFailedNote_->hide();
    bodyLayout->addWidget(pullFailedNote_);
    content_ = new QStackedWidget(body);
    // These two pages are built once and stay in the stack; refreshContent() adds the editor's
    // card as a third page when there is something to edit.
    loading_ = makeLoadingView();
    empty_ = makeEmptyState();
    content_->addWidget(loading_);
    content_->addWidget(empty_);
    bodyLayout->addWidget(content_);
    bodyLayout->addStretch(1);
    scroll->setWidget(body);
    body->setAutoFillBackground(false);  // setWidget turns it on; the tab's card shows through
    root->addWidget(scroll, 1);

    deps_.controller.observeScreenshots(this, [this] { refresh(); });
    connect(&deps_.requests, &ScreenRequests::generatorRequested, this, [this](const std::string& appID) {
        // Every shown app has a tab; only the addressed one opens its generator.
        if (appID == deps_.appID)
            openGenerator();
    });
    connect(&deps_.changes, &StoreChanges::generatedScreenshotsChanged, this,
            &ScreenshotsTab::generatedScreenshotsChanged);
    // The last-pulled text depends on the current time, so it goes stale without any catalog
    // change. This updates that one label instead of rebuilding the chips.
    new MinuteRefresh(
        *chips_, [this] { showLastPulled(); }, deps_.scheduler);
    lookForLocalScreenshots();
    refresh();
}

// Stores the folder together with the answer, so refresh() can skip the look while the folder
// stays the same. Without a resolved folder the answer is false.
void ScreenshotsTab::lookForLocalScreenshots() {
    lookedIn_ = deps_.controller.resolvedFolderURL();
    hasLocalScreenshots_ = lookedIn_ && ScreenshotEditState::hasLocalScreenshots(*lookedIn_);
}

// Creates loadingMessage_ empty; refreshContent() fills it from the controller's status. The stack
// takes the view over from the tab when the constructor adds it.
QWidget* ScreenshotsTab::makeLoadingView() {
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("screenshotsLoading"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 40, 0, 40);
    layout->setSpacing(18);
    layout->addWidget(new Spinner(28, &DesignTokens::Palette::textDim, view), 0, Qt::AlignHCenter);
    auto* title = new TokenLabel(QStringLiteral("Fetching your screenshots…"),
                                 designFont(15, QFont::DemiBold), &DesignTokens::Palette::text, view);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    loadingMessage_ =
        new TokenLabel(QString(), designFont(calloutPoints), &DesignTokens::Palette::textDim, view);
    loadingMessage_->setTextFormat(Qt::PlainText);
    loadingMessage_->setParagraph(true);  // a long status message never widens the page
    loadingMessage_->setAlignment(Qt::AlignCenter);
    layout->addWidget(loadingMessage_, 0, Qt::AlignHCenter);
    auto* hint = new TokenLabel(
        QStringLiteral(
            "This downloads one PNG per locale × device size; it can take a minute on large catalogs."),
        designFont(11), &DesignTokens::Palette::textFaint, view);
    hint->setAlignment(Qt::AlignCenter);
    hint->setParagraph(true);
    layout->addWidget(hint);
    return view;
}

// Also creates emptyPull_, which refresh() enables and disables together with the header's pull
// button, so this has to run before the first refresh().
QWidget* ScreenshotsTab::makeEmptyState() {
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("screenshotsEmpty"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 24, 0, 24);
    layout->setSpacing(10);
    layout->addWidget(
        new SymbolView(QStringLiteral("photo.stack"), 40, &DesignTokens::Palette::textDim, view), 0,
        Qt::AlignHCenter);
    layout->addWidget(new TokenLabel(QStringLiteral("No screenshots here yet"),
                                     designFont(17, QFont::DemiBold), &DesignTokens::Palette::text, view),
                      0, Qt::AlignHCenter);
    auto* text = new TokenLabel(
        QStringLiteral("Pull what's on App Store Connect for this version, or design a fresh "
                       "set locally. Both land in the editor, where you mix, reorder and push."),
        designFont(calloutPoints), &DesignTokens::Palette::textDim, view);
    text->setObjectName(QStringLiteral("screenshotsEmptyText"));
    text->setParagraph(true);
    text->setAlignment(Qt::AlignCenter);
    text->setMaximumWidth(460);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // Equal stretches on both sides keep the two buttons centred.
    buttons->addStretch(1);
    emptyPull_ =
        makeButton(QStringLiteral("Pull from App Store Connect"), QStringLiteral("arrow.down.to.line"), view);
    emptyPull_->setObjectName(QStringLiteral("screenshotsEmptyPull"));
    emptyPull_->setProperty(buttonStyleProperty, buttonStyleName(ButtonStyleKind::ship));
    emptyPull_->setProperty(controlSizeProperty, controlSizeName(ControlSize::large));
    connect(emptyPull_, &QPushButton::clicked, this, &ScreenshotsTab::pull);
    buttons->addWidget(emptyPull_);
    design_ = makeButton(QStringLiteral("Design a new set"), QStringLiteral("wand.and.stars"), view);
    design_->setObjectName(QStringLiteral("screenshotsDesign"));
    design_->setProperty(controlSizeProperty, controlSizeName(ControlSize::large));
    connect(design_, &QPushButton::clicked, this, [this] { openGenerator(); });
    buttons->addWidget(design_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return view;
}

// Looks at the folder again because files may have changed there while the tab was hidden, with
// the folder itself unchanged. refresh() runs before the reload is requested, so the page first
// shows what is already known.
void ScreenshotsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    lookForLocalScreenshots();
    refresh();
    deps_.controller.reloadScreenshotsCatalog();
}

bool ScreenshotsTab::eventFilter(QObject* watched, QEvent* event) {
    // A right click or the menu key on Generate lists the device sizes.
    if (watched == generate_ && event->type() == QEvent::ContextMenu) {
        const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        // The menu key has no meaningful mouse position, so the menu then opens at the button's
        // lower left corner: for a button 28 high, at its local point (0, 28).
        const QPoint at = menuEvent->reason() == QContextMenuEvent::Mouse
                              ? menuEvent->globalPos()
                              : generate_->mapToGlobal(QPoint(0, generate_->height()));
        menu_->popup(at);
        // Handled here, so the event does not go on to the button.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// An explicit size wins; without one the size comes from the controller's selected context.
// Without a generator the call does nothing, and the buttons stay enabled all the same.
void ScreenshotsTab::openGenerator(std::optional<CanvasKind> size) {
    if (!deps_.generator)
        return;
    deps_.generator->open(
        deps_.appID, size.value_or(ScreenshotsTexts::derivedCanvasKind(deps_.controller.selectedContext())));
}

// Serves both pull buttons. There is no busy check here; refresh() keeps the buttons disabled
// while an operation runs.
void ScreenshotsTab::pull() {
    deps_.controller.pullScreenshots({});
}

void ScreenshotsTab::generatedScreenshotsChanged(const std::optional<std::string>& appID) {
    // New generated files of this app (without an app id, of every app) may be its first candidates.
    if (appID && *appID != deps_.appID)
        return;
    // Called directly because refresh() looks again only when the folder has changed, and new
    // files usually land in the same one.
    lookForLocalScreenshots();
    refresh();
}

// True when the pull failed and the editor is showing local screenshots alone. A true result
// guarantees that a pull error is present, which pullFailureNoted() and refreshContent() rely on
// when they dereference it.
bool ScreenshotsTab::pullFailedBesideLocal() const {
    return !deps_.controller.screenshotsCatalog() && hasLocalScreenshots_ &&
           deps_.controller.screenshotsPullError();
}

// The note beside the local screenshots says why the pull failed; the banner does not say it again.
bool ScreenshotsTab::pullFailureNoted(const OperationStatus& status) const {
    // The order matters: the first test guarantees the error that the last one dereferences.
    // Comparing the messages lets other failures through: with the pull error "Timed out", a
    // failed status "Timed out" is left to the note, while "Upload rejected" still gets the
    // banner.
    return pullFailedBesideLocal() && status.kind == OperationStatus::Kind::failed &&
           status.message == *deps_.controller.screenshotsPullError();
}

// Safe to repeat at any time, since it derives everything from the controller's present state. The
// folder check comes first because the banner and the content both depend on hasLocalScreenshots_.
void ScreenshotsTab::refresh() {
    if (deps_.controller.resolvedFolderURL() != lookedIn_)
        lookForLocalScreenshots();
    const OperationStatus& status = deps_.controller.screenshotsStatus();
    banner_->setContent(pullFailureNoted(status) ? std::nullopt : StatusBannerContent::from(status));
    // Pulling is also blocked when the controller reports that another operation is running, even
    // if the screenshots status is idle. Pushing can be disabled for other reasons, so the reason
    // is compared with the shared text; any other reason leaves the pull buttons enabled.
    const bool busy = status.isBusy() || (!deps_.controller.canPushScreenshots() &&
                                          deps_.controller.screenshotsPushDisabledReason() ==
                                              QString::fromLatin1(anotherOperationIsRunning));
    // While busy, both buttons explain why they are disabled. Otherwise the header button gets its
    // description and the empty page's button an empty tooltip, which removes the busy text.
    for (QPushButton* button : {pull_, emptyPull_}) {
        button->setEnabled(!busy);
        button->setToolTip(busy ? QString::fromLatin1(anotherOperationIsRunning)
                           : button == pull_
                               ? QStringLiteral("Fetch all screenshot sets currently on App Store "
                                                "Connect for this app's editable version")
                               : QString());
    }
    refreshChips();
    refreshContent();
}

// An injected clock takes precedence, so the chip's time can be controlled from outside; without
// one the system clock is used.
TimePoint ScreenshotsTab::now() const {
    return deps_.clock ? deps_.clock->now() : std::chrono::system_clock::now();
}

// Does nothing while there is no label, no catalog or no pull time, so the timer may call it in
// any state.
void ScreenshotsTab::showLastPulled() {
    const auto& catalog = deps_.controller.screenshotsCatalog();
    if (lastPulled_ && catalog && catalog->lastPulledAt)
        lastPulled_->setText(ScreenshotsTexts::lastPulledChip(*catalog->lastPulledAt, now()));
}

// Rebuilds the chips from scratch on each refresh, as the version, state and pull time may each be
// absent. The subtitle stands in for them while there is no catalog.
void ScreenshotsTab::refreshChips() {
    const auto& catalog = deps_.controller.screenshotsCatalog();
    subtitle_->setVisible(!catalog);
    chips_->setVisible(catalog.has_value());
    auto* layout = static_cast<QHBoxLayout*>(chips_->layout());
    // Cleared before the loop deletes the label it points to, so showLastPulled() cannot reach a
    // deleted widget.
    lastPulled_ = nullptr;
    // A layout item does not own its widget, so both are deleted. The closing stretch has no
    // widget, and deleting null does nothing. With version, state and pull time present, the loop
    // takes six items: four chips, the label and the stretch.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!catalog)
        return;
    if (catalog->versionString)
        layout->addWidget(
            makeChip(QStringLiteral("tag"), QStringLiteral("v") + qt(*catalog->versionString), chips_));
    if (catalog->versionState)
        layout->addWidget(makeChip(QStringLiteral("circle.dashed"),
                                   ScreenshotsTexts::stateChip(*catalog->versionState), chips_));
    layout->addWidget(makeChip(QStringLiteral("photo.stack"),
                               ScreenshotsTexts::screenshotChip(catalog->totalScreenshotCount()), chips_));
    layout->addWidget(
        makeChip(QStringLiteral("globe"), ScreenshotsTexts::localeChip(catalog->sets.size()), chips_));
    if (catalog->lastPulledAt) {
        lastPulled_ = new TokenLabel(ScreenshotsTexts::lastPulledChip(*catalog->lastPulledAt, now()),
                                     designFont(11), &DesignTokens::Palette::textFaint, chips_);
        lastPulled_->setObjectName(QStringLiteral("lastPulled"));
        layout->addWidget(lastPulled_);
    }
    // Takes up the spare width, so the chips stay together on the left.
    layout->addStretch(1);
}

// Creates or drops the editor, then picks the page. An existing editor is kept across refreshes,
// so a mere status change does not rebuild it and lose its arrangement.
void ScreenshotsTab::refreshContent() {
    const auto& catalog = deps_.controller.screenshotsCatalog();
    const bool editing = catalog || hasLocalScreenshots_;
    if (editing && !editor_) {
        auto* card = new RoundedPanel(&DesignTokens::Palette::chip, 0.4,
                                      RoundedPanel::Outline{&DesignTokens::Palette::border}, 12, content_);
        card->setObjectName(QStringLiteral("screenshotsEditorCard"));
        auto* layout = new QVBoxLayout(card);
        layout->setContentsMargins(16, 16, 16, 16);
        editor_ =
            new CombinedScreenshotsView({deps_.controller, deps_.alerts, deps_.files, deps_.remoteImages,
                                         deps_.changes, deps_.requests, deps_.appID, deps_.pool},
                                        card);
        layout->addWidget(editor_);
        editorCard_ = card;
        content_->addWidget(card);
    }
    if (!editing && editor_) {
        // A catalog that went away takes the editor and its unpushed arrangement with it.
        content_->removeWidget(editorCard_);
        // removeWidget() only takes the card out of the stack. Deleting it later lets any call
        // still running inside the editor return first, while clearing both pointers now lets the
        // next refresh build a new one.
        editorCard_->deleteLater();
        editorCard_ = nullptr;
        editor_ = nullptr;
    }
    const auto& pullError = deps_.controller.screenshotsPullError();
    // Guards the dereference below: the error is read only when this is true. In all other cases
    // the note is emptied and hidden.
    const bool failedBesideLocal = pullFailedBesideLocal();
    pullFailedNote_->setText(failedBesideLocal ? ScreenshotsTexts::catalogPullFailedNote(*pullError)
                                               : QString());
    pullFailedNote_->setVisible(failedBesideLocal);
    const OperationStatus& status = deps_.controller.screenshotsStatus();
    loadingMessage_->setText(QString::fromStdString(status.message));
    // The editor takes precedence over the loading page: a pull with local screenshots present
    // leaves the editor visible. With neither catalog nor local files, a pulling status shows the
    // loading page, and any other status, a failed one included, shows the empty page.
    if (editorCard_)
        content_->setCurrentWidget(editorCard_);
    else
        content_->setCurrentWidget(status.kind == OperationStatus::Kind::pulling ? loading_ : empty_);
}

}  // namespace vantrel::app
