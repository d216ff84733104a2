// Core/Screenshots/ScreenshotPusher.hpp
//
// Writes screenshots into the screenshot sets of one editable App Store
// version: `push` uploads tagged files per locale and display type (appending,
// or replacing what each touched set held), and `applyEdits` applies the
// editor's per-set deletions, uploads and order. One file is uploaded as
// reserve → upload the parts → commit with the file's MD5 (streamed in 1 MiB
// chunks). Nothing stops at the first problem: every set and file gets its
// outcome in the summary. Work is strictly sequential and every progress report
// is made before the work goes on.
//
// A replace uploads and commits the new screenshots first and deletes the set's
// earlier ones only once every new one of the set has arrived; otherwise the
// earlier ones stay and a warning says so. A set holding
// maxScreenshotsPerSet makes room one earlier screenshot at a time, just before
// an upload needs it; a warning names any so deleted when the replace then
// falls short. A stop therefore leaves a set's earlier screenshots in place,
// but for those a full set gave up for room.
//
// Errors: only the guards and the listing of the version's localizations throw:
// an empty App Store ID throws ASCError::missingCredentials; a version that is
// not editable throws ASCError::apiErrors whose text is the refusal ("Push
// refused — <badge> is not in an editable state."); the listing's error passes
// through. Once `stop` is requested, the group or edit at hand fails as
// "Cancelled." and every later one is recorded as cancelled without a request;
// the summary is still returned.
//
// Thread-safety: a plain value with no state between calls; calls may run on
// any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Screenshots/ScreenshotPushItem.hpp"
#include "Core/Screenshots/ScreenshotSetEdit.hpp"
#include "Core/Stores/PlatformContext.hpp"

namespace vantrel {

enum class ScreenshotPushMode { append, replaceSet };

struct ScreenshotPushSummary {
    // A set whose new order App Store Connect refused: a failure of its own, in no other list.
    struct FailedReorder {
        std::string locale;
        std::string displayType;
        std::string message;  // "<locale>/<display type>: reorder failed — <why>"
        friend bool operator==(const FailedReorder&, const FailedReorder&) = default;
    };

    std::int64_t uploaded = 0;
    std::int64_t deleted = 0;
    std::int64_t setsCreated = 0;
    std::vector<std::string> warnings;
    std::vector<std::string> failures;
    std::vector<std::filesystem::path> successfullyUploadedLocalURLs;  // applyEdits only
    std::vector<FailedReorder> failedReorders;                         // applyEdits only

    friend bool operator==(const ScreenshotPushSummary&, const ScreenshotPushSummary&) = default;
};

class ScreenshotPusher {
public:
    struct PushProgress {
        std::string stage;
        std::int64_t completed = 0;
        std::int64_t total = 0;
        friend bool operator==(const PushProgress&, const PushProgress&) = default;
    };
    using ProgressHandler = std::function<void(const PushProgress&)>;

    // What App Store Connect holds in one screenshot set at most.
    static constexpr std::int64_t maxScreenshotsPerSet = 10;

    ScreenshotPusher(PlatformContext context, std::string appStoreId);

    const PlatformContext& context() const noexcept { return context_; }
    const std::string& appStoreId() const noexcept { return appStoreId_; }

    ScreenshotPushSummary push(const std::vector<ScreenshotPushItem>& items, ScreenshotPushMode mode,
                               const ASCClientProtocol& client, const ProgressHandler& onProgress = {},
                               std::stop_token stop = {}) const;

    ScreenshotPushSummary applyEdits(const std::vector<ScreenshotSetEdit>& edits,
                                     const ASCClientProtocol& client, const ProgressHandler& onProgress = {},
                                     std::stop_token stop = {}) const;

    // 32 lower-case hex digits of the file's MD5. Throws files::FileError when it
    // cannot be read.
    static std::string md5HexChecksum(const std::filesystem::path& file);

private:
    void checkGuards(const std::string& refusalEnding) const;
    // Reserve, upload, commit; returns the new screenshot's id. A failure after
    // the reservation deletes the reservation (best effort) before it is thrown.
    std::string pushOneAndReturnId(const std::filesystem::path& file, const std::string& setId,
                                   const ASCClientProtocol& client, std::stop_token stop,
                                   const std::string& statFailurePrefix) const;
    std::string findOrCreateSet(const std::string& localizationId, const std::string& displayType,
                                const ASCClientProtocol& client, std::stop_token stop,
                                ScreenshotPushSummary& summary) const;

    PlatformContext context_;
    std::string appStoreId_;
};

// The user text of any error the upload meets: ASCError's description, else
// what().
std::string screenshotErrorText(const std::exception& error);

}  // namespace vantrel
