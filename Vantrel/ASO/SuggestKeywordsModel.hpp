// Vantrel/ASO/SuggestKeywordsModel.hpp
//
// AI keyword ideas for one app in one storefront: a run gathers the advisor's context, sets a one-line
// summary of it ("context: 3 tracked keywords · 1 competitor · US"), builds the AI stack and asks for 30
// suggestions. Each suggested term is trimmed of white space and line breaks, and a blank one dropped.
// The list shows by relevance (higher first, then the shorter term, then the reply's order). A term
// counts as already tracked when a keyword of the app in the same country has the same trimmed,
// lower-case term, as in the add-keyword sheet; such rows cannot be ticked. "Add selected" inserts one
// keyword per ticked term
// (notes "Suggested by Kestrio"), all in one transaction; each insert's test also sees the terms added
// before it, so terms that differ only in case add one keyword. A failing save keeps the ticks and
// gives its message; the sheet then stays open.
//
// The run started by start() belongs to the sheet (see AdvisorSheetRun); close() stops it and drops
// every later result, retry() runs detached.
//
// Thread-safety: GUI thread only; the context and the request run on a worker.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Core/ASO/ASOAdvisorRecords.hpp"
#include "Core/ASO/ASOClaudeStack.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"
#include "Vantrel/ASO/AdvisorSheetRun.hpp"
#include "Vantrel/ASO/ListingTone.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"

namespace vantrel::app {

class SuggestKeywordsModel : public QObject {
    Q_OBJECT
public:
    enum class Phase { preparingContext, asking, ready, failed };

    struct Services {
        std::function<ASOClaudeStack::Components()> makeAIStack{};
        std::function<AppContext(std::stop_token)> loadContext{};
        // Every tracked keyword of the app, every storefront; read on the GUI thread.
        std::function<std::vector<TrackedKeyword>()> loadKeywords{};
        // Inserts all of them in one transaction; throws the store's error.
        std::function<void(const std::vector<TrackedKeyword>&)> insertKeywords{};
        std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
        TaskPool& pool;
        StoreChanges* changes = nullptr;  // none: the keywords are read once

        static Services standard(const ManagedApp& app, std::shared_ptr<CoreStore> store,
                                 StoreChanges& changes, const std::string& country, TaskPool& pool);
    };

    static constexpr std::int64_t suggestionCount = 30;

    SuggestKeywordsModel(ManagedApp app, std::string country, Services services, QObject* parent = nullptr);

    const std::string& country() const { return country_; }
    Phase phase() const { return phase_; }
    const QString& failureMessage() const { return failureMessage_; }
    const QString& contextSummary() const { return contextSummary_; }
    const std::vector<KeywordSuggestion>& suggestions() const { return suggestions_; }
    std::vector<KeywordSuggestion> displayOrder() const { return sortedForDisplay(suggestions_); }
    const std::set<std::string>& selected() const { return selected_; }
    QString selectedText() const;  // "2 selected"

    bool isAlreadyTracked(const std::string& term) const;
    void toggle(const std::string& term);
    // True when the keywords were saved (the sheet closes); false with saveError() set otherwise.
    bool addSelected();
    const QString& saveError() const { return saveError_; }
    // Reads the tracked keywords again; the model also does on the store's keyword changes of its app.
    void reloadKeywords();

    void start();  // the sheet's own run, when it first shows; once
    void retry();
    void close();

    static std::vector<KeywordSuggestion> sortedForDisplay(std::vector<KeywordSuggestion> suggestions);
    // The suggestions with their terms trimmed, blank ones left out, in the reply's order.
    static std::vector<KeywordSuggestion> trimmedTerms(std::vector<KeywordSuggestion> suggestions);
    static QString summaryLine(std::size_t trackedCount, std::size_t competitorCount,
                               const std::string& country);
    static ListingTone relevanceTone(std::int64_t relevance);
    // The bar's fill width: never negative, not capped at the track.
    static double relevanceFill(std::int64_t relevance, double trackWidth);

signals:
    void changed();

private:
    AdvisorSheetRun<std::vector<KeywordSuggestion>>::Steps beginRun();
    void setPhase(Phase phase);

    ManagedApp app_;
    std::string country_;
    Services services_;
    Phase phase_ = Phase::preparingContext;
    QString failureMessage_;
    QString contextSummary_;
    QString saveError_;
    std::vector<KeywordSuggestion> suggestions_;
    std::set<std::string> selected_;
    std::vector<TrackedKeyword> tracked_;
    AdvisorSheetRun<std::vector<KeywordSuggestion>>
        run_;  // last: destroyed first, waiting for the sheet's run
};

}  // namespace vantrel::app
