/*
 * Carries the rewrite sheet from ticked keywords to a push, with step_ as the state that says
 * which page shows. generateVariants() turns the ticks into terms, runs the advisor on a worker
 * and lands in pickVariant or failed; backToTargets() leads back to the list. The apply has its
 * own state beside step_, so its progress and outcome do not move the page. Fields are written
 * first and changed() is emitted last, so a listener that reads the model back sees the new values
 * together.
 */
#include "Vantrel/ASO/RewriteMetadataModel.hpp"

#include "Core/AI/ClaudeError.hpp"
#include "Core/ASO/ASOAdvisor.hpp"
#include "Core/ASO/AdvisorError.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Text.hpp"
#include "Vantrel/ASO/AdvisorFailureText.hpp"
#include "Vantrel/ASO/AdvisorServices.hpp"
#include "Vantrel/ASO/StoredKeyApply.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

namespace {

constexpr std::int64_t rewriteTokens = 4000;
constexpr std::int64_t variantCount = 3;

}  // namespace

RewriteMetadataModel::Services RewriteMetadataModel::Services::standard(const ManagedApp& app,
                                                                        std::shared_ptr<CoreStore> store,
                                                                        StoreChanges& changes,
                                                                        const std::string& country,
                                                                        TaskPool& pool) {
    // pool is a reference member, so it has to be bound in the initializer; the other services can
    // be assigned afterwards.
    Services services{.pool = pool};
    services.changes = &changes;
    services.makeAIStack = makeStandardAdvisorStack;
    services.loadContext = standardContextLoader(app, store, country);
    // The loader copies the app's id and shares the store, because it is called again on later
    // reloads, when the arguments of this function are gone.
    services.loadTargets = [appID = app.id, store] {
        std::vector<Target> targets;
        for (auto& keyword : TrackedKeyword::forApp(*store, appID)) {
            // The snapshot has to be read before the next line moves the keyword away.
            auto latest = keyword.latestSnapshot(*store);
            targets.push_back({std::move(keyword), std::move(latest)});
        }
        return targets;
    };
    services.keychain = KeychainStore(KeychainStore::defaultService);
    services.clients = defaultASCClientFactory(CurlHTTPClient::shared());
    return services;
}

RewriteMetadataModel::RewriteMetadataModel(ManagedApp app, std::string country, Services services,
                                           QObject* parent)
    : QObject(parent), app_(std::move(app)), country_(std::move(country)), services_(std::move(services)) {
    // The kind of change is ignored: a target carries its latest snapshot too, so a reload is due
    // even when the list of keywords stayed the same. Passing this as the context ends the
    // connection with the model.
    if (services_.changes)
        connect(services_.changes, &StoreChanges::keywordsChanged, this,
                [this](KeywordChange, const ChangedApps& apps) {
                    if (apps.touches(app_.id))
                        reloadTargets();
                });
    reloadTargets();
}

// Replaces the targets as a whole. The ticks in selected_ are not touched, so an id whose keyword
// has vanished stays there and is filtered out by targetTerms().
void RewriteMetadataModel::reloadTargets() {
    if (!services_.loadTargets)
        return;
    try {
        // The assignment happens only once the loader has returned, so a read that throws leaves
        // the previous list in place and emits nothing.
        targets_ = services_.loadTargets();
    } catch (const std::exception& error) {
        Logger(std::string(kLogSubsystem), "ASO")
            .error("Could not read the tracked keywords: " + std::string(error.what()));
        return;
    }
    Q_EMIT changed();
}

// Emits even when the step stays the same. Callers store what belongs to the step, such as the
// variants or the failure text, before they call it.
void RewriteMetadataModel::setStep(Step step) {
    step_ = step;
    Q_EMIT changed();
}

QString RewriteMetadataModel::caption() const {
    switch (step_) {
        case Step::pickTargets:
            return QStringLiteral(
                "Pick the keywords you want to rank for — Kestrio will pack them into 30/30/100.");
        case Step::generating:
            return QStringLiteral("Asking Kestrio — this usually takes 5–15s.");
        case Step::pickVariant:
            return QStringLiteral("Three variants generated. Pick one to copy fields out.");
        case Step::failed:
            return QStringLiteral("Generation failed — try again with different targets.");
    }
    return {};
}

// insert() and erase() report whether the set really changed, so ticking a ticked keyword or
// clearing an unticked one emits nothing.
void RewriteMetadataModel::toggleTarget(const std::string& id, bool on) {
    const bool changedSelection = on ? selected_.insert(id).second : selected_.erase(id) > 0;
    if (changedSelection)
        Q_EMIT changed();
}

QString RewriteMetadataModel::selectionText() const {
    const std::size_t n = selected_.size();
    // Only a count of one drops the plural: "1 target selected", but "0 targets selected".
    return QStringLiteral("%1 target%2 selected").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

bool RewriteMetadataModel::canGenerate() const {
    return step_ == Step::pickTargets && !selected_.empty();
}

std::vector<std::string> RewriteMetadataModel::targetTerms() const {
    std::vector<std::string> terms;
    // The walk goes over the targets and not over the set, since the set is sorted by id and would
    // lose the store order.
    for (const auto& target : targets_)
        if (selected_.contains(target.keyword.id))
            terms.push_back(target.keyword.term);
    return terms;
}

void RewriteMetadataModel::generateVariants() {
    // Also keeps a second request from starting while the step is generating.
    if (step_ != Step::pickTargets)
        return;
    const std::vector<std::string> terms = targetTerms();
    // canGenerate() looks only at the ticked ids, so it can be true while none of them matches a
    // current target; no request is sent then.
    if (terms.empty())
        return;
    setStep(Step::generating);
    // The worker gets copies of the two functions and the terms, and no this, because it may still
    // run after the model is destroyed.
    auto makeAIStack = services_.makeAIStack;
    auto loadContext = services_.loadContext;
    BackgroundOperation::detached<std::vector<MetadataRewrite>>(
        this,
        [makeAIStack, loadContext, terms] {
            // Building the stack can throw, so it happens inside the run, where the exception ends
            // in the failure callback below.
            const ASOClaudeStack::Components components = makeAIStack();
            const ASOAdvisor advisor(components.client, components.model, rewriteTokens);
            // A default stop token has no source behind it, so it never asks the loader to stop.
            const AppContext context = loadContext(std::stop_token());
            return advisor.rewriteMetadata(context, terms, variantCount);
        },
        [this](std::vector<MetadataRewrite> variants) {
            variants_ = std::move(variants);
            // The old pick is an index into the replaced list and would point at an unrelated
            // variant.
            picked_.reset();
            setStep(Step::pickVariant);
        },
        [this](std::exception_ptr error) {
            failureMessage_ = advisorFailureText(error);
            setStep(Step::failed);
        },
        services_.pool);
}

void RewriteMetadataModel::backToTargets() {
    if (step_ != Step::pickTargets)
        setStep(Step::pickTargets);
}

void RewriteMetadataModel::selectVariant(std::size_t index) {
    // An empty picked_ compares unequal to every index, so the first pick of variant 0 gets
    // through, while picking it again emits nothing.
    if (index >= variants_.size() || picked_ == index)
        return;
    picked_ = index;
    Q_EMIT changed();
}

QString RewriteMetadataModel::pickedText() const {
    return picked_ ? QStringLiteral("Variant %1 selected.").arg(*picked_ + 1) : QString();
}

// The checks run left to right: the pick must exist and lie within the list before the last one
// reads the variant.
bool RewriteMetadataModel::canApply() const {
    return picked_ && *picked_ < variants_.size() && applyState_.kind != ApplyState::Kind::applying &&
           !app_.appStoreId.empty() && !isOverLimits(variants_[*picked_]);
}

// Tests the missing App Store ID before the limits, so with both problems the ID is named. The
// other cases, a missing pick or a running apply among them, get the general text.
QString RewriteMetadataModel::applyTooltip() const {
    if (app_.appStoreId.empty())
        return QStringLiteral(
            "Set the App Store ID on this app first — Apply pushes title/subtitle/keywords to ASC.");
    if (picked_ && *picked_ < variants_.size() && isOverLimits(variants_[*picked_]))
        return QStringLiteral("Over Apple's 30/30/100 limits.");
    return QStringLiteral(
        "Push the picked variant's title + subtitle to AppInfo and keywords to the editable AppStoreVersion "
        "(source locale only).");
}

// An equal state, in kind and message, is swallowed without a signal.
void RewriteMetadataModel::setApplyState(ApplyState state) {
    if (state == applyState_)
        return;
    applyState_ = std::move(state);
    Q_EMIT changed();
}

void RewriteMetadataModel::applyPickedVariant() {
    if (!canApply())
        return;
    // A copy, since the worker needs the variant after this method returns and variants_ may be
    // replaced meanwhile.
    const MetadataRewrite variant = variants_[*picked_];
    // Set before the run starts: while this state stands canApply() is false, which blocks a
    // second push. One of the three callbacks below replaces it.
    setApplyState({ApplyState::Kind::applying, {}});

    applyWithStoredKey<ASOMetadataApplier::ApplyResult>(
        this, services_.pool,
        {.appId = app_.id,
         .keychain = services_.keychain,
         .clients = services_.clients,
         .apply =
             [variant, appStoreId = app_.appStoreId,
              locale = applyLocale(app_)](const ASOMetadataApplier& applier) {
                 // Runs on the worker and uses only the values captured on the GUI thread, the
                 // locale included.
                 return applier.apply(variant, appStoreId, "IOS", locale);
             },
         .applied = [this](ASOMetadataApplier::ApplyResult result) { setApplyState(applyMessage(result)); },
         .keyProblem =
             [this](const QString& problem) {
                 setApplyState(
                     {ApplyState::Kind::failed, QStringLiteral("Couldn't load ASC credentials: ") + problem});
             },
         .failed =
             [this](const QString& error) {
                 setApplyState({ApplyState::Kind::failed, error});
             }});
}

// A default state is idle with no message, so dismissing when there is no banner emits nothing.
void RewriteMetadataModel::dismissApplyBanner() {
    setApplyState({});
}

bool RewriteMetadataModel::isOverLimits(const MetadataRewrite& variant) {
    return !variant.fitsAppleLimits();
}

// The warning starts three characters before the limit. With a limit of 30, 26 is secondary, 27 to
// 30 are warning and 31 is danger. The 3 is added to the count because subtracting it from an
// unsigned limit below 3 would wrap around.
RewriteMetadataModel::CharCount RewriteMetadataModel::charCount(std::size_t count, std::size_t limit) {
    CountTone tone = CountTone::secondary;
    if (count > limit)
        tone = CountTone::danger;
    else if (count + 3 >= limit)
        tone = CountTone::warning;
    return {QStringLiteral("%1/%2").arg(count).arg(limit), tone};
}

QString RewriteMetadataModel::popText(const KeywordSnapshot& snapshot) {
    // The stored autocomplete rank counts from zero: rank 2 of 10 reads "#3/10". Both values must
    // be present.
    if (snapshot.autocompleteRank && snapshot.autocompleteTotal)
        return QStringLiteral("#%1/%2").arg(*snapshot.autocompleteRank + 1).arg(*snapshot.autocompleteTotal);
    return QStringLiteral("—");
}

QString RewriteMetadataModel::rankText(const KeywordSnapshot& snapshot) {
    // Unlike the autocomplete rank, this one is printed as stored, without adding one.
    return snapshot.ourRank ? QStringLiteral("#%1").arg(*snapshot.ourRank) : QStringLiteral("—");
}

QString RewriteMetadataModel::outcomeLine(const ASOMetadataApplier::Outcome& outcome, const QString& label) {
    const QString reason = QString::fromStdString(outcome.reason);
    switch (outcome.kind) {
        case ASOMetadataApplier::Outcome::Kind::applied:
            return QStringLiteral("✓ ") + label + QStringLiteral(" pushed");
        case ASOMetadataApplier::Outcome::Kind::skipped:
            return QStringLiteral("⏭ ") + label + QStringLiteral(" skipped (") + reason + QStringLiteral(")");
        case ASOMetadataApplier::Outcome::Kind::failed:
            return QStringLiteral("✗ ") + label + QStringLiteral(": ") + reason;
    }
    return {};
}

// Failure is tested first, so a pushed title beside a failed keywords field is reported as failed,
// with both halves in the text. When nothing failed and nothing was applied, the state is failed
// as well, with "Nothing applied — " in front.
RewriteMetadataModel::ApplyState RewriteMetadataModel::applyMessage(
    const ASOMetadataApplier::ApplyResult& result) {
    const QString text = outcomeLine(result.appInfoUpdate, QStringLiteral("title+subtitle")) +
                         QStringLiteral(" · ") +
                         outcomeLine(result.versionUpdate, QStringLiteral("keywords"));
    if (result.anyFailed())
        return {ApplyState::Kind::failed, text};
    if (result.anyApplied())
        return {ApplyState::Kind::success, text};
    return {ApplyState::Kind::failed, QStringLiteral("Nothing applied — ") + text};
}

std::string RewriteMetadataModel::applyLocale(const ManagedApp& app) {
    const std::string trimmed = text::trimmedWhiteSpace(app.sourceLocale);
    // A locale of nothing but white space also becomes "en-US".
    return trimmed.empty() ? std::string("en-US") : trimmed;
}

}  // namespace vantrel::app
