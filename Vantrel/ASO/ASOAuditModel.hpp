// Vantrel/ASO/ASOAuditModel.hpp
//
// The AI audit of one app's store presence in one storefront. A run gathers the advisor's context of
// the app, condenses the tracked keywords (the first 50 in store order) and the competitors' subtitles
// (the first 5 that have one) into hint lines, builds the AI stack and asks the advisor for a report:
// a health score, a verdict and findings, grouped here by severity. Phases: preparing, asking, ready
// (final) or failed with its message; "Try again" is offered only in failed. A failed run keeps the
// previous report. Nothing is stored.
//
// The run started by start() belongs to the sheet (see AdvisorSheetRun); close() stops it and drops
// every later result, retry() runs detached.
//
// Thread-safety: GUI thread only; the services' functions run on a worker.
#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Core/ASO/ASOAdvisorRecords.hpp"
#include "Core/ASO/ASOClaudeStack.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Tracking/KeywordSnapshot.hpp"
#include "Vantrel/ASO/AdvisorSheetRun.hpp"
#include "Vantrel/ASO/ListingTone.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

class ASOAuditModel : public QObject {
    Q_OBJECT
public:
    enum class Phase { preparing, asking, ready, failed };

    // A tracked keyword's term with its latest snapshot.
    struct KeywordState {
        std::string term;
        std::optional<KeywordSnapshot> latest;
    };

    struct Services {
        // Builds the AI components; throws when the cache or the cost log cannot be set up.
        std::function<ASOClaudeStack::Components()> makeAIStack{};
        std::function<AppContext(std::stop_token)> loadContext{};
        // The app's tracked keywords in store order (every storefront).
        std::function<std::vector<KeywordState>()> loadKeywords{};
        TaskPool& pool;

        // The AI stack in its default folder with a day's cache, the context loader over libcurl and
        // the store's keywords.
        static Services standard(const ManagedApp& app, std::shared_ptr<CoreStore> store,
                                 const std::string& country, TaskPool& pool);
    };

    struct FindingGroup {
        AuditFinding::Severity severity;
        std::vector<AuditFinding> findings;
    };

    static constexpr std::size_t keywordHintLimit = 50;
    static constexpr std::size_t competitorLineLimit = 5;

    ASOAuditModel(ManagedApp app, Services services, QObject* parent = nullptr);

    const ManagedApp& app() const { return app_; }
    Phase phase() const { return phase_; }
    const QString& failureMessage() const { return failureMessage_; }
    const std::optional<AuditReport>& report() const { return report_; }

    void start();  // the sheet's own run, when it first shows; once
    void retry();  // "Try again": detached
    void close();  // the sheet closed: stop its run, drop what comes later

    QString subtitleText() const;  // "Kestrio audits everything we know about …"
    QString findingsText() const;  // "3 findings", empty without a report

    static std::vector<std::string> keywordHints(const std::vector<KeywordState>& keywords);
    static std::vector<std::string> competitorObservations(const std::vector<CompetitorContext>& competitors);
    static std::vector<FindingGroup> findingGroups(const std::vector<AuditFinding>& findings);
    static ListingTone scoreTone(std::int64_t score);
    static QString severityLabel(AuditFinding::Severity severity);
    static ListingTone severityTone(AuditFinding::Severity severity);

signals:
    void changed();

private:
    AdvisorSheetRun<AuditReport>::Steps beginRun();
    void setPhase(Phase phase);

    ManagedApp app_;
    Services services_;
    Phase phase_ = Phase::preparing;
    QString failureMessage_;
    std::optional<AuditReport> report_;
    AdvisorSheetRun<AuditReport> run_;  // last: destroyed first, waiting for the sheet's run
};

}  // namespace vantrel::app
