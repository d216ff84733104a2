// Vantrel/Metadata/EnglishExpansionModel.hpp
//
// The English locale expansion: from one base keywords field the AI advisor proposes coordinated,
// non-overlapping keywords fields for en-US, en-GB, en-AU and en-CA; the user reviews and edits them
// and applies them straight to the keywords of the app's editable iOS version on App Store Connect.
//
// Generation: the AI stack, the advisor context and the advisor's request run on a worker. The reply's
// entries fill the four locales (a later entry for a locale wins; a locale the reply lacks gets the
// trimmed base); entries for any other code are dropped, as no card would show them and applying them
// would write to a locale nobody reviewed.
//
// Apply: the stored key of the app (its own, else the global one), a client from the factory and the
// applier run on a worker; every locale whose text is not blank is sent as typed, sorted by code. A key
// that cannot be loaded ends in failed ("Couldn't apply: " and the reason), nothing sent; everything
// after that is one outcome per locale.
//
// Closing the sheet (destroying the model) stops neither a generation nor an apply; their results
// are dropped. Lengths are user-perceived characters.
//
// Thread-safety: GUI thread only; the services' functions run on a worker.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include <QObject>
#include <QString>

#include "Core/AI/AnthropicCredentialsLoader.hpp"
#include "Core/ASO/ASOAdvisorRecords.hpp"
#include "Core/ASO/ASOClaudeStack.hpp"
#include "Core/ASO/ASOMetadataApplier.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/KeychainStore.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"

namespace vantrel::app {

class EnglishExpansionModel : public QObject {
    Q_OBJECT
public:
    enum class Step { input, generating, review, failed };

    struct ApplyState {
        enum class Kind { idle, applying, finished, failed };
        Kind kind = Kind::idle;
        std::map<std::string, QString> outcomes;  // finished: locale to its outcome text
        bool allApplied = false;                  // finished: something was sent and all of it applied
        QString message;                          // failed
        friend bool operator==(const ApplyState&, const ApplyState&) = default;
    };

    enum class CounterTone { secondary, warning, danger };
    struct Counter {
        QString text;  // "42/100"
        CounterTone tone;
        friend bool operator==(const Counter&, const Counter&) = default;
    };

    struct Services {
        // Builds the AI components; throws when the cache or the cost log cannot be set up.
        std::function<ASOClaudeStack::Components()> makeAIStack{};
        // The advisor's context of the app for the storefront "us".
        std::function<AppContext(std::stop_token)> loadContext{};
        KeychainStore keychain{};
        ASCClientFactory clients{};
        TaskPool& pool;

        // The real services for an app: the AI stack in its default folder with a day's cache, the
        // context loader over libcurl, the default credential store and App Store Connect client.
        static Services standard(const ManagedApp& app, std::shared_ptr<CoreStore> store, TaskPool& pool);
    };

    static constexpr int keywordsLimit = 100;

    EnglishExpansionModel(ManagedApp app, std::optional<std::string> prefilledBase, Services services,
                          QObject* parent = nullptr);

    Step step() const { return step_; }
    const QString& failureMessage() const { return failureMessage_; }
    const std::string& baseKeywords() const { return baseKeywords_; }
    void setBaseKeywords(const std::string& text);
    bool canGenerate() const;
    void generate();
    // From review or failed back to the input; base, result and edits stay.
    void back();

    const std::optional<LocalizedKeywords>& localized() const { return localized_; }
    const std::map<std::string, std::string>& editedKeywords() const { return edited_; }
    std::string keywordsFor(const std::string& locale) const;
    void setKeywords(const std::string& locale, const std::string& text);

    static Counter charCounter(std::size_t count, std::size_t limit);
    static Counter counterFor(const std::string& text);
    std::size_t totalCharacters() const;
    QString totalsText() const;   // "Total indexed: 320 chars across 4 locales"
    QString maximumText() const;  // "320 / 400 max"

    bool hasOverLimitLocale() const;
    bool canApply() const;
    QString applyHelp() const;
    void applyToASC();
    const ApplyState& applyState() const { return applyState_; }

    static QString outcomeText(const ASOMetadataApplier::Outcome& outcome);

signals:
    void changed();

private:
    void setStep(Step step);
    void generated(LocalizedKeywords result, const std::string& base);
    void setApplyState(ApplyState state);
    void recordApplied(const ASOMetadataApplier::LocalizedApplyResult& result);
    void recordApplyFailure(const QString& reason);

    ManagedApp app_;
    Services services_;
    Step step_ = Step::input;
    QString failureMessage_;
    std::string baseKeywords_;
    std::optional<LocalizedKeywords> localized_;
    std::map<std::string, std::string> edited_;
    ApplyState applyState_;
};

}  // namespace vantrel::app
