// Core/Metadata/LocalizationWriter.hpp
//
// The one way texts reach a locale of an App Store version or of an app info: the localization App
// Store Connect has for that locale is updated with the texts; without one, a localization is created
// (when the policy allows creates) carrying the locale, the texts and, for each address the texts
// leave absent, the one the policy borrows from the localizations already there. A create answered as
// a duplicate (the locale arrived since the listing) means update: the localizations are listed again
// and the one of that locale is updated with the same texts.
//
// Callers list once and hand the listing in, so one listing serves many writes (and a tool can ask its
// questions, such as which privacy policy a new locale gets, before anything is written); the writer
// lists only after a duplicate. Each surface writes its own report texts from the result: updated,
// created (with the attributes the create sent, addresses included) or absent (no localization, and
// creates refused).
//
//   const LocalizationWriter writer(client, {.versionAddresses = Borrowing::fromEnglish()});
//   const auto result = writer.writeVersion(versionId, listing, "de-DE", {.keywords = "a,b"}, stop);
//
// Errors: the client's, unchanged: an update's, a create's that is no duplicate, the listing's after a
// duplicate, and the create's own when the new listing holds no localization of the locale.
//
// Thread-safety: keeps no state but the policy; the client must outlive the writer.
#pragma once

#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Metadata/FieldType.hpp"
#include "Core/Records/CreateBodies.hpp"
#include "Core/Records/PatchBodies.hpp"

namespace vantrel {

using VersionLocalizations = std::vector<ASCResource<AppStoreVersionLocalizationAttributes>>;
using AppInfoLocalizations = std::vector<ASCResource<AppInfoLocalizationAttributes>>;

// The first localization of exactly this locale, or nullptr. Locale codes are compared case-sensitively,
// so "de-de" does not find "de-DE".
template <class Attributes>
const ASCResource<Attributes>* findLocalization(const std::vector<ASCResource<Attributes>>& listing,
                                                const std::string& locale) {
    for (const auto& localization : listing) {
        if (localization.attributes.locale == locale)
            return &localization;
    }
    return nullptr;
}

// The text a localization holds of a field: the four version fields of a version localization, name
// and subtitle of an app-info one; "" when absent or not of that kind.
std::string versionFieldText(const AppStoreVersionLocalizationAttributes& attributes, FieldType field);
std::string appInfoFieldText(const AppInfoLocalizationAttributes& attributes, FieldType field);

class LocalizationWriter {
public:
    // Where a create takes an address the texts leave absent.
    struct Borrowing {
        enum class Rule {
            none,     // it stays absent
            english,  // en-US's value when en-US has the address (even empty), else the first non-empty one
                      // in listing order
            locale,   // the non-empty value of `locale`, else of en-US, else of the first locale in
                      // ascending order that has one, so that repeated pushes choose the same one
        };
        Rule rule = Rule::none;
        std::string locale{};  // Rule::locale only

        static Borrowing none() { return {}; }
        static Borrowing fromEnglish() { return {Rule::english, {}}; }
        static Borrowing fromLocale(std::string locale) { return {Rule::locale, std::move(locale)}; }
    };

    struct Policy {
        bool createsAllowed = true;
        Borrowing versionAddresses{};  // the support and marketing URLs of a new version localization
        Borrowing privacyPolicyUrl{};  // the privacy policy URL of a new app-info localization
    };

    enum class Outcome { updated, created, absent };

    template <class CreateAttributes>
    struct Result {
        Outcome outcome = Outcome::updated;
        std::optional<CreateAttributes> created{};  // what the create sent; Outcome::created only
    };
    using VersionResult = Result<VersionLocalizationCreateAttributes>;
    using AppInfoResult = Result<AppInfoLocalizationCreateAttributes>;

    LocalizationWriter(const ASCClientProtocol& client, Policy policy);

    VersionResult writeVersion(const std::string& versionId, const VersionLocalizations& listing,
                               const std::string& locale, const VersionLocalizationPatchAttributes& texts,
                               std::stop_token stop = {}) const;
    // `privacyPolicyUrl` goes only into a create (an update leaves the locale's policy as it is); absent,
    // the policy's borrowing fills it.
    AppInfoResult writeAppInfo(const std::string& appInfoId, const AppInfoLocalizations& listing,
                               const std::string& locale, const AppInfoLocalizationPatchAttributes& texts,
                               const std::optional<std::string>& privacyPolicyUrl = std::nullopt,
                               std::stop_token stop = {}) const;

    // The address a create borrows under `borrowing` from a listing.
    template <class Attributes>
    static std::optional<std::string> borrowed(const std::vector<ASCResource<Attributes>>& listing,
                                               std::optional<std::string> Attributes::*address,
                                               const Borrowing& borrowing);

private:
    const ASCClientProtocol& client_;
    Policy policy_;
};

template <class Attributes>
std::optional<std::string> LocalizationWriter::borrowed(const std::vector<ASCResource<Attributes>>& listing,
                                                        std::optional<std::string> Attributes::*address,
                                                        const Borrowing& borrowing) {
    const auto usable = [](const std::optional<std::string>& value) { return value && !value->empty(); };
    switch (borrowing.rule) {
        case Borrowing::Rule::none:
            return std::nullopt;
        case Borrowing::Rule::english: {
            if (const auto* english = findLocalization(listing, "en-US");
                english && english->attributes.*address)
                return english->attributes.*address;
            for (const auto& localization : listing) {
                if (usable(localization.attributes.*address))
                    return localization.attributes.*address;
            }
            return std::nullopt;
        }
        case Borrowing::Rule::locale: {
            std::map<std::string, std::string> byLocale;
            for (const auto& localization : listing) {
                if (usable(localization.attributes.*address))
                    byLocale[localization.attributes.locale] = *(localization.attributes.*address);
            }
            for (const std::string& preferred : {borrowing.locale, std::string("en-US")}) {
                if (const auto found = byLocale.find(preferred); found != byLocale.end())
                    return found->second;
            }
            if (!byLocale.empty())
                return byLocale.begin()->second;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace vantrel
