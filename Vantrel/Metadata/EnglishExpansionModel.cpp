/*
 * Turns one base keywords text into one editable text per English locale and sends the edited
 * texts to App Store Connect. Two separate states drive it: step_ moves through generation and
 * review, while applyState_ follows the sending, and the one changed() signal announces both.
 * Workers get copies of what they need, and their callbacks store the results in the model. Each
 * result is stored before its state is set, because setting the state emits the signal that makes
 * listeners read it. Generation starts from the input step alone, so a second run after review or
 * failure needs back() first.
 */
#include "Vantrel/Metadata/EnglishExpansionModel.hpp"

#include <algorithm>

#include "Core/AI/ClaudeError.hpp"
#include "Core/ASO/ASOAdvisor.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Metadata/EnglishLocaleExpansion.hpp"
#include "Vantrel/ASO/ASOContextLoader.hpp"
#include "Vantrel/ASO/AdvisorFailureText.hpp"
#include "Vantrel/ASO/StoredKeyApply.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

namespace {

constexpr double aiCacheLifetime = 86400;
constexpr std::int64_t generationTokens = 4000;

// Decides which locale codes may enter edited_. Both the generated entries and the user's edits
// pass through it, so the map never gains a key outside allLocales.
bool isEnglishLocale(const std::string& locale) {
    const auto& all = EnglishLocaleExpansion::allLocales;
    return std::find(all.begin(), all.end(), locale) != all.end();
}

std::vector<std::string> englishLocales() {
    return {EnglishLocaleExpansion::allLocales.begin(), EnglishLocaleExpansion::allLocales.end()};
}

}  // namespace

EnglishExpansionModel::Services EnglishExpansionModel::Services::standard(const ManagedApp& app,
                                                                          std::shared_ptr<CoreStore> store,
                                                                          TaskPool& pool) {
    // The pool is a reference member without a default, so it has to be bound here, when the
    // struct is created; the other members can be filled in afterwards.
    Services services{.pool = pool};
    services.makeAIStack = [] {
        return ASOClaudeStack::make(
            AnthropicCredentialsLoader(std::make_shared<const KeychainStore>(KeychainStore::defaultService)),
            std::nullopt, aiCacheLifetime);
    };
    // The app and the shared pointer to the store are captured by value, so a load still running
    // on a worker keeps the store alive after the model is gone.
    services.loadContext = [app, store](std::stop_token stop) {
        return loadASOAppContext(app, *store, "us", CurlHTTPClient::shared(), stop);
    };
    services.keychain = KeychainStore(KeychainStore::defaultService);
    services.clients = defaultASCClientFactory(CurlHTTPClient::shared());
    return services;
}

EnglishExpansionModel::EnglishExpansionModel(ManagedApp app, std::optional<std::string> prefilledBase,
                                             Services services, QObject* parent)
    : QObject(parent),
      app_(std::move(app)),
      services_(std::move(services)),
      baseKeywords_(prefilledBase.value_or(std::string())) {}

void EnglishExpansionModel::setStep(Step step) {
    step_ = step;
    Q_EMIT changed();
}

void EnglishExpansionModel::setBaseKeywords(const std::string& text) {
    // Unchanged text emits nothing, so a view that writes its text back on changed() does not
    // loop.
    if (text == baseKeywords_)
        return;
    baseKeywords_ = text;
    Q_EMIT changed();
}

bool EnglishExpansionModel::canGenerate() const {
    return step_ == Step::input && !text::trimmedWhiteSpace(baseKeywords_).empty();
}

void EnglishExpansionModel::generate() {
    if (!canGenerate())
        return;
    // The trimmed base is fixed at this point and used for both the request and the filling of
    // missing locales. Editing the base field while the request runs therefore affects neither.
    const std::string base = text::trimmedWhiteSpace(baseKeywords_);
    setStep(Step::generating);
    // The functions are copied out of services_ so that the worker lambda does not capture the
    // model, which may be destroyed while the request runs.
    auto makeAIStack = services_.makeAIStack;
    auto loadContext = services_.loadContext;
    BackgroundOperation::detached<LocalizedKeywords>(
        this,
        [makeAIStack, loadContext, base] {
            const ASOClaudeStack::Components components = makeAIStack();
            const ASOAdvisor advisor(components.client, components.model, generationTokens);
            // A default-made stop token can never report a stop, so the context load always runs
            // to its end or throws.
            const AppContext context = loadContext(std::stop_token());
            return advisor.localizeKeywords(base, context, englishLocales());
        },
        [this, base](LocalizedKeywords result) { generated(std::move(result), base); },
        [this](std::exception_ptr error) {
            // The message comes first because setStep() emits changed(), and a listener showing
            // the failed step reads the message at once.
            failureMessage_ = advisorFailureText(error);
            setStep(Step::failed);
        },
        services_.pool);
}

// Builds a fresh map, so edits from an earlier generation are replaced. For example, with base
// "photo,edit" and a reply holding only en-US and fr-FR, en-US gets its own text, fr-FR is
// dropped, and the other three locales get "photo,edit".
void EnglishExpansionModel::generated(LocalizedKeywords result, const std::string& base) {
    std::map<std::string, std::string> edited;
    for (const auto& entry : result.entries)
        if (isEnglishLocale(entry.locale))
            edited[entry.locale] = entry.keywordsField;
    // try_emplace leaves an existing key alone, so the base fills gaps without replacing a
    // generated text. An entry that came back empty counts as present and stays empty.
    for (const auto& locale : EnglishLocaleExpansion::allLocales)
        edited.try_emplace(std::string(locale), base);
    // The reply is kept unfiltered next to the edited texts; applying takes only the rationale
    // from it.
    localized_ = std::move(result);
    edited_ = std::move(edited);
    setStep(Step::review);
}

void EnglishExpansionModel::back() {
    // During generation this does nothing, so the step cannot return to input and let a second
    // request start beside the first.
    if (step_ == Step::review || step_ == Step::failed)
        setStep(Step::input);
}

std::string EnglishExpansionModel::keywordsFor(const std::string& locale) const {
    const auto found = edited_.find(locale);
    return found == edited_.end() ? std::string() : found->second;
}

void EnglishExpansionModel::setKeywords(const std::string& locale, const std::string& text) {
    if (!isEnglishLocale(locale))
        return;
    const auto found = edited_.find(locale);
    if (found != edited_.end() && found->second == text)
        return;
    edited_[locale] = text;
    Q_EMIT changed();
}

// Over the limit is danger, and the last five characters up to and including the limit are
// warning. With a limit of 100, 94 is secondary, 95 to 100 are warning and 101 is danger. Adding 5
// to the count, rather than subtracting it from the limit, keeps the unsigned arithmetic from
// wrapping for limits below 5.
EnglishExpansionModel::Counter EnglishExpansionModel::charCounter(std::size_t count, std::size_t limit) {
    CounterTone tone = CounterTone::secondary;
    if (count > limit)
        tone = CounterTone::danger;
    else if (count + 5 >= limit)
        tone = CounterTone::warning;
    return {QStringLiteral("%1/%2").arg(count).arg(limit), tone};
}

EnglishExpansionModel::Counter EnglishExpansionModel::counterFor(const std::string& text) {
    return charCounter(text::graphemeCount(text), keywordsLimit);
}

std::size_t EnglishExpansionModel::totalCharacters() const {
    std::size_t total = 0;
    for (const auto& [locale, keywords] : edited_)
        total += text::graphemeCount(keywords);
    return total;
}

QString EnglishExpansionModel::totalsText() const {
    return QStringLiteral("Total indexed: %1 chars across %2 locales")
        .arg(totalCharacters())
        .arg(edited_.size());
}

QString EnglishExpansionModel::maximumText() const {
    // The ceiling is the limit per locale times the number of locales: 100 × 4 gives 400. It is a
    // sum only, so a total below it can still hide one locale over its own limit.
    return QStringLiteral("%1 / %2 max")
        .arg(totalCharacters())
        .arg(keywordsLimit * EnglishLocaleExpansion::allLocales.size());
}

bool EnglishExpansionModel::hasOverLimitLocale() const {
    return std::any_of(edited_.begin(), edited_.end(),
                       [](const auto& entry) { return text::graphemeCount(entry.second) > keywordsLimit; });
}

bool EnglishExpansionModel::canApply() const {
    return applyState_.kind != ApplyState::Kind::applying && !app_.appStoreId.empty() &&
           !hasOverLimitLocale();
}

QString EnglishExpansionModel::applyHelp() const {
    return app_.appStoreId.empty()
               ? QStringLiteral("Set the App Store ID first.")
               : QStringLiteral("Push each locale's keywords to the editable AppStoreVersion.");
}

void EnglishExpansionModel::setApplyState(ApplyState state) {
    applyState_ = std::move(state);
    Q_EMIT changed();
}

// Works on a snapshot of the edited texts: the entries are copied into the request, so typing
// while it runs does not change what is sent.
void EnglishExpansionModel::applyToASC() {
    if (app_.appStoreId.empty() || applyState_.kind == ApplyState::Kind::applying)
        return;
    LocalizedKeywords keywords;
    for (const auto& [locale, value] : edited_)
        if (!text::trimmedWhiteSpace(value).empty())
            keywords.entries.push_back({locale, value});
    if (localized_)
        keywords.rationale = localized_->rationale;
    // Set before the work starts, so that a second call made meanwhile stops at the check at the
    // top.
    setApplyState({ApplyState::Kind::applying, {}, false, {}});

    applyWithStoredKey<ASOMetadataApplier::LocalizedApplyResult>(
        this, services_.pool,
        {.appId = app_.id,
         .keychain = services_.keychain,
         .clients = services_.clients,
         .apply =
             [keywords, appStoreId = app_.appStoreId](const ASOMetadataApplier& applier) {
                 return applier.applyLocalizedKeywords(keywords, appStoreId, "IOS");
             },
         .applied = [this](ASOMetadataApplier::LocalizedApplyResult result) { recordApplied(result); },
         .keyProblem = [this](const QString& problem) { recordApplyFailure(problem); },
         .failed = [this](const QString& error) { recordApplyFailure(error); }});
}

void EnglishExpansionModel::recordApplied(const ASOMetadataApplier::LocalizedApplyResult& result) {
    ApplyState state{ApplyState::Kind::finished, {}, false, {}};
    // Starting from false for an empty result keeps "all applied" from being reported when there
    // was no outcome at all. From there one skipped or failed locale is enough to turn it false:
    // three applied and one skipped gives false, though each locale still gets its own text.
    bool allApplied = !result.outcomes.empty();
    for (const auto& [locale, outcome] : result.outcomes) {
        state.outcomes[locale] = outcomeText(outcome);
        allApplied = allApplied && outcome.kind == ASOMetadataApplier::Outcome::Kind::applied;
    }
    state.allApplied = allApplied;
    setApplyState(std::move(state));
}

void EnglishExpansionModel::recordApplyFailure(const QString& reason) {
    setApplyState({ApplyState::Kind::failed, {}, false, QStringLiteral("Couldn't apply: ") + reason});
}

QString EnglishExpansionModel::outcomeText(const ASOMetadataApplier::Outcome& outcome) {
    switch (outcome.kind) {
        case ASOMetadataApplier::Outcome::Kind::applied:
            return QStringLiteral("✓ pushed");
        case ASOMetadataApplier::Outcome::Kind::skipped:
            return QStringLiteral("⏭ skipped — ") + QString::fromStdString(outcome.reason);
        case ASOMetadataApplier::Outcome::Kind::failed:
            return QStringLiteral("✗ failed — ") + QString::fromStdString(outcome.reason);
    }
    // Reached only by a value outside the enumeration. With no default case in the switch,
    // compilers that check switches can warn when a new kind is added without a text.
    return {};
}

}  // namespace vantrel::app
