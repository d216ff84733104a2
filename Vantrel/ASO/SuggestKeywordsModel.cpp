/*
 * Asks the advisor for keyword suggestions and stores the ticked ones as tracked keywords of the
 * app. start() and retry() hand beginRun() to run_; the steps it returns move the phase from
 * preparingContext through asking to ready or failed. Ticks are kept by term and can be changed
 * only in the ready phase. tracked_ decides which terms may be ticked or added, and reloading it
 * also cleans the ticks.
 */
#include "Vantrel/ASO/SuggestKeywordsModel.hpp"

#include <algorithm>
#include <memory>

#include "Core/ASO/ASOAdvisor.hpp"
#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Stores/SQLite.hpp"
#include "Vantrel/ASO/AddKeywordRules.hpp"
#include "Vantrel/ASO/AdvisorServices.hpp"

namespace vantrel::app {

namespace {

constexpr std::int64_t suggestionTokens = 4000;
constexpr const char* suggestedNote = "Suggested by Kestrio";

// Adds a plain "s" for every count but one: "0 competitors", "1 competitor", "2 competitors". It
// suits only words with a regular plural.
QString counted(std::size_t count, const QString& word) {
    return QStringLiteral("%1 %2%3").arg(count).arg(word).arg(count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

SuggestKeywordsModel::Services SuggestKeywordsModel::Services::standard(const ManagedApp& app,
                                                                        std::shared_ptr<CoreStore> store,
                                                                        StoreChanges& changes,
                                                                        const std::string& country,
                                                                        TaskPool& pool) {
    // The pool is a reference member and must be bound here.
    Services services{.pool = pool};
    services.changes = &changes;
    services.makeAIStack = makeStandardAdvisorStack;
    services.loadContext = standardContextLoader(app, store, country);
    services.loadKeywords = [appID = app.id, store] { return TrackedKeyword::forApp(*store, appID); };
    services.insertKeywords = [store](const std::vector<TrackedKeyword>& keywords) {
        // One transaction spans the whole batch, so the ticked keywords are not written as
        // separate commits.
        store->connection().transaction([&] {
            for (const auto& keyword : keywords)
                TrackedKeyword::insert(*store, keyword);
        });
    };
    return services;
}

// run_ is built from the pool in the services_ member, so services_ must stay declared before run_
// in the class.
SuggestKeywordsModel::SuggestKeywordsModel(ManagedApp app, std::string country, Services services,
                                           QObject* parent)
    : QObject(parent),
      app_(std::move(app)),
      country_(std::move(country)),
      services_(std::move(services)),
      run_(this, services_.pool) {
    if (services_.changes)
        connect(services_.changes, &StoreChanges::keywordsChanged, this,
                [this](KeywordChange change, const ChangedApps& apps) {
                    // Only a change to the keywords themselves matters here, since nothing but the
                    // tracked terms is read from them; other kinds are skipped.
                    if (change == KeywordChange::keywords && apps.touches(app_.id))
                        reloadKeywords();
                });
    reloadKeywords();
}

// A failed read keeps the old list and the ticks, and emits nothing.
void SuggestKeywordsModel::reloadKeywords() {
    if (!services_.loadKeywords)
        return;
    try {
        tracked_ = services_.loadKeywords();
    } catch (const std::exception& error) {
        Logger(std::string(kLogSubsystem), "ASO")
            .error("Could not read the tracked keywords: " + std::string(error.what()));
        return;
    }
    // A ticked term may have become tracked since. toggle() refuses tracked terms, so such a tick
    // could not be removed by the user and would still be counted. erase() returns the next valid
    // iterator, which keeps the loop sound.
    for (auto it = selected_.begin(); it != selected_.end();)
        it = isAlreadyTracked(*it) ? selected_.erase(it) : std::next(it);
    Q_EMIT changed();
}

// Emits on each call, so callers fill in the fields of the phase first.
void SuggestKeywordsModel::setPhase(Phase phase) {
    phase_ = phase;
    Q_EMIT changed();
}

QString SuggestKeywordsModel::selectedText() const {
    return QStringLiteral("%1 selected").arg(selected_.size());
}

bool SuggestKeywordsModel::isAlreadyTracked(const std::string& term) const {
    return aso::isTracked(tracked_, term, country_);
}

void SuggestKeywordsModel::toggle(const std::string& term) {
    if (phase_ != Phase::ready || isAlreadyTracked(term))
        return;
    // erase() returns how many terms it removed: zero means the term was not ticked, so it is
    // ticked now.
    if (!selected_.erase(term))
        selected_.insert(term);
    Q_EMIT changed();
}

// Returns true when the ticked terms are stored, and also when there was nothing left to store. On
// false, saveError_ holds the text and the ticks are unchanged, so the call can be repeated.
bool SuggestKeywordsModel::addSelected() {
    // A working copy that grows with each accepted term, so a later tick is checked against the
    // earlier ones of this batch as well as the stored keywords.
    std::vector<TrackedKeyword> known = tracked_;
    std::vector<TrackedKeyword> added;
    for (const auto& term : selected_) {
        if (aso::isTracked(known, term, country_))
            continue;
        const TimePoint created = services_.clock->now();
        const TimePoint updated = services_.clock->now();
        TrackedKeyword keyword(crypto::uuidV4(), term, country_, suggestedNote, created, updated, app_.id);
        // Copied here first, because the next line moves the keyword away.
        known.push_back(keyword);
        added.push_back(std::move(keyword));
    }
    try {
        if (!added.empty())
            services_.insertKeywords(added);
    } catch (const std::exception& error) {
        saveError_ = QStringLiteral("Couldn't save the keywords: ") + QString::fromStdString(error.what());
        Q_EMIT changed();
        return false;
    }
    saveError_.clear();
    return true;
}

void SuggestKeywordsModel::start() {
    run_.start([this] { return beginRun(); });
}

void SuggestKeywordsModel::retry() {
    // A retry is accepted only after a failure, so it cannot restart a run that is under way or
    // discard suggestions already shown.
    if (phase_ == Phase::failed)
        run_.retry([this] { return beginRun(); });
}

void SuggestKeywordsModel::close() {
    run_.close();
}

// Resets the sheet at once and returns the steps for run_ to carry out. Clearing the suggestions
// and ticks first keeps a repeated run from showing anything of the one before.
AdvisorSheetRun<std::vector<KeywordSuggestion>>::Steps SuggestKeywordsModel::beginRun() {
    suggestions_.clear();
    selected_.clear();
    setPhase(Phase::preparingContext);
    // Shared between two closures that outlive this method: the work step writes the count and the
    // asking step reads it.
    auto competitorCount = std::make_shared<std::size_t>(0);
    AdvisorSheetRun<std::vector<KeywordSuggestion>>::Steps steps;
    steps.asking = [this, competitorCount] {
        contextSummary_ = summaryLine(tracked_.size(), *competitorCount, country_);
        setPhase(Phase::asking);
    };
    steps.ready = [this](std::vector<KeywordSuggestion> suggestions) {
        suggestions_ = trimmedTerms(std::move(suggestions));
        setPhase(Phase::ready);
    };
    steps.failed = [this](QString message) {
        failureMessage_ = std::move(message);
        setPhase(Phase::failed);
    };
    // Takes a copy of the services and no this, so the work does not touch the model's fields. The
    // stop token goes to both the context loader and the advisor's request.
    steps.work = [services = services_, competitorCount](std::stop_token stop,
                                                         const std::function<void()>& asking) {
        const AppContext context = services.loadContext(stop);
        *competitorCount = context.competitors.size();
        // Must follow the write above, since the asking step puts the competitor count into the
        // summary line.
        asking();
        const ASOClaudeStack::Components components = services.makeAIStack();
        const ASOAdvisor advisor(components.client, components.model, suggestionTokens);
        return advisor.suggestKeywords(context, suggestionCount, stop);
    };
    return steps;
}

// Higher relevance comes first, and among equals the term with fewer user-perceived characters.
// "photo editor" at 80, "camera" at 80 and "scan" at 90 become "scan", "camera", "photo editor".
// The stable sort leaves full ties in the order given.
std::vector<KeywordSuggestion> SuggestKeywordsModel::sortedForDisplay(
    std::vector<KeywordSuggestion> suggestions) {
    std::stable_sort(suggestions.begin(), suggestions.end(), [](const auto& a, const auto& b) {
        if (a.relevance != b.relevance)
            return a.relevance > b.relevance;
        return text::graphemeCount(a.term) < text::graphemeCount(b.term);
    });
    return suggestions;
}

// Terms serve as tick keys and are stored as keywords, so outer white space is removed first: "
// photo " becomes "photo", and a term of blanks is dropped. Order and repeated terms are kept.
std::vector<KeywordSuggestion> SuggestKeywordsModel::trimmedTerms(
    std::vector<KeywordSuggestion> suggestions) {
    std::vector<KeywordSuggestion> kept;
    for (auto& suggestion : suggestions) {
        suggestion.term = text::trimmedWhiteSpace(suggestion.term);
        if (!suggestion.term.empty())
            kept.push_back(std::move(suggestion));
    }
    return kept;
}

// For 12, 1 and "us" the line is "context: 12 tracked keywords · 1 competitor · US".
QString SuggestKeywordsModel::summaryLine(std::size_t trackedCount, std::size_t competitorCount,
                                          const std::string& country) {
    return QStringLiteral("context: ") + counted(trackedCount, QStringLiteral("tracked keyword")) +
           QStringLiteral(" · ") + counted(competitorCount, QStringLiteral("competitor")) +
           QStringLiteral(" · ") + QString::fromStdString(country).toUpper();
}

// Both bounds are inclusive: 75 is success, 74 and 45 are warning, 44 is secondary.
ListingTone SuggestKeywordsModel::relevanceTone(std::int64_t relevance) {
    if (relevance >= 75)
        return ListingTone::success;
    if (relevance >= 45)
        return ListingTone::warning;
    return ListingTone::secondary;
}

double SuggestKeywordsModel::relevanceFill(std::int64_t relevance, double trackWidth) {
    // A relevance of 60 on a track 200 wide fills 120; a negative relevance gives 0 and not a
    // negative width.
    return std::max(0.0, trackWidth * static_cast<double>(relevance) / 100.0);
}

}  // namespace vantrel::app
