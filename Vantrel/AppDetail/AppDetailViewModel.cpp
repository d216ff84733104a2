/*
 * Connects the app screen's header, toolbar, menus and sheets to the session of one app. Facts
 * come from the metadata and readiness controllers, whose change signals both run through
 * controllerChanged, which rebuilds the release pipeline before telling listeners. Commands either
 * call the metadata controller or emit a request signal, leaving it to the listeners to open
 * sheets. A request that leads from one sheet to another waits for a scheduled delay first. With
 * no metadata controller, queries give default or disabled answers and commands that need it do
 * nothing. Loading and the launch pull start with appeared(), not with construction.
 */
#include "Vantrel/AppDetail/AppDetailViewModel.hpp"

#include "Vantrel/AppDetail/AppDetailRules.hpp"
#include "Vantrel/Metadata/ContextPill.hpp"

namespace vantrel::app {

namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

std::optional<TabKind> tourTab(std::optional<CoachmarkStep> step) {
    // Steps that explain a tab name it by the tab's raw value; the rest leave the tab alone.
    if (!step)
        return std::nullopt;
    switch (*step) {
        case CoachmarkStep::metadataPull:
        case CoachmarkStep::metadataTranslate:
        case CoachmarkStep::metadataPush:
            return tabKindFromRawValue("metadata");
        case CoachmarkStep::screenshotsGenerate:
            return tabKindFromRawValue("screenshots");
        case CoachmarkStep::asoKeywords:
            return tabKindFromRawValue("aso");
        case CoachmarkStep::history:
            return tabKindFromRawValue("history");
        case CoachmarkStep::settings:
            return tabKindFromRawValue("settings");
        case CoachmarkStep::tabs:
        case CoachmarkStep::ship:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

AppDetailViewModel::AppDetailViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {
    // The session keeps ownership of both controllers. They are held here as plain pointers, so
    // they must stay alive for as long as this object uses them.
    if (deps_.session) {
        controller_ = deps_.session->metadata.get();
        readiness_ = deps_.session->readiness.get();
        selectedTab_ = deps_.session->selectedTab;
    }
    // The id is set before the lookup because reloadApp leaves app_ untouched when there is no
    // query or no record; the pipeline facts then still carry the right id.
    app_.id = deps_.appID;
    reloadApp();
    if (deps_.apps)
        connect(deps_.apps, &AppsQuery::appsChanged, this, &AppDetailViewModel::reloadApp);
    if (controller_)
        connect(controller_, &MetadataControllerInterface::changed, this,
                &AppDetailViewModel::controllerChanged);
    if (readiness_)
        connect(readiness_, &ReleaseReadinessInterface::changed, this,
                &AppDetailViewModel::controllerChanged);
    connect(deps_.changes, &StoreChanges::contextsPersisted, this, &AppDetailViewModel::contextsPersisted);
    connect(deps_.requests, &ScreenRequests::autoPullRequested, this, &AppDetailViewModel::autoPullRequested);
    // Assigned directly, not through recomputePipeline: a first value is needed even when
    // reloadApp returned early, and nobody can be connected to pipelineChanged during
    // construction.
    if (controller_)
        pipeline_ = ReleasePipeline::make(releaseFacts());
}

void AppDetailViewModel::reloadApp() {
    if (!deps_.apps)
        return;
    auto record = deps_.apps->app(deps_.appID);
    // A record that can no longer be found leaves the last known one on screen.
    if (!record)
        return;
    // Records compare by id; what the screen shows is compared field by field.
    const bool shownChanged = record->displayName != app_.displayName || record->bundleId != app_.bundleId ||
                              record->appStoreId != app_.appStoreId || record->iconURL != app_.iconURL;
    app_ = std::move(*record);
    // Runs even when the shown fields are equal, because the release facts are built from the
    // whole record. It signals for itself, and only when the pipeline differs.
    recomputePipeline();
    if (shownChanged)
        Q_EMIT changed();
}

QString AppDetailViewModel::appName() const {
    return text(app_.displayName);
}
QString AppDetailViewModel::bundleId() const {
    return text(app_.bundleId);
}
QString AppDetailViewModel::appStoreId() const {
    return text(app_.appStoreId);
}
QString AppDetailViewModel::iconURL() const {
    return text(app_.iconURL);
}

// What holds a pull of the texts back: the session's operation, or a screenshot push beside it.
bool AppDetailViewModel::busy() const {
    return controller_ && (controller_->status().isBusy() || controller_->sessionStatus()->transfer() ==
                                                                 SessionStatus::Transfer::screenshotPush);
}

// Loading is a chain whose order matters: the folder is read first, then the preferred context is
// selected, and once the initial load has ended come the stored contexts, the icon, and last the
// launch pull and the build status. The later steps sit in callbacks, so this method returns
// before they have necessarily run.
void AppDetailViewModel::appeared() {
    if (!controller_)
        return;
    controller_->reloadFromDisk();
    refreshSidebarHint();
    // Set only after the first hint refresh. Until then controllerChanged leaves the sidebar hint
    // alone, so a change reported during the reload above causes no extra hint signal.
    appeared_ = true;
    if (deps_.preferredContextID)
        controller_->selectContext(*deps_.preferredContextID);

    controller_->whenInitialLoadEnded(this, [this] {
        // Stored contexts are not loaded while an operation runs, but the rest of the chain goes
        // on either way.
        if (!busy())
            controller_->loadPersistedContexts();
        controller_->ensureIconIfMissing(this, [this] {
            controller_->autoPullOncePerLaunch();
            refreshBuildStatus();
        });
    });
}

void AppDetailViewModel::refreshBuildStatus() {
    // The completion callback is empty on purpose of design: whatever readiness_ reports through
    // its changed signal reaches the screen by way of controllerChanged.
    if (readiness_)
        readiness_->refreshEditableBuildStatus(this, [] {});
}

// The pipeline has to be rebuilt first, since the hint is compared with its next step. changed()
// goes out for each signal from either controller, even when pipeline and hint stay the same,
// because other values on the screen may have moved.
void AppDetailViewModel::controllerChanged() {
    recomputePipeline();
    if (appeared_ && controller_ && sidebarHint_ != pipeline_.next) {
        sidebarHint_ = pipeline_.next;
        Q_EMIT sidebarHintRefreshed();
    }
    Q_EMIT changed();
}

// A notice that does not name this app is ignored. During an operation the stored contexts are
// left unread, yet the build status is still refreshed.
void AppDetailViewModel::contextsPersisted(const std::set<std::string>& changedAppIDs) {
    if (!controller_ || !changedAppIDs.count(app_.id))
        return;
    if (!busy())
        controller_->loadPersistedContexts();
    refreshBuildStatus();
}

void AppDetailViewModel::autoPullRequested(const std::string& appID) {
    if (!controller_ || appID != app_.id)
        return;
    auto& pulled = controller_->autoPulledAppIDs();
    if (pulled.count(app_.id) || !controller_->canPull())
        return;
    // The set belongs to the controller and is changed through a reference. The app is marked
    // before the pull is tried, so a second request finds the mark, and unmarked if the pull is
    // refused, so a later request can try again.
    pulled.insert(app_.id);
    // Like the launch pull it never replaces unpushed edits: the folder may be one the app had
    // before it was removed and added again.
    if (!controller_->pullUnlessEdited())
        pulled.erase(app_.id);
}

// Choosing the current tab again sends no signal. A new choice is also written to the session,
// where the constructor finds it, so a later view model on the same session starts on that tab.
void AppDetailViewModel::setSelectedTab(TabKind tab) {
    if (tab == selectedTab_)
        return;
    selectedTab_ = tab;
    if (deps_.session)
        deps_.session->selectedTab = tab;
    Q_EMIT selectedTabChanged(tab);
}

void AppDetailViewModel::followTourStep(std::optional<CoachmarkStep> step) {
    if (const auto tab = tourTab(step))
        setSelectedTab(*tab);
}

// Header.

std::optional<AppDetailViewModel::Pill> AppDetailViewModel::pill() const {
    if (!controller_ || !controller_->selectedContext())
        return std::nullopt;
    const auto& context = *controller_->selectedContext();
    return Pill{pillText(context), context.appStoreState};
}

bool AppDetailViewModel::showsContextSwitcher() const {
    return controller_ && controller_->availableContexts().size() >= 2;
}

QStringList AppDetailViewModel::contextNames() const {
    QStringList names;
    if (controller_)
        for (const auto& context : controller_->availableContexts())
            names << text(context.displayName());
    return names;
}

// Gives -1 for an empty list and 0 when nothing is selected or the selection is not in the list;
// with three contexts and the last one selected it gives 2. The positions match contextNames(), as
// both follow availableContexts().
int AppDetailViewModel::currentContextIndex() const {
    if (!controller_ || controller_->availableContexts().empty())
        return -1;
    const auto& contexts = controller_->availableContexts();
    if (const auto& selected = controller_->selectedContext())
        for (std::size_t i = 0; i < contexts.size(); ++i)
            if (contexts[i] == *selected)
                return static_cast<int>(i);
    return 0;
}

void AppDetailViewModel::chooseContext(int index) {
    if (!controller_ || index < 0 || index >= static_cast<int>(controller_->availableContexts().size()))
        return;
    // Taken as a copy, so it stays valid even if selecting a context changes the list it came
    // from. The check above has already turned away -1, the index of an empty list.
    const PlatformContext chosen = controller_->availableContexts()[static_cast<std::size_t>(index)];
    if (controller_->selectedContext() == chosen)
        return;
    controller_->selectContext(chosen);
}

std::optional<QString> AppDetailViewModel::contextSymbol() const {
    if (!controller_ || !controller_->selectedContext())
        return std::nullopt;
    return AppDetailRules::platformSymbol(controller_->selectedContext()->platform);
}

bool AppDetailViewModel::contextSymbolIsAccent() const {
    return controller_ && controller_->selectedContext() && controller_->selectedContext()->isEditable();
}

// The menu commands.

void AppDetailViewModel::pullAction() {
    // The menu asks canPull() where the toolbar button asks pullEnabled(); both then go through
    // the same question about local edits.
    if (controller_ && controller_->canPull())
        pullAfterAsking();
}

void AppDetailViewModel::translateMissingAction() {
    if (controller_ && controller_->hasTranslationTargets() && controller_->sourceLocaleIsReady())
        controller_->translate(false);
}

void AppDetailViewModel::translateAllAction() {
    if (controller_ && controller_->hasTranslationTargets() && controller_->sourceLocaleIsReady())
        controller_->translate(true);
}

void AppDetailViewModel::pushAction() {
    if (!controller_ || !controller_->canPush())
        return;
    Q_EMIT pushRequested();
    setSelectedTab(TabKind::metadata);
}

void AppDetailViewModel::revealFolderAction() {
    if (controller_)
        controller_->revealMetadataFolder();
}

void AppDetailViewModel::refreshSnapshotAction() {
    if (controller_)
        controller_->reloadFromDisk();
}

// Primary group.

void AppDetailViewModel::pullAfterAsking() {
    // The pull writes every context's folder, so the question counts the edits in all of them.
    const std::size_t edits = controller_->pendingEditsInAllContexts();
    // Both callers have checked controller_, which must not be null here. Without edits the pull
    // starts at once. With edits and no alerts object to ask through, nothing is pulled, so edits
    // are not replaced without a yes.
    if (edits > 0) {
        if (!deps_.alerts ||
            !deps_.alerts->confirm(AppDetailRules::pullReplacesEditsQuestion(edits),
                                   QStringLiteral("The pull writes what App Store Connect has over them."),
                                   QStringLiteral("Replace"), Alerts::Role::destructive))
            return;
        // The question waited for the user; the controller may have started something meanwhile.
        if (busy())
            return;
    }
    controller_->pull({});
}

bool AppDetailViewModel::pullEnabled() const {
    return controller_ && !busy();
}

// The first reason that applies wins: a running operation or screenshot push, then the
// controller's own reason, and only then the plain hint with its shortcut.
QString AppDetailViewModel::pullToolTip() const {
    if (busy())
        return QString::fromLatin1(anotherOperationIsRunning);
    if (controller_)
        if (auto reason = controller_->pullDisabledReason())
            return *reason;
    return QStringLiteral("Pull metadata from App Store Connect (%1)").arg(deps_.shortcuts.pull);
}

void AppDetailViewModel::pressPull() {
    if (pullEnabled())
        pullAfterAsking();
}

bool AppDetailViewModel::pushEnabled() const {
    return controller_ && controller_->canPush();
}

QString AppDetailViewModel::pushToolTip() const {
    if (controller_)
        if (auto reason = controller_->pushDisabledReason())
            return *reason;
    return QStringLiteral("Review pending changes before pushing (%1)").arg(deps_.shortcuts.push);
}

void AppDetailViewModel::pressPush() {
    if (!pushEnabled())
        return;
    // The tab changes first, so the Metadata tab is already selected when listeners receive the
    // push request.
    setSelectedTab(TabKind::metadata);
    Q_EMIT pushRequested();
}

QString AppDetailViewModel::betaToolTip() {
    return QStringLiteral("Send an already-uploaded build to TestFlight beta testers");
}

void AppDetailViewModel::pressBeta() {
    openTestFlightSheet();
}

// Worked out anew on each call from the controller's contexts, with nothing cached, so Release's
// enabled state, label and tooltip follow a context change without any update step.
std::optional<PlatformContext> AppDetailViewModel::editableContext() const {
    if (!controller_)
        return std::nullopt;
    return AppDetailRules::editableContext(controller_->availableContexts(), controller_->selectedContext());
}

bool AppDetailViewModel::releaseEnabled() const {
    return editableContext().has_value();
}

QString AppDetailViewModel::releaseLabel() const {
    return AppDetailRules::releaseLabel(editableContext());
}

QString AppDetailViewModel::releaseHelpText() const {
    // With no controller all arguments are empty, which leads to the general advice on creating an
    // editable version.
    if (!controller_)
        return AppDetailRules::releaseHelpText(std::nullopt, {}, std::nullopt);
    return AppDetailRules::releaseHelpText(editableContext(), controller_->availableContexts(),
                                           controller_->selectedContext());
}

void AppDetailViewModel::pressRelease() {
    if (releaseEnabled())
        openBuildSheet();
}

bool AppDetailViewModel::bumpEnabled() const {
    return controller_ && controller_->canBumpVersion();
}

void AppDetailViewModel::pressBump() {
    if (bumpEnabled())
        Q_EMIT bumpSheetRequested();
}

// Metadata group.

std::optional<QString> AppDetailViewModel::lastPullChipText() const {
    // lastSummary() only decides whether the chip is shown; the numbers come from the current
    // snapshot, not from the summary.
    if (!controller_ || !controller_->lastSummary())
        return std::nullopt;
    return AppDetailRules::lastPullChipText(controller_->snapshot());
}

bool AppDetailViewModel::translateMissingEnabled() const {
    // Goes off once no target locale has a gap, while retranslateAllEnabled() does not look at
    // gaps and so can stay on for a full folder.
    return controller_ && controller_->hasTranslationTargets() &&
           AppDetailRules::targetLocaleLacksTranslation(controller_->snapshot(), controller_->sourceLocale());
}

bool AppDetailViewModel::retranslateAllEnabled() const {
    return controller_ && controller_->hasTranslationTargets() && controller_->sourceLocaleIsReady();
}

bool AppDetailViewModel::expandEnglishEnabled() const {
    return controller_ && controller_->canExpandEnglish();
}

bool AppDetailViewModel::addLocaleEnabled() const {
    return controller_ && controller_->canTranslate();
}

void AppDetailViewModel::pressTranslateMissing() {
    if (translateMissingEnabled())
        controller_->translate(false);
}

void AppDetailViewModel::pressRetranslateAll() {
    if (retranslateAllEnabled())
        controller_->translate(true);
}

void AppDetailViewModel::pressExpandEnglish() {
    if (expandEnglishEnabled())
        Q_EMIT expandEnglishRequested();
}

void AppDetailViewModel::pressAddLocale() {
    if (addLocaleEnabled())
        Q_EMIT addLocaleRequested();
}

bool AppDetailViewModel::submitEnabled() const {
    return controller_ && readiness_ && readiness_->canSubmitForReview();
}

QString AppDetailViewModel::submitToolTip() const {
    if (controller_ && readiness_)
        if (auto reason = readiness_->submitDisabledReason())
            return *reason;
    return QStringLiteral("Submit this version to App Store review");
}

void AppDetailViewModel::pressSubmit() {
    if (submitEnabled())
        Q_EMIT submitRequested();
}

bool AppDetailViewModel::revealShown() const {
    return controller_ && controller_->resolvedFolderURL();
}

QString AppDetailViewModel::revealToolTip() const {
    return QStringLiteral("Reveal metadata folder in the file manager (%1)")
        .arg(deps_.shortcuts.revealFolder);
}

void AppDetailViewModel::pressReveal() {
    if (revealShown())
        controller_->revealMetadataFolder();
}

QString AppDetailViewModel::metadataStatusLine() const {
    return controller_ ? AppDetailRules::statusLine(controller_->status()) : QString();
}

// Sheets and what follows a build.

ASCPlatform AppDetailViewModel::currentPlatform() const {
    // The selected context decides even when it is locked. With nothing selected the first
    // editable context is used, and iOS when there is none.
    if (controller_ && controller_->selectedContext())
        return controller_->selectedContext()->platform;
    if (const auto editable = editableContext())
        return editable->platform;
    return ASCPlatform::iOS;
}

// Puts a step off by the hand-off delay, for requests that come from one sheet and lead to
// another. Without a scheduler the step is dropped, not run at once.
void AppDetailViewModel::later(std::function<void()> step) {
    if (deps_.scheduler)
        deps_.scheduler->after(sheetHandOffDelayMs, this, std::move(step));
}

void AppDetailViewModel::openBuildSheet() {
    // A complete configuration keeps the platform it already has; only an incomplete one is preset
    // from the current platform. The choice is between macOS and iOS, so tvOS and visionOS both
    // become iOS.
    if (deps_.build && !deps_.build->config().isComplete()) {
        const bool isMac = currentPlatform() == ASCPlatform::macOS;
        deps_.build->selectPlatform(isMac ? TargetPlatform::macOS : TargetPlatform::iOS);
    }
    Q_EMIT buildSheetRequested();
}

void AppDetailViewModel::openTestFlightSheet() {
    // Follows the screen's current platform, whereas the two routes taken after a build use the
    // platform of the build configuration.
    if (deps_.testFlight)
        deps_.testFlight->setPlatform(currentPlatform());
    Q_EMIT testFlightSheetRequested();
}

// Carries out the action that buildSheetRequestedSubmit took before the delay. App Store
// submission needs no build details; the TestFlight route reads the build id and platform when it
// runs.
void AppDetailViewModel::routePostBuild(PostBuildAction action) {
    if (action == PostBuildAction::openAppStoreSubmit) {
        setSelectedTab(TabKind::metadata);
        Q_EMIT submitRequested();
        return;
    }
    const auto buildId = deps_.build ? deps_.build->readyBuildId() : std::nullopt;
    const bool isMac = deps_.build && deps_.build->config().platform == TargetPlatform::macOS;
    if (!deps_.testFlight) {
        Q_EMIT testFlightSheetRequested();
        return;
    }
    deps_.testFlight->setPlatform(isMac ? ASCPlatform::macOS : ASCPlatform::iOS);
    // Without a ready build the selection is not touched here.
    if (buildId)
        deps_.testFlight->setSelectedBuildId(buildId);
    // The sheet is requested from the refresh callback, so it waits for the refresh to report
    // back. With no TestFlight model there is nothing to refresh, and the request above goes out
    // directly.
    deps_.testFlight->refresh(this, [this] { Q_EMIT testFlightSheetRequested(); });
}

// Takes platform and build id as arguments instead of asking the build model, because its caller
// captured them before the delay and the model may have moved on since.
void AppDetailViewModel::openTestFlightAfterBuild(bool isMac, std::optional<std::string> buildId) {
    if (!deps_.testFlight) {
        Q_EMIT testFlightSheetRequested();
        return;
    }
    deps_.testFlight->setPlatform(isMac ? ASCPlatform::macOS : ASCPlatform::iOS);
    if (buildId)
        deps_.testFlight->setSelectedBuildId(std::move(buildId));
    deps_.testFlight->refresh(this, [this] { Q_EMIT testFlightSheetRequested(); });
}

// Uses up the pending action. It is copied before the reset, and the delayed step works on the
// copy, since the member has its default back by then. If openTestFlight was pending, this request
// leads to TestFlight and the next one to App Store submission, unless a new build is asked for
// from TestFlight in between.
void AppDetailViewModel::buildSheetRequestedSubmit() {
    const PostBuildAction action = pendingPostBuildAction_;
    pendingPostBuildAction_ = PostBuildAction::openAppStoreSubmit;
    later([this, action] { routePostBuild(action); });
}

void AppDetailViewModel::buildSheetRequestedTestFlight() {
    // Read now: the build sheet's state is what the user saw when asking.
    const auto buildId = deps_.build ? deps_.build->readyBuildId() : std::nullopt;
    const bool isMac = deps_.build && deps_.build->config().platform == TargetPlatform::macOS;
    later([this, isMac, buildId] { openTestFlightAfterBuild(isMac, buildId); });
}

void AppDetailViewModel::testFlightSheetRequestedNewBuild() {
    // Marks the build as one asked for from TestFlight, so the next buildSheetRequestedSubmit
    // leads back there instead of to App Store submission. The mark is set inside the delayed
    // step, together with the opening of the build sheet.
    later([this] {
        openBuildSheet();
        pendingPostBuildAction_ = PostBuildAction::openTestFlight;
    });
}

ReviewSubmissionControllerInterface* AppDetailViewModel::reviewSubmissionController() const {
    // The session remains the owner, so callers must not delete the result and must expect null
    // when there is no session.
    return deps_.session ? deps_.session->reviewSubmission.get() : nullptr;
}

VersionBumpInterface* AppDetailViewModel::versionBump() const {
    return deps_.session ? deps_.session->bump.get() : nullptr;
}

void AppDetailViewModel::submitSheetRequestedBuildSheet() {
    later([this] { openBuildSheet(); });
}

// Builds the hint from fresh facts instead of taking it from pipeline_, and signals even when it
// is unchanged or there is no controller. controllerChanged, by contrast, signals only a different
// hint.
void AppDetailViewModel::refreshSidebarHint() {
    if (controller_)
        sidebarHint_ = SidebarHint::make(releaseFacts());
    Q_EMIT sidebarHintRefreshed();
}

// Dereferences controller_, so each caller has to check it first; readiness_ is passed on as a
// pointer, null or not.
ReleaseFacts AppDetailViewModel::releaseFacts() const {
    return ReleaseFacts::from(app_, *controller_, readiness_);
}

void AppDetailViewModel::recomputePipeline() {
    if (!controller_)
        return;
    ReleasePipeline fresh = ReleasePipeline::make(releaseFacts());
    // Stops here when nothing differs, so a run of controller signals does not make listeners
    // redraw the same pipeline.
    if (fresh == pipeline_)
        return;
    pipeline_ = std::move(fresh);
    Q_EMIT pipelineChanged();
}

// Carries out the step the pipeline suggests. Pull goes through pressPull, so a running operation
// still holds it back and local edits still raise the question; push and submit select the
// Metadata tab before their request goes out.
void AppDetailViewModel::performPipelineAction(SidebarHint::Action action) {
    using Action = SidebarHint::Action;
    switch (action) {
        case Action::release:
            openBuildSheet();
            return;
        case Action::push:
            setSelectedTab(TabKind::metadata);
            Q_EMIT pushRequested();
            return;
        case Action::submit:
            setSelectedTab(TabKind::metadata);
            Q_EMIT submitRequested();
            return;
        case Action::bump:
            Q_EMIT bumpSheetRequested();
            return;
        case Action::pull:
            pressPull();
            return;
        case Action::openHistory:
            setSelectedTab(TabKind::history);
            return;
    }
}

}  // namespace vantrel::app
