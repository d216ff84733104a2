// Core/ASO/ASOMetadataApplier.hpp
//
// Writes AI store-optimisation suggestions straight to App Store Connect, past the metadata folder: a
// rewrite's title and subtitle to the AppInfo localization of the source locale and its keywords field
// to that locale's localization of the platform's editable version; localized keywords fields each to
// their locale's version localization. Only localizations that already exist are updated; nothing is
// created and nothing local is written (the texts reach the folder with the next pull).
//
// Errors: none leave the applier. Every missing target is a skipped outcome and every client error a
// failed outcome, each with a sentence for the user; a failure does not stop the following steps.
//
// Thread-safety: holds no mutable state; the client must outlive the applier. Calls are made one after
// another on the calling thread.
#pragma once

#include <map>
#include <stop_token>
#include <string>

#include "Core/ASO/ASOAdvisorRecords.hpp"
#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Metadata/LocalizationWriter.hpp"

namespace vantrel {

class ASOMetadataApplier {
public:
    struct ApplyResult {
        struct Outcome {
            enum class Kind { applied, skipped, failed };
            Kind kind = Kind::applied;
            std::string reason;  // empty for applied

            static Outcome applied() { return {Kind::applied, {}}; }
            static Outcome skipped(std::string reason) { return {Kind::skipped, std::move(reason)}; }
            static Outcome failed(std::string reason) { return {Kind::failed, std::move(reason)}; }
            friend bool operator==(const Outcome&, const Outcome&) = default;
        };

        Outcome appInfoUpdate;  // name and subtitle
        Outcome versionUpdate;  // keywords

        bool anyFailed() const;
        bool anyApplied() const;
        friend bool operator==(const ApplyResult&, const ApplyResult&) = default;
    };
    using Outcome = ApplyResult::Outcome;

    struct LocalizedApplyResult {
        std::map<std::string, Outcome> outcomes;  // by locale code

        bool anyFailed() const;
        bool anyApplied() const;
        friend bool operator==(const LocalizedApplyResult&, const LocalizedApplyResult&) = default;
    };

    explicit ASOMetadataApplier(const ASCClientProtocol& client)
        : client_(client), writer_(client, {.createsAllowed = false}) {}

    // `platform` is App Store Connect's platform code ("IOS", "MAC_OS", "TV_OS", "VISION_OS").
    ApplyResult apply(const MetadataRewrite& variant, const std::string& appStoreId,
                      const std::string& platform, const std::string& sourceLocale,
                      std::stop_token stop = {}) const;
    LocalizedApplyResult applyLocalizedKeywords(const LocalizedKeywords& keywords,
                                                const std::string& appStoreId, const std::string& platform,
                                                std::stop_token stop = {}) const;

private:
    Outcome applyAppInfo(const MetadataRewrite& variant, const std::string& appStoreId,
                         const std::string& sourceLocale, std::stop_token stop) const;
    Outcome applyVersion(const MetadataRewrite& variant, const std::string& appStoreId,
                         const std::string& platform, const std::string& sourceLocale,
                         std::stop_token stop) const;

    const ASCClientProtocol& client_;
    // Updates only: a missing localization is left for the user to create on App Store Connect.
    LocalizationWriter writer_;
};

}  // namespace vantrel
