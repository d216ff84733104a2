/*
 * Runs an AI audit of one app and turns its result into text, groups and tones for display.
 * start() and retry() pass beginRun to the AdvisorSheetRun, which receives one work function and
 * the callbacks for its progress. The work gathers context and keywords, condenses them into hint
 * lines and asks the advisor, using its own copy of the services and no member of the model. The
 * callbacks change the model, storing the result first and then calling setPhase, whose changed()
 * signal tells listeners to read it.
 */
#include "Vantrel/ASO/ASOAuditModel.hpp"

#include <cmath>

#include "Core/ASO/ASOAdvisor.hpp"
#include "Core/ASO/ASOScoringEngine.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"
#include "Vantrel/ASO/AdvisorServices.hpp"

namespace vantrel::app {

namespace {

constexpr std::int64_t auditTokens = 4000;

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Cuts toward zero instead of rounding, so 67.9 becomes "67".
std::string wholeScore(double score) {
    return std::to_string(static_cast<std::int64_t>(std::trunc(score)));
}

}  // namespace

ASOAuditModel::Services ASOAuditModel::Services::standard(const ManagedApp& app,
                                                          std::shared_ptr<CoreStore> store,
                                                          const std::string& country, TaskPool& pool) {
    // The pool is a reference and must be bound as the struct is created; the functions start
    // empty and are filled in below.
    Services services{.pool = pool};
    services.makeAIStack = makeStandardAdvisorStack;
    services.loadContext = standardContextLoader(app, store, country);
    // Captures the app's id by value and shares ownership of the store, because the function is
    // called later, after this method's arguments may be gone.
    services.loadKeywords = [appID = app.id, store] {
        std::vector<KeywordState> keywords;
        for (const auto& keyword : TrackedKeyword::forApp(*store, appID))
            keywords.push_back({keyword.term, keyword.latestSnapshot(*store)});
        return keywords;
    };
    return services;
}

ASOAuditModel::ASOAuditModel(ManagedApp app, Services services, QObject* parent)
    : QObject(parent), app_(std::move(app)), services_(std::move(services)), run_(this, services_.pool) {}

void ASOAuditModel::start() {
    run_.start([this] { return beginRun(); });
}

// Ignored outside the failed phase, so a repeated click cannot start a second run once beginRun
// has moved the phase back to preparing.
void ASOAuditModel::retry() {
    if (phase_ == Phase::failed)
        run_.retry([this] { return beginRun(); });
}

void ASOAuditModel::close() {
    run_.close();
}

void ASOAuditModel::setPhase(Phase phase) {
    phase_ = phase;
    Q_EMIT changed();
}

AdvisorSheetRun<AuditReport>::Steps ASOAuditModel::beginRun() {
    setPhase(Phase::preparing);
    AdvisorSheetRun<AuditReport>::Steps steps;
    steps.asking = [this] { setPhase(Phase::asking); };
    steps.ready = [this](AuditReport report) {
        // The report must be in place before setPhase, which emits changed() at once; a listener
        // would otherwise see ready with the old report or none.
        report_ = std::move(report);
        setPhase(Phase::ready);
    };
    steps.failed = [this](QString message) {
        failureMessage_ = std::move(message);
        setPhase(Phase::failed);
    };
    // Captures a copy of the services and not `this`, so the worker touches no member of the
    // model, whose state belongs to the GUI thread.
    steps.work = [services = services_](std::stop_token stop, const std::function<void()>& asking) {
        // An exception here, unlike one from the keywords below, is not caught and ends the work:
        // the audit needs the app's context.
        const AppContext context = services.loadContext(stop);
        std::vector<KeywordState> keywords;
        try {
            keywords = services.loadKeywords();
        } catch (const std::exception&) {
            keywords.clear();  // the audit goes ahead without the keyword lines
        }
        const auto hints = keywordHints(keywords);
        const auto observations = competitorObservations(context.competitors);
        // Called once the local gathering is finished, so time spent building the stack and
        // waiting for the answer counts as asking.
        asking();
        const ASOClaudeStack::Components components = services.makeAIStack();
        const ASOAdvisor advisor(components.client, components.model, auditTokens);
        return advisor.auditASO(context, hints, observations, stop);
    };
    return steps;
}

QString ASOAuditModel::subtitleText() const {
    return QStringLiteral("Kestrio audits everything we know about ") +
           QString::fromStdString(app_.displayName) + QStringLiteral(" and ranks the fixes by impact.");
}

QString ASOAuditModel::findingsText() const {
    // The phase is tested as well as the report, since a report from an earlier run stays in
    // report_ during a retry and after a failure.
    if (phase_ != Phase::ready || !report_)
        return {};
    const std::size_t count = report_->findings.size();
    return QStringLiteral("%1 finding%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

std::vector<std::string> ASOAuditModel::keywordHints(const std::vector<KeywordState>& keywords) {
    const ASOScoringEngine engine;
    std::vector<std::string> hints;
    for (const auto& keyword : keywords) {
        if (hints.size() == keywordHintLimit)
            break;
        std::string line = quoted(keyword.term);
        if (keyword.latest) {
            const auto& snapshot = *keyword.latest;
            // A full line reads "photo editor" in its quotes, then — diff 41, opp 67, rank #12. A
            // snapshot without our rank ends in "off-chart", which differs from a keyword with no
            // snapshot at all.
            line +=
                " — diff " + wholeScore(engine.difficulty(snapshot, keyword.term).score) + ", opp " +
                wholeScore(engine.opportunity(snapshot, keyword.term).score) + ", " +
                (snapshot.ourRank ? "rank #" + std::to_string(*snapshot.ourRank) : std::string("off-chart"));
        } else {
            line += " — never refreshed";
        }
        hints.push_back(std::move(line));
    }
    return hints;
}

std::vector<std::string> ASOAuditModel::competitorObservations(
    const std::vector<CompetitorContext>& competitors) {
    std::vector<std::string> lines;
    for (const auto& competitor : competitors) {
        if (lines.size() == competitorLineLimit)
            break;
        // Competitors skipped here do not use up the limit, which counts finished lines: if the
        // first three have no subtitle, the next five that have one are still listed.
        if (!competitor.subtitle || competitor.subtitle->empty())
            continue;
        lines.push_back(quoted(competitor.name) + " subtitle: " + quoted(*competitor.subtitle));
    }
    return lines;
}

std::vector<ASOAuditModel::FindingGroup> ASOAuditModel::findingGroups(
    const std::vector<AuditFinding>& findings) {
    std::vector<FindingGroup> groups;
    // The order of this list is the order of the groups. Findings keep their given order within a
    // group, and a severity without findings yields no group.
    for (const auto severity : {AuditFinding::Severity::critical, AuditFinding::Severity::important,
                                AuditFinding::Severity::niceToHave}) {
        FindingGroup group{severity, {}};
        for (const auto& finding : findings)
            if (finding.severity == severity)
                group.findings.push_back(finding);
        if (!group.findings.empty())
            groups.push_back(std::move(group));
    }
    return groups;
}

// The bounds belong to the lower band: 32 is danger, 33 and 65 are warning, 66 is success. Scores
// outside the usual range are not rejected; a negative one is danger.
ListingTone ASOAuditModel::scoreTone(std::int64_t score) {
    if (score <= 32)
        return ListingTone::danger;
    if (score <= 65)
        return ListingTone::warning;
    return ListingTone::success;
}

// The last severity breaks out to the final return, which also gives a value outside the
// enumerators a label. severityTone is built the same way, so the two agree.
QString ASOAuditModel::severityLabel(AuditFinding::Severity severity) {
    switch (severity) {
        case AuditFinding::Severity::critical:
            return QStringLiteral("Critical");
        case AuditFinding::Severity::important:
            return QStringLiteral("Important");
        case AuditFinding::Severity::niceToHave:
            break;
    }
    return QStringLiteral("Nice to have");
}

ListingTone ASOAuditModel::severityTone(AuditFinding::Severity severity) {
    switch (severity) {
        case AuditFinding::Severity::critical:
            return ListingTone::danger;
        case AuditFinding::Severity::important:
            return ListingTone::warning;
        case AuditFinding::Severity::niceToHave:
            break;
    }
    return ListingTone::secondary;
}

}  // namespace vantrel::app
