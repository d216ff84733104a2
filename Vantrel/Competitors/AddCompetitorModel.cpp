/*
 * Holds the state behind adding a competitor: a search list, a chart list and the tracking of a
 * chosen app. Requests run in the background on copies of their inputs, and their callbacks update
 * the state and emit a signal. Searches and charts each have a generation number, so only the
 * newest request's answer is taken. Both lists share browseCountry_, which also decides what
 * counts as tracked. A track whose category differs from our own app's stops before anything is
 * written and waits in pendingGenreMismatch_ for answerMismatch.
 */
#include "Vantrel/Competitors/AddCompetitorModel.hpp"

#include "Core/Foundation/Text.hpp"
#include "Core/PublicStore/AppleChartsClient.hpp"
#include "Core/PublicStore/ITunesSearchClient.hpp"
#include "Core/Tracking/CompetitorTrackerService.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

namespace {

using Kind = AddCompetitorModel::LoadingState::Kind;

}  // namespace

const std::vector<std::string>& AddCompetitorModel::storeCountries() {
    static const std::vector<std::string> countries = {"us", "gb", "de", "fr", "es", "it", "nl", "br",
                                                       "jp", "kr", "hr", "rs", "tr", "in", "au", "ca"};
    return countries;
}

// browseCountry_ starts from the member defaultCountry_, not from the parameter, which has been
// moved from by then.
AddCompetitorModel::AddCompetitorModel(CompetitorsController& controller, std::string defaultCountry,
                                       QObject* parent)
    : QObject(parent),
      controller_(&controller),
      services_(controller.services()),
      app_(controller.currentApp()),
      defaultCountry_(std::move(defaultCountry)),
      browseCountry_(defaultCountry_) {
    readTracked();
    // tracked_ is a copy of the controller's list, so it has to be read again before listeners are
    // told to ask isTracked.
    connect(&controller, &CompetitorsController::competitorsChanged, this, [this] {
        readTracked();
        Q_EMIT trackingChanged();
    });
}

AddCompetitorModel::~AddCompetitorModel() {
    disappear();
}

void AddCompetitorModel::readTracked() {
    if (controller_)
        tracked_ = controller_->tracked();
}

bool AddCompetitorModel::isTracked(const std::string& appId) const {
    return competitors::isTracked(tracked_, appId, browseCountry_);
}

void AddCompetitorModel::appear() {
    loadChart();
}

// Drops only a search still waiting for its delay; a request already sent runs on. setSearchTerm
// uses it too, to restart the delay at each change of the term.
void AddCompetitorModel::disappear() {
    if (searchTask_ && services_.scheduler)
        services_.scheduler->cancel(*searchTask_);
    searchTask_.reset();
}

void AddCompetitorModel::setMode(Mode mode) {
    if (mode == mode_)
        return;
    mode_ = mode;
    // If the us chart was loaded and de was then picked in the search pane, the keys differ and
    // the chart is fetched here. Until a first load has ended loadedChart_ is empty and nothing
    // starts.
    Q_EMIT modeChanged();
    // A storefront picked in the search pane is the chart's too.
    if (mode_ == Mode::browse && loadedChart_ && !(*loadedChart_ == chartKey()))
        loadChart();
}

// Earlier results stay in place while a new term waits for its delay; only a blank term clears
// them at once.
void AddCompetitorModel::setSearchTerm(const std::string& term) {
    searchTerm_ = term;
    disappear();
    const std::string trimmed = text::trimmedWhiteSpace(term);
    if (trimmed.empty()) {
        ++searchGeneration_;  // a search under way no longer counts
        searchResults_.clear();
        searchState_ = {};
        Q_EMIT searchChanged();
        return;
    }
    // Without a scheduler typing starts no search, and submitSearch is the way to run one.
    if (!services_.scheduler)
        return;
    searchTask_ = services_.scheduler->after(debounceMilliseconds, this, [this, trimmed] {
        // The token is spent once the callback runs, so it is cleared before the search starts.
        searchTask_.reset();
        runSearch(trimmed);
    });
}

// Searches at once for the term last set, without the typing delay; a blank term does nothing.
void AddCompetitorModel::submitSearch() {
    const std::string trimmed = text::trimmedWhiteSpace(searchTerm_);
    if (!trimmed.empty())
        runSearch(trimmed);
}

void AddCompetitorModel::runSearch(const std::string& term) {
    // If search 1 answers after search 2 has started, its callback holds 1, finds 2 in
    // searchGeneration_ and returns, so a slow old answer can't replace a newer one.
    const int generation = ++searchGeneration_;
    searchState_ = {Kind::loading, {}};
    Q_EMIT searchChanged();
    const ITunesSearchClient client(services_.http);
    // Copied here so that the background work doesn't read a member that may change meanwhile.
    const std::string country = browseCountry_;
    BackgroundOperation::detached<std::vector<ITunesAppResult>>(
        this, [client, term, country] { return client.search(term, country, searchLimit); },
        [this, generation](std::vector<ITunesAppResult> results) {
            if (generation != searchGeneration_)
                return;
            searchResults_ = std::move(results);
            searchState_ = {Kind::ready, {}};
            Q_EMIT searchChanged();
        },
        [this, generation](std::exception_ptr error) {
            if (generation != searchGeneration_)
                return;
            // Only the state changes on failure; the results of the last successful search are
            // kept.
            searchState_ = LoadingState::failed(BackgroundOperation::describe(error).toStdString());
            Q_EMIT searchChanged();
        },
        services_.pool);
}

// Choosing the same value again returns early here and in the setters for country and genre, which
// spares a needless request.
void AddCompetitorModel::setBrowseKind(ChartKind kind) {
    if (kind == browseKind_)
        return;
    browseKind_ = kind;
    loadChart();
}

void AddCompetitorModel::setBrowseCountry(const std::string& country) {
    if (country == browseCountry_)
        return;
    browseCountry_ = country;
    Q_EMIT trackingChanged();  // the tracked test follows the storefront
    // In search mode the chart isn't on show, so its fetch is left to setMode; the signal still
    // reports the new country.
    if (mode_ == Mode::browse)
        loadChart();
    else
        Q_EMIT browseChanged();
}

void AddCompetitorModel::setBrowseGenre(AppStoreGenre genre) {
    if (genre == browseGenre_)
        return;
    browseGenre_ = genre;
    loadChart();
}

void AddCompetitorModel::loadChart() {
    const int generation = ++chartGeneration_;
    // The key is fixed at the start, so what is recorded as loaded is what was asked for, even if
    // a choice changes during the request.
    const ChartKey key = chartKey();
    browseState_ = {Kind::loading, {}};
    Q_EMIT browseChanged();
    const AppleChartsClient client(services_.http);
    // The charts client takes the absence of a genre, not a value of its own, for the whole chart.
    const std::optional<AppStoreGenre> genre =
        key.genre == AppStoreGenre::all ? std::nullopt : std::optional<AppStoreGenre>(key.genre);
    BackgroundOperation::detached<std::vector<ChartApp>>(
        this, [client, key, genre] { return client.topApps(key.kind, key.country, chartLimit, genre); },
        [this, generation, key](std::vector<ChartApp> entries) {
            if (generation != chartGeneration_)
                return;
            browseResults_ = std::move(entries);
            loadedChart_ = key;
            browseState_ = {Kind::ready, {}};
            Q_EMIT browseChanged();
            // Our own category is looked up only once a chart request has ended, whether it
            // succeeded or failed.
            loadOurGenre();
        },
        [this, generation, key](std::exception_ptr error) {
            if (generation != chartGeneration_)
                return;
            // Recorded for a failed load as well, so switching back to the charts doesn't by
            // itself repeat a request that failed.
            loadedChart_ = key;
            browseState_ = LoadingState::failed(BackgroundOperation::describe(error).toStdString());
            Q_EMIT browseChanged();
            loadOurGenre();
        },
        services_.pool);
}

// Runs at most once per model and needs a store id. The flag is set before the request, so a
// failed lookup isn't repeated; ourGenre_ then stays unset, and tracking goes ahead without the
// category check.
void AddCompetitorModel::loadOurGenre() {
    if (app_.appStoreId.empty() || ourGenreLooked_)
        return;
    ourGenreLooked_ = true;
    const ITunesSearchClient client(services_.http);
    const std::string appId = app_.appStoreId;
    // Our app is looked up in the default country, whichever storefront is being browsed.
    const std::string country = defaultCountry_;
    BackgroundOperation::detached<std::optional<std::string>>(
        this, [client, appId, country] { return client.lookup(appId, country).primaryGenreName; },
        [this](std::optional<std::string> genre) { ourGenre_ = std::move(genre); }, {}, services_.pool);
}

void AddCompetitorModel::track(const std::string& appId, const std::string& name) {
    startTrack(appId, browseCountry_, name, true);
}

void AddCompetitorModel::answerMismatch(bool trackAnyway) {
    // Taken out before the signal, so listeners already see the question as closed.
    auto mismatch = std::exchange(pendingGenreMismatch_, std::nullopt);
    Q_EMIT mismatchChanged();
    // Uses the country stored with the question, since browseCountry_ may have changed while it
    // was open, and skips the check so that it isn't asked again.
    if (trackAnyway && mismatch)
        startTrack(mismatch->appId, mismatch->country, mismatch->name, false);
}

// Marks the app as in progress, then checks the category and writes the competitor in the
// background. Both callbacks go through trackEnded, which takes the mark away again.
void AddCompetitorModel::startTrack(const std::string& appId, const std::string& country,
                                    const std::string& name, bool checkGenre) {
    trackInProgress_.insert(appId);
    Q_EMIT trackingChanged();
    const ITunesSearchClient search(services_.http);
    const CompetitorTrackerService tracker(
        search, AppStoreHTMLScraper(services_.http, competitors::userAgent), services_.clock);
    // Left empty when the check is off or our category isn't known; the background work then skips
    // the extra lookup.
    const std::optional<std::string> ourGenre = checkGenre ? ourGenre_ : std::nullopt;
    // Fixed now, since the mode may have changed by the time the track is written.
    const std::string notes = std::string("Added via ") + (mode_ == Mode::search ? "search" : "charts");
    const auto store = services_.store;
    const ManagedApp owner = app_;
    const QPointer<CompetitorsController> controller = controller_;
    BackgroundOperation::detached<TrackResult>(
        this,
        [search, tracker, ourGenre, notes, store, owner, controller, appId, country] {
            if (ourGenre) {
                std::optional<std::string> theirGenre;
                try {
                    theirGenre = search.lookup(appId, text::lowercased(country)).primaryGenreName;
                } catch (const std::exception&) {
                    // Without their category the track goes ahead unasked.
                }
                // If ours is Games and theirs is Music, the work ends here, before add, so nothing
                // has been stored while the question is open. A missing category on their side
                // counts as no mismatch.
                if (theirGenre && *theirGenre != *ourGenre)
                    return TrackResult{TrackOutcome::mismatch, *theirGenre};
            }
            tracker.add(appId, text::lowercased(country), notes, owner, *store);
            // Sent after the write and straight to the controller, not through this model's
            // callback. The controller may go away in the meantime, hence the guarded pointer and
            // the test inside.
            BackgroundOperation::deliverTo(QPointer<QObject>(controller.data()), [controller] {
                if (controller)
                    controller->competitorsWritten();
            });
            return TrackResult{};
        },
        [this, appId, country, name, ourGenre](TrackResult result) {
            // Comes before the question is raised, so the app no longer counts as in progress
            // while the user decides.
            trackEnded(appId);
            if (result.outcome == TrackOutcome::mismatch) {
                // The counter gives each question an id of its own, so asking twice about the same
                // app yields two distinct questions.
                pendingGenreMismatch_ = GenreMismatch{
                    ++nextMismatchId_, appId, country, name, result.theirGenre, ourGenre.value_or("")};
                Q_EMIT mismatchChanged();
            }
        },
        [this, appId, name](std::exception_ptr error) {
            lastError_ = "Couldn't track " + name + ": " + BackgroundOperation::describe(error).toStdString();
            Q_EMIT errorChanged();
            trackEnded(appId);
        },
        services_.pool);
}

void AddCompetitorModel::trackEnded(const std::string& appId) {
    trackInProgress_.erase(appId);
    // Read again whatever the outcome, so that listeners to the signal compare against the
    // controller's current list.
    readTracked();
    Q_EMIT trackingChanged();
}

void AddCompetitorModel::dismissError() {
    // Without an error to clear, no signal is sent.
    if (!lastError_)
        return;
    lastError_.reset();
    Q_EMIT errorChanged();
}

std::string AddCompetitorModel::mismatchMessage(const GenreMismatch& mismatch) const {
    return "\"" + mismatch.name + "\" is in " + mismatch.theirGenre + ", but " + app_.displayName +
           " is in " + mismatch.ourGenre +
           ". Comparing across categories rarely surfaces useful keyword overlap. Continue?";
}

}  // namespace vantrel::app
