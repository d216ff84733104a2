// Core/Metadata/MetadataStore.hpp
//
// Joins one metadata folder (the folder of one platform context) to App Store Connect. pull copies the
// six localized texts of the context's version and of the app's AppInfo into the working files and
// the shadow copy, so afterwards nothing is pending, except where a field was never on App Store Connect
// (no shadow copy) and holds text here while App Store Connect's is empty: that text stays, as a change
// (a localization a push created carries only the fields it sent). A local locale App Store Connect
// listed before but lists no more keeps its texts and loses its shadow copy (a warning of the summary
// says so), so it shows as a new locale that a push would create. push sends pending changes, all
// changed fields of one localization in one request (creating the localization when App Store Connect
// has none and it was never seen there), writes each accepted text into the shadow copy and returns
// exactly one PushOutcome per change. A change whose localization the last pull had (a shadow copy of
// its kind: version or app info) but App Store Connect no longer lists is held back as deleted there,
// overwrite or not: only a pull turns that locale into a new one a push may create.
// Both write their files atomically without flushing each one and flush the folders they wrote once,
// at the end (a pull also when it fails part-way), so a pull costs network time, not disk flushes.
//
// Errors: pull throws ASCError::missingCredentials for an empty app id (before any request or file
// operation), passes every client error on unchanged, and throws files::FileError from the folder;
// nothing written before a failure is rolled back. push throws only when the whole push is impossible:
// an empty app id, a context whose version is not editable ("READ_ONLY_CONTEXT"), or a failing listing
// of localizations or of the AppInfo; a failing update or create becomes failed outcomes of its
// changes, and the push goes on. Locale codes from App Store Connect that are not one plain path
// component are skipped by pull with a warning in the summary, and so is a locale whose place in the
// folder holds something other than a folder (a file; a symbolic link, never written through), named
// by its place below the metadata folder (the context's "ios/next/it"); the rest is pulled. A shadow
// copy that cannot be written leaves the outcome a success and is logged with its field.
//
// Thread-safety: a plain value without locks; run one pull or push per folder at a time. Requests are
// made one after another on the calling thread.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Metadata/MetadataFolder.hpp"
#include "Core/Metadata/PendingChange.hpp"
#include "Core/Stores/PlatformContext.hpp"

namespace vantrel {

struct PullSummary {
    std::optional<std::string> versionString;
    std::optional<std::string> appStoreState;
    std::optional<std::string> appInfoState;
    std::vector<std::string> locales;  // distinct, ascending by code point
    int writtenFields = 0;             // 4 per version localization, 2 per AppInfo localization
    std::vector<std::string> warnings;

    friend bool operator==(const PullSummary&, const PullSummary&) = default;
};

struct PushOutcome {
    PendingChange change;
    bool success = false;
    std::optional<std::string> errorMessage;  // absent on success
    // What App Store Connect held when the push read it ("" for a localization it does not have);
    // absent when the push could not read it.
    std::optional<std::string> liveValue{};
    // Not written: App Store Connect's value changed since the last pull (liveValue holds it).
    bool changedOnASC = false;
    // Not written: the localization was deleted on App Store Connect since the last pull.
    bool deletedOnASC = false;

    std::string id() const { return change.id(); }
    friend bool operator==(const PushOutcome&, const PushOutcome&) = default;
};

class MetadataStore {
public:
    static constexpr const char* noAppInfoWarning =
        "No editable AppInfo found — name and subtitle were not pulled.";
    static constexpr const char* noAppInfoPushMessage =
        "ASC has no AppInfo for this app — name and subtitle cannot be created. Add a localization in ASC "
        "web UI "
        "first.";
    static constexpr const char* changedOnASCMessage = "Changed on App Store Connect since the last pull.";
    static constexpr const char* deletedOnASCMessage =
        "This localization was deleted on App Store Connect since the last pull, so it is not created "
        "again. Pull to keep its texts here as a new locale, then push to create it.";

    // Called once per outcome, right after it was added: outcomes so far (1 for the first), the number
    // of changes given, and the outcome. The push waits for it to return.
    using PushProgress = std::function<void(std::size_t done, std::size_t total, const PushOutcome& outcome)>;

    explicit MetadataStore(MetadataFolder folder);

    const MetadataFolder& folder() const noexcept { return folder_; }

    PullSummary pull(const ASCClientProtocol& client, const std::string& appStoreId,
                     const PlatformContext& context, std::stop_token stop = {}) const;

    std::vector<PushOutcome> push(const ASCClientProtocol& client, const std::string& appStoreId,
                                  const std::vector<PendingChange>& changes, const PlatformContext& context,
                                  const std::string& sourceLocale,
                                  const std::set<std::string>& overwrite = {},
                                  const PushProgress& onProgress = {}, std::stop_token stop = {}) const;

private:
    void forgetLocalesNotListed(const std::set<std::string>& listed,
                                std::vector<std::string>& warnings) const;

    MetadataFolder folder_;
    Logger logger_;
};

}  // namespace vantrel
