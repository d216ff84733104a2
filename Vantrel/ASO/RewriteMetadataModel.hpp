// Vantrel/ASO/RewriteMetadataModel.hpp
//
// The AI metadata rewrite of one app: the user ticks target keywords among the app's tracked keywords
// (every storefront, in store order), the advisor proposes variants of title, subtitle and keywords
// field around them (three asked for, as many shown as come back), the user picks one and can push it
// to App Store Connect: title and subtitle to the editable app-info localization, the keywords field
// to the editable iOS version's localization, both of the source locale (trimmed; "en-US" when empty).
//
// Generation: the AI stack, the advisor's context of the app and the request run on a worker. A
// success replaces the variants and clears the pick; a failure keeps both and shows its text. Apply:
// the app's own key (ASCCredentialsLoader::appNameSpace; missing entries fall back to the global ones),
// a client and the applier run on a worker; the two outcomes become one line of text. Both run
// detached: closing the sheet (destroying the model) stops neither, and their results are dropped.
//
// "Apply to draft" needs a picked variant, no apply running, an App Store ID, and the pick within
// 30/30/100 (the applier would otherwise send an in-limit title beside a refused keywords field).
// Counts are user-perceived characters.
//
// Thread-safety: GUI thread only; the services' functions run on a worker.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Core/AI/AnthropicCredentialsLoader.hpp"
#include "Core/ASO/ASOAdvisorRecords.hpp"
#include "Core/ASO/ASOClaudeStack.hpp"
#include "Core/ASO/ASOMetadataApplier.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/KeychainStore.hpp"
#include "Core/Tracking/KeywordSnapshot.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"

namespace vantrel::app {

class RewriteMetadataModel : public QObject {
    Q_OBJECT
public:
    enum class Step { pickTargets, generating, pickVariant, failed };

    struct ApplyState {
        enum class Kind { idle, applying, success, failed };
        Kind kind = Kind::idle;
        QString message;
        friend bool operator==(const ApplyState&, const ApplyState&) = default;
    };

    // A tracked keyword with its latest snapshot, as the target list shows it.
    struct Target {
        TrackedKeyword keyword;
        std::optional<KeywordSnapshot> latest;
    };

    enum class CountTone { secondary, warning, danger };
    struct CharCount {
        QString text;  // "28/30"
        CountTone tone;
        friend bool operator==(const CharCount&, const CharCount&) = default;
    };

    struct Services {
        // Builds the AI components; throws when the cache or the cost log cannot be set up.
        std::function<ASOClaudeStack::Components()> makeAIStack{};
        // The advisor's context of the app in the sheet's storefront.
        std::function<AppContext(std::stop_token)> loadContext{};
        // The app's tracked keywords in store order, each with its latest snapshot.
        std::function<std::vector<Target>()> loadTargets{};
        KeychainStore keychain{};
        ASCClientFactory clients{};
        TaskPool& pool;
        StoreChanges* changes = nullptr;  // none: the targets are read once

        // The real services: the AI stack in its default folder with a day's cache, the context loader
        // over libcurl, the store's keywords, the default credential store and App Store Connect client.
        static Services standard(const ManagedApp& app, std::shared_ptr<CoreStore> store,
                                 StoreChanges& changes, const std::string& country, TaskPool& pool);
    };

    static constexpr std::size_t titleLimit = 30;
    static constexpr std::size_t subtitleLimit = 30;
    static constexpr std::size_t keywordsLimit = 100;

    RewriteMetadataModel(ManagedApp app, std::string country, Services services, QObject* parent = nullptr);

    const ManagedApp& app() const { return app_; }
    const std::string& country() const { return country_; }
    const std::vector<Target>& targets() const { return targets_; }
    // Reads the tracked keywords again; the model also does on the store's keyword changes of its app.
    void reloadTargets();

    Step step() const { return step_; }
    const QString& failureMessage() const { return failureMessage_; }
    QString caption() const;

    const std::set<std::string>& selectedTargets() const { return selected_; }
    bool isSelected(const std::string& id) const { return selected_.contains(id); }
    void toggleTarget(const std::string& id, bool on);
    QString selectionText() const;  // "3 targets selected"
    bool canGenerate() const;
    // The terms of the ticked keywords that still exist, in store order; equal terms are kept.
    std::vector<std::string> targetTerms() const;
    void generateVariants();
    void backToTargets();

    const std::vector<MetadataRewrite>& variants() const { return variants_; }
    const std::optional<std::size_t>& pickedVariantIndex() const { return picked_; }
    void selectVariant(std::size_t index);
    QString pickedText() const;  // "Variant 2 selected." or empty

    const ApplyState& applyState() const { return applyState_; }
    bool canApply() const;
    QString applyTooltip() const;
    void applyPickedVariant();
    void dismissApplyBanner();

    static bool isOverLimits(const MetadataRewrite& variant);
    static CharCount charCount(std::size_t count, std::size_t limit);
    static QString popText(const KeywordSnapshot& snapshot);   // "#3/10" or "—"
    static QString rankText(const KeywordSnapshot& snapshot);  // "#14" or "—"
    static QString outcomeLine(const ASOMetadataApplier::Outcome& outcome, const QString& label);
    static ApplyState applyMessage(const ASOMetadataApplier::ApplyResult& result);
    // The locale the apply writes to: the app's source locale trimmed, "en-US" when that is empty.
    static std::string applyLocale(const ManagedApp& app);

signals:
    void changed();

private:
    void setStep(Step step);
    void setApplyState(ApplyState state);

    ManagedApp app_;
    std::string country_;
    Services services_;
    std::vector<Target> targets_;
    Step step_ = Step::pickTargets;
    QString failureMessage_;
    std::set<std::string> selected_;
    std::vector<MetadataRewrite> variants_;
    std::optional<std::size_t> picked_;
    ApplyState applyState_;
};

}  // namespace vantrel::app
