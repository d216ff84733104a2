/*
 * Holds the state of one app's TestFlight sheet and runs its two kinds of background work:
 * refreshes that load builds and groups, and one submission at a time. The setters and the ends of
 * that work change the members and emit changed(), after which a view reads them again. Several
 * refreshes may overlap; each has a generation number, and only the newest one, for the platform
 * still shown, may apply its data or show its error. Both kinds share status_, so each clears it
 * only while it still shows its own kind. The work gets copies of what it needs and leaves the
 * members to the callbacks.
 */
#include "Vantrel/Release/TestFlightController.hpp"

#include <algorithm>
#include <atomic>
#include <thread>

#include <QPointer>

#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/ErrorText.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel::app {

namespace {

// A build without a known processing state is not valid.
bool isValid(const ASCBuildSummary& summary) {
    return summary.build.attributes.state() == BuildProcessingState::valid;
}

// A group that does not say whether it is internal counts as external.
bool isInternal(const ASCResource<BetaGroupAttributes>& group) {
    return group.attributes.isInternalGroup.value_or(false);
}

// Cancellation arrives in two forms: the app's own exception, or a client error of the cancelled
// kind. The pointer must not be null, as rethrowing a null one is undefined; refreshEnded() checks
// that first.
bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const OperationCancelled&) {
        return true;
    } catch (const ASCError& ascError) {
        return ascError.kind() == ASCError::Kind::cancelled;
    } catch (...) {
        return false;
    }
}

}  // namespace

// submission_ takes its pool from services_, so services_ has to be declared before it in the
// class. The parameter has been moved from by then.
TestFlightController::TestFlightController(ManagedApp app, Services services, QObject* parent)
    : QObject(parent),
      app_(std::move(app)),
      services_(std::move(services)),
      submission_(this, services_.pool) {}

TestFlightController::~TestFlightController() = default;

void TestFlightController::setPlatform(ASCPlatform platform) {
    if (platform == platform_)
        return;
    platform_ = platform;
    // Builds belong to a platform, so the list, the selection and the last outcome go. The groups
    // and their selection stay, since load() asks for groups by app only. A refresh still running
    // for the old platform is ignored through its startedFor.
    builds_.clear();
    selectedBuildId_.reset();
    outcome_.reset();
    // The error was about the other platform's builds.
    loadError_.reset();
    Q_EMIT changed();
}

void TestFlightController::setSelectedBuildId(std::optional<std::string> buildId) {
    if (buildId == selectedBuildId_)
        return;
    selectedBuildId_ = std::move(buildId);
    Q_EMIT changed();
}

void TestFlightController::toggleGroup(const std::string& groupId) {
    // erase() returns the number of ids removed, so 0 means the group was not selected and gets
    // added.
    if (!selectedGroupIds_.erase(groupId))
        selectedGroupIds_.insert(groupId);
    Q_EMIT changed();
}

void TestFlightController::setWhatToTest(std::string text) {
    if (text == whatToTest_)
        return;
    whatToTest_ = std::move(text);
    Q_EMIT changed();
}

void TestFlightController::setSubmitForExternalReview(bool on) {
    if (on == submitForExternalReview_)
        return;
    submitForExternalReview_ = on;
    Q_EMIT changed();
}

void TestFlightController::clearOutcome() {
    if (!outcome_)
        return;
    outcome_.reset();
    Q_EMIT changed();
}

void TestFlightController::setStatus(Status status) {
    if (status == status_)
        return;
    status_ = std::move(status);
    Q_EMIT changed();
}

void TestFlightController::reloadApp() {
    // Without a store, or when the store no longer has the app, the copy held so far stays in use.
    if (!services_.store)
        return;
    if (auto fresh = services_.store->app(app_.id))
        app_ = std::move(*fresh);
}

// MARK: - Refresh

TestFlightController::Loaded TestFlightController::load(const StoredKeyClients& clients,
                                                        const std::string& nameSpace,
                                                        const std::string& appId, ASCPlatform platform,
                                                        std::stop_token stop) {
    // Created before the thread starts, so a throw here leaves nothing to join.
    const auto client = clients(nameSpace);
    // Lets either request stop the other, which the caller's token alone cannot do. The callback
    // below passes the caller's stop on as well, at once if it was already requested.
    std::stop_source both;
    std::stop_callback forward(stop, [&both] { both.request_stop(); });
    // The first failure wins; the other request, stopped by it, may fail as a consequence.
    std::atomic<bool> failed = false;
    std::exception_ptr buildsError;
    std::exception_ptr groupsError;
    Loaded loaded;
    // Builds load on this extra thread while groups load on the calling one. They write different
    // members of loaded, and join() comes before anything is read, so no lock is needed.
    std::thread builds([&] {
        try {
            loaded.builds = client->getRecentBuildSummaries(appId, std::string(rawValue(platform)),
                                                            buildLimit, both.get_token());
        } catch (...) {
            // exchange() returns the earlier value, so only the first failure keeps its error. If
            // the builds fail and the groups request then ends as cancelled, the builds' error is
            // the one reported.
            if (!failed.exchange(true))
                buildsError = std::current_exception();
            both.request_stop();
        }
    });
    // Nothing may escape from here before join(): destroying a thread that is still joinable
    // terminates the program.
    try {
        loaded.groups = client->listBetaGroups(appId, both.get_token());
    } catch (...) {
        if (!failed.exchange(true))
            groupsError = std::current_exception();
        both.request_stop();
    }
    builds.join();
    if (groupsError)
        std::rethrow_exception(groupsError);
    if (buildsError)
        std::rethrow_exception(buildsError);
    // Both requests may have finished normally although a stop came in; their result is then not
    // delivered as a success.
    throwIfCancelled(stop);
    return loaded;
}

void TestFlightController::refresh(QObject* context, std::function<void()> done) {
    reloadApp();
    outcome_.reset();
    loadError_.reset();
    // Set directly rather than through setStatus(), so that the whole reset goes out as one
    // changed().
    status_ = Status::loading(loadingMessage);
    Q_EMIT changed();

    // Makes every earlier refresh outdated. Those keep running, but their data and errors are no
    // longer taken over.
    const int generation = ++refreshGeneration_;
    const ASCPlatform startedFor = platform_;
    QPointer<QObject> receiver(context);
    // A QPointer is null both when no context was given and when the context has died. This flag
    // tells them apart: without a context done still runs, with a dead one it does not.
    const bool hasContext = context != nullptr;
    auto ended = [this, generation, startedFor, receiver, hasContext, done](std::exception_ptr error) {
        refreshEnded(generation, error, startedFor);
        if (done && (!hasContext || receiver))
            done();
    };
    auto runner = std::make_unique<BackgroundOperation>(this, services_.pool);
    runner->start<Loaded>(
        [clients = services_.clients, nameSpace = ASCCredentialsLoader::appNameSpace(app_.id),
         appId = app_.appStoreId, startedFor](std::stop_token stop, const ProgressFunction&) {
            return load(clients, nameSpace, appId, startedFor, stop);
        },
        [this, generation, startedFor, ended](Loaded loaded) {
            // The generation alone is not enough, because setPlatform() does not raise it: the
            // newest refresh may still have been started for the other platform.
            if (generation == refreshGeneration_ && startedFor == platform_)
                apply(std::move(loaded));
            // Runs after apply(), which emits nothing itself; the changed() in refreshEnded()
            // announces the data and the idle status together.
            ended(nullptr);
        },
        ended);
    // The map owns the runner until refreshEnded() erases it under the same generation.
    refreshes_.emplace(generation, std::move(runner));
}

void TestFlightController::stopRefresh() {
    // Only asks the runs to stop. The entries stay in the map and the status stays loading until
    // each run has ended.
    for (auto& [generation, runner] : refreshes_)
        runner->requestStop();
}

void TestFlightController::apply(Loaded loaded) {
    groups_ = sorted(std::move(loaded.groups));
    builds_ = std::move(loaded.builds);
    // An existing choice survives a refresh. Otherwise the first valid build in the list is
    // chosen, or the first build of all when none is valid, and submitBlocker() then explains the
    // wait.
    if (!selectedBuildId_ && !builds_.empty()) {
        const auto valid = std::find_if(builds_.begin(), builds_.end(), isValid);
        selectedBuildId_ = (valid != builds_.end() ? *valid : builds_.front()).build.id;
    }
    // Preselects the internal groups only while nothing is selected, so a choice of external
    // groups is not added to. Clearing the selection brings the internal ones back at the next
    // refresh.
    if (selectedGroupIds_.empty())
        for (const auto& group : groups_)
            if (isInternal(group))
                selectedGroupIds_.insert(group.id);
}

void TestFlightController::refreshEnded(int generation, std::exception_ptr error, ASCPlatform startedFor) {
    // Called from the runner's own delivery, which touches the runner no more after it.
    refreshes_.erase(generation);
    // A stopped refresh is no failure and ends silently. An outdated one that fails is logged but
    // not shown.
    if (error && !isCancellation(error)) {
        const std::string description = errorDescription(error, "Unknown error");
        logger_.error("TestFlight refresh failed: " + description);
        if (generation == refreshGeneration_ && startedFor == platform_)
            loadError_ = "Couldn't load TestFlight state: " + description;
    }
    // A newer refresh still needs the loading status, and a submission may have replaced it
    // meanwhile; neither is cleared here.
    if (generation == refreshGeneration_ && status_.kind == Status::Kind::loading)
        status_ = Status::idle();
    Q_EMIT changed();
}

// MARK: - Submission

void TestFlightController::submit(std::function<void()> done) {
    // One submission at a time: a second one would be refused by the runner and never end.
    if (submission_.isRunning()) {
        if (done)
            done();
        return;
    }
    outcome_.reset();
    setStatus(Status::submitting(TestFlightSubmission::preparingStep));
    // The one end for all ways out: no build, success and the runner's own failure. It leaves the
    // status alone if a refresh has set it to loading in the meantime.
    const auto finish = [this, done](SubmitOutcome outcome) {
        outcome_ = std::move(outcome);
        if (status_.kind == Status::Kind::submitting)
            status_ = Status::idle();
        Q_EMIT changed();
        if (done)
            done();
    };
    const auto summary = selectedSummary();
    // Ends before submit() returns, so done can run inside this call.
    if (!summary)
        return finish(TestFlightSubmission::noBuildSelected());
    // A snapshot of the choices: edits made in the sheet while the submission runs do not reach
    // it.
    TestFlightSubmission::Plan plan{
        *summary,
        whatToTest_,
        locale_,
        selectedGroups(),
        includesExternalGroups(),
        submitForExternalReview_,
        ExportCompliance::declaresAutomatically(services_.compliance, app_.bundleId, platform_)};
    const std::string label = TestFlightSubmission::buildLabel(*summary);
    submission_.start<SubmitOutcome>(
        [plan = std::move(plan), clients = services_.clients,
         nameSpace = ASCCredentialsLoader::appNameSpace(app_.id)](std::stop_token stop,
                                                                  const ProgressFunction& progress) {
            // The client factory is handed over uncalled, so a throw while creating the client
            // happens inside run() and becomes an outcome like other failures.
            return TestFlightSubmission::run(
                plan, [&] { return clients(nameSpace); },
                [&](const std::string& message) { progress(0, 0, message); }, stop);
        },
        finish,
        [finish, label](std::exception_ptr error) {
            // run() throws nothing; this is the runner's own failure.
            SubmitOutcome failed;
            failed.buildLabel = label;
            failed.message = TestFlightSubmission::classify(error, label).first;
            finish(std::move(failed));
        },
        [this](int, int, const std::string& message) {
            // A refresh that ran meanwhile showed its loading; the next step takes the status back.
            if (status_.kind != Status::Kind::loading)
                setStatus(Status::submitting(message));
        });
}

// MARK: - Derived values

std::optional<std::string> TestFlightController::submitBlocker() const {
    if (text::trimmedHorizontal(app_.appStoreId).empty())
        return "This app isn't linked to an App Store Connect entry yet.";
    // Both are checked because a refresh can replace the submitting status while the runner is
    // still at work.
    if (status_.kind == Status::Kind::submitting || submission_.isRunning())
        return "Submission in progress…";
    if (status_.kind == Status::Kind::loading)
        return "Loading App Store Connect state…";
    // Asked before the selection, so that with no usable build the advice is to upload one rather
    // than to pick one.
    if (!hasValidBuild())
        return "No VALID build yet. Upload one with the Release button first.";
    const auto summary = selectedSummary();
    if (!summary)
        return "Pick a build to submit.";
    if (!isValid(*summary)) {
        const auto state = summary->build.attributes.state();
        const std::string label = state ? std::string(humanLabel(*state)) : "not valid";
        return "Selected build is " + label + " — wait for Apple to finish processing.";
    }
    if (selectedGroupIds_.empty())
        return "Pick at least one beta group.";
    return std::nullopt;
}

bool TestFlightController::hasValidBuild() const {
    return std::any_of(builds_.begin(), builds_.end(), isValid);
}

std::optional<ASCBuildSummary> TestFlightController::selectedSummary() const {
    if (!selectedBuildId_)
        return std::nullopt;
    // An id that is not in the current list gives nothing, so a stale selection counts as no
    // selection.
    for (const auto& summary : builds_)
        if (summary.build.id == *selectedBuildId_)
            return summary;
    return std::nullopt;
}

TestFlightController::Groups TestFlightController::selectedGroups() const {
    Groups selected;
    // Keeps the order of groups_ and drops selected ids that have no loaded group.
    for (const auto& group : groups_)
        if (selectedGroupIds_.count(group.id))
            selected.push_back(group);
    return selected;
}

bool TestFlightController::includesExternalGroups() const {
    const auto groups = selectedGroups();
    return std::any_of(groups.begin(), groups.end(), [](const auto& group) { return !isInternal(group); });
}

TestFlightController::Groups TestFlightController::sorted(Groups groups) {
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        // Internal groups come first, then names in byte order, so upper case sorts before lower
        // case. An external "Alpha" and an internal "Team" end up as Team, Alpha; a missing name
        // sorts as empty, and equal names keep their order.
        if (isInternal(a) != isInternal(b))
            return isInternal(a);
        return a.attributes.name.value_or("") < b.attributes.name.value_or("");
    });
    return groups;
}

}  // namespace vantrel::app
