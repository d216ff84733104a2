// Vantrel/Competitors/AddCompetitorModel.hpp
//
// The state of the add-competitor sheet: a search by name (debounced by 350 ms on the scheduler, or
// sent at once by Return), a top chart of a kind, storefront and category, the primary category of the
// user's own app, and the track flow with its category question.
//
// Only the newest search and the newest chart load started are applied; an older one that ends later
// is dropped silently, so a chart never stands under another storefront than the picker's. Showing the
// chart pane reloads it when its chart was loaded for another kind, storefront or category.
//
// A track runs detached on the pool: the candidate's lookup, the category check against our category
// and the tracker's add. It stores even when the sheet closes meanwhile; its result is dropped then, so
// a category mismatch found after the close tracks nothing. A mismatch becomes pendingGenreMismatch and
// tracks nothing until answered; a newer one replaces it. A failed add (the lookup's error or a store
// failure) becomes lastError "Couldn't track <name>: <error>".
//
// Thread-safety: GUI thread only; the requests run on the controller's pool and capture values.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

#include "Core/PublicStore/AppStoreGenre.hpp"
#include "Core/PublicStore/AppStoreRecords.hpp"
#include "Core/Stores/ManagedModels.hpp"
#include "Vantrel/Competitors/CompetitorsController.hpp"
#include "Vantrel/Foundation/Scheduler.hpp"

namespace vantrel::app {

class AddCompetitorModel : public QObject {
    Q_OBJECT
public:
    enum class Mode { search, browse };
    struct LoadingState {
        enum class Kind { idle, loading, ready, failed };
        Kind kind = Kind::idle;
        std::string message;  // failed
        static LoadingState failed(std::string message) { return {Kind::failed, std::move(message)}; }
        friend bool operator==(const LoadingState&, const LoadingState&) = default;
    };
    struct GenreMismatch {
        int id = 0;  // new for each mismatch
        std::string appId;
        std::string country;  // as the track was started with
        std::string name;
        std::string theirGenre;
        std::string ourGenre;
    };

    static constexpr int debounceMilliseconds = 350;
    static constexpr int searchLimit = 25;
    static constexpr int chartLimit = 50;
    static const std::vector<std::string>& storeCountries();

    AddCompetitorModel(CompetitorsController& controller, std::string defaultCountry,
                       QObject* parent = nullptr);
    ~AddCompetitorModel() override;

    const ManagedApp& app() const { return app_; }
    Mode mode() const { return mode_; }
    const std::string& searchTerm() const { return searchTerm_; }
    const std::vector<ITunesAppResult>& searchResults() const { return searchResults_; }
    const LoadingState& searchState() const { return searchState_; }
    const std::string& browseCountry() const { return browseCountry_; }
    ChartKind browseKind() const { return browseKind_; }
    AppStoreGenre browseGenre() const { return browseGenre_; }
    const std::vector<ChartApp>& browseResults() const { return browseResults_; }
    const LoadingState& browseState() const { return browseState_; }
    const std::optional<std::string>& lastError() const { return lastError_; }
    const std::optional<std::string>& ourGenre() const { return ourGenre_; }
    const std::optional<GenreMismatch>& pendingGenreMismatch() const { return pendingGenreMismatch_; }
    bool isInProgress(const std::string& appId) const { return trackInProgress_.count(appId) > 0; }
    bool isTracked(const std::string& appId) const;
    // The question's text for a mismatch.
    std::string mismatchMessage(const GenreMismatch& mismatch) const;

    // The sheet came on screen: the chart loads, then our category is looked up.
    void appear();
    // The sheet went away: the scheduled search is cancelled; running work goes on.
    void disappear();
    void setMode(Mode mode);
    void setSearchTerm(const std::string& term);
    void submitSearch();
    void setBrowseKind(ChartKind kind);
    void setBrowseCountry(const std::string& country);
    void setBrowseGenre(AppStoreGenre genre);
    void loadChart();
    void track(const std::string& appId, const std::string& name);
    void answerMismatch(bool trackAnyway);
    void dismissError();

signals:
    void modeChanged();
    void searchChanged();
    void browseChanged();
    void trackingChanged();
    void errorChanged();
    void mismatchChanged();

private:
    struct ChartKey {
        ChartKind kind;
        std::string country;
        AppStoreGenre genre;
        friend bool operator==(const ChartKey&, const ChartKey&) = default;
    };
    enum class TrackOutcome { tracked, mismatch };
    struct TrackResult {
        TrackOutcome outcome = TrackOutcome::tracked;
        std::string theirGenre;
    };

    void runSearch(const std::string& term);
    void loadOurGenre();
    void startTrack(const std::string& appId, const std::string& country, const std::string& name,
                    bool checkGenre);
    void trackEnded(const std::string& appId);
    void readTracked();
    ChartKey chartKey() const { return {browseKind_, browseCountry_, browseGenre_}; }

    QPointer<CompetitorsController> controller_;
    CompetitorsController::Services services_;
    ManagedApp app_;
    std::string defaultCountry_;
    Mode mode_ = Mode::search;
    std::string searchTerm_;
    std::optional<Scheduler::Token> searchTask_;
    int searchGeneration_ = 0;
    std::vector<ITunesAppResult> searchResults_;
    LoadingState searchState_;
    std::string browseCountry_;
    ChartKind browseKind_ = ChartKind::topFree;
    AppStoreGenre browseGenre_ = AppStoreGenre::all;
    int chartGeneration_ = 0;
    std::vector<ChartApp> browseResults_;
    std::optional<ChartKey> loadedChart_;
    LoadingState browseState_;
    std::set<std::string> trackInProgress_;  // two flows for one id share an entry
    std::vector<TrackedCompetitor> tracked_;
    std::optional<std::string> lastError_;
    std::optional<std::string> ourGenre_;
    bool ourGenreLooked_ = false;
    std::optional<GenreMismatch> pendingGenreMismatch_;
    int nextMismatchId_ = 0;
};

}  // namespace vantrel::app
