/*
 * Uploads local screenshots to the sets of one app version, either adding to a set or replacing
 * its contents. push groups the items by locale and display type, finds or creates the set of each
 * group, and sends each file through reserve, upload and commit. Guard failures and a failed
 * loading of the localizations throw to the caller; later errors are collected in the summary so
 * that other groups still get their turn. In replace mode the earlier screenshots are removed
 * after the new ones have arrived, except those that must go first because the set is full.
 */
#include "Core/Screenshots/ScreenshotPusher.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <system_error>
#include <utility>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Screenshots/ScreenshotDisplayType.hpp"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// Bytes read at a time, so a checksum's memory use does not grow with the file.
constexpr std::size_t kChecksumChunk = 1048576;

void report(const ScreenshotPusher::ProgressHandler& onProgress, std::string stage, std::int64_t completed,
            std::int64_t total) {
    if (onProgress)
        onProgress({std::move(stage), completed, total});
}

// The file's size, or the file system's error; a missing or unreadable file
// fails here, before any request is made for it.
std::int64_t statFile(const fs::path& file, const std::string& statFailurePrefix) {
    std::error_code error;
    const auto status = fs::status(file, error);
    if (error)
        throw files::FileError(file, error.message());
    if (!fs::is_regular_file(status))
        throw ASCError::networkFailure(statFailurePrefix + file.filename().string());
    const auto size = fs::file_size(file, error);
    if (error)
        throw ASCError::networkFailure(statFailurePrefix + file.filename().string());
    return static_cast<std::int64_t>(size);
}

// Replace mode deletes before it uploads, so every file must be readable before
// anything is deleted.
void requireReadable(const fs::path& file) {
    statFile(file, "Could not stat file ");
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw files::FileError(file, std::strerror(errno));
}

// How a report names a screenshot of App Store Connect: its file name, and its id.
std::string shotLabel(const ASCResource<AppScreenshotAttributes>& shot) {
    // A missing or empty file name leaves the id alone as the label.
    const auto& name = shot.attributes.fileName;
    return (name && !name->empty() ? *name + " (" + shot.id + ")" : shot.id);
}

// A replace whose new screenshots did not all arrive keeps what the set held; a full set may already
// have lost some to make room, and the warning names them.
void keepEarlier(ScreenshotPushSummary& summary, const std::string& where,
                 const std::vector<ASCResource<AppScreenshotAttributes>>& earlier,
                 const std::vector<std::string>& madeRoomBy, std::int64_t missing, std::int64_t asked) {
    // Nothing was in the set before, so there is nothing to say about keeping it; the failed
    // uploads already have their own entries in failures.
    if (earlier.empty() && madeRoomBy.empty())
        return;
    // The count covers only what is still in the set; those deleted to make room have left the
    // list and are named separately below.
    std::string warning = where + ": " + std::to_string(missing) + " of " + std::to_string(asked) +
                          " new screenshot(s) did not arrive, so the set keeps its " +
                          std::to_string(earlier.size()) + " earlier one(s)";
    if (!madeRoomBy.empty()) {
        std::string names;
        for (const auto& label : madeRoomBy)
            names += (names.empty() ? "" : ", ") + label;
        warning += "; deleted to make room: " + names;
    }
    summary.warnings.push_back(warning + ".");
}

}  // namespace

std::string screenshotErrorText(const std::exception& error) {
    // An ASCError is shown by its description, other exceptions by what().
    if (const auto* asc = dynamic_cast<const ASCError*>(&error))
        return asc->description();
    return error.what();
}

ScreenshotPusher::ScreenshotPusher(PlatformContext context, std::string appStoreId)
    : context_(std::move(context)), appStoreId_(std::move(appStoreId)) {}

void ScreenshotPusher::checkGuards(const std::string& refusalEnding) const {
    // Checked before the state, so an empty app id is reported as missing credentials even when
    // the version is not editable either.
    if (appStoreId_.empty())
        throw ASCError::missingCredentials();
    if (!AppStoreVersionStateSets::editableRawStates().contains(context_.appStoreState)) {
        // A refusal, not a connection problem: its text is shown as it stands.
        ASCError::APIError refusal;
        refusal.detail = "Push refused \u2014 " + context_.shortBadge() + refusalEnding;
        throw ASCError::apiErrors({refusal});
    }
}

std::string ScreenshotPusher::md5HexChecksum(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw files::FileError(file, std::strerror(errno));
    crypto::MD5Stream digest;
    std::string chunk(kChecksumChunk, '\0');
    // The last read usually comes up short and sets eof, so its bytes are digested before the
    // stream state is tested. A file of 2500000 bytes is read as 1048576, 1048576 and 402848. One
    // of exactly 1048576 needs a second read that returns 0, and an empty file gives the digest of
    // no bytes.
    while (true) {
        stream.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto count = stream.gcount();
        if (count > 0)
            digest.update(std::string_view(chunk.data(), static_cast<std::size_t>(count)));
        if (stream.bad())
            throw files::FileError(file, "read failed");
        if (count <= 0 || stream.eof())
            break;
    }
    return crypto::hexLower(digest.finish());
}

std::string ScreenshotPusher::pushOneAndReturnId(const fs::path& file, const std::string& setId,
                                                 const ASCClientProtocol& client, std::stop_token stop,
                                                 const std::string& statFailurePrefix) const {
    // The size goes into the reservation, so it is taken first; a file that fails here leaves
    // nothing on the server to clean up.
    const auto size = statFile(file, statFailurePrefix);
    const auto name = file.filename().string();
    const auto reservation = client.reserveAppScreenshot(setId, name, size, stop);
    try {
        const auto& operations = reservation.attributes.uploadOperations;
        if (!operations || operations->empty())
            throw ASCError::networkFailure("ASC didn't return upload operations for " + name);
        client.uploadAppScreenshotBytes(*operations, file, stop);
        const auto checksum = md5HexChecksum(file);
        client.commitAppScreenshot(reservation.id, checksum, stop);
    } catch (...) {
        // Leave no uncommitted screenshot behind in the set.
        try {
            // Takes an empty stop token, so the clean-up does not see a cancellation that ended
            // the upload. An error from the delete is swallowed, and the rethrow below passes on
            // the original one.
            client.deleteAppScreenshot(reservation.id, {});
        } catch (...) {
        }
        throw;
    }
    return reservation.id;
}

std::string ScreenshotPusher::findOrCreateSet(const std::string& localizationId,
                                              const std::string& displayType, const ASCClientProtocol& client,
                                              std::stop_token stop, ScreenshotPushSummary& summary) const {
    // The first set with exactly this type is used. Creating one counts in the summary at once,
    // and stays counted even if every upload into it fails later.
    for (const auto& set : client.getAppScreenshotSets(localizationId, stop)) {
        if (set.attributes.screenshotDisplayType == displayType)
            return set.id;
    }
    const auto created = client.createAppScreenshotSet(localizationId, displayType, stop);
    ++summary.setsCreated;
    return created.id;
}

ScreenshotPushSummary ScreenshotPusher::push(const std::vector<ScreenshotPushItem>& items,
                                             ScreenshotPushMode mode, const ASCClientProtocol& client,
                                             const ProgressHandler& onProgress, std::stop_token stop) const {
    // Comes before the check for an empty list, so even a push of nothing is refused in a state
    // that cannot be edited.
    checkGuards(
        " is not in an editable state. Switch to a "
        "Next/Prepare-for-submission context.");
    ScreenshotPushSummary summary;
    if (items.empty())
        return summary;

    // Counts every item, also those rejected or skipped below. Each such path must add its share
    // to completed, or the progress would not reach the total.
    const auto total = static_cast<std::int64_t>(items.size());
    report(onProgress, "Loading localizations\u2026", 0, total);
    std::map<std::string, std::string> localizationIds;  // the later of two with one locale wins
    for (const auto& localization : client.getAppStoreVersionLocalizations(context_.versionId, stop))
        localizationIds[localization.attributes.locale] = localization.id;

    std::int64_t completed = 0;
    // Groups in the order their first item comes; items keep their input order
    // within a group.
    std::vector<std::pair<std::pair<std::string, std::string>, std::vector<const ScreenshotPushItem*>>>
        groups;
    // The groups hold pointers into items, which stays unchanged for the whole call. An item
    // without a locale or display type fails here and joins no group.
    for (const auto& item : items) {
        if (item.locale.empty() || item.displayType.empty()) {
            summary.failures.push_back(item.fileURL.filename().string() + " \u2192 " + item.locale + "/" +
                                       item.displayType + ": missing locale or display type");
            ++completed;
            continue;
        }
        const auto key = std::make_pair(item.locale, item.displayType);
        auto found =
            std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
        if (found == groups.end()) {
            groups.push_back({key, {}});
            // Adding a group may move the vector's storage, so the iterator from the search can no
            // longer be used.
            found = groups.end() - 1;
        }
        found->second.push_back(&item);
    }

    for (const auto& [key, groupItems] : groups) {
        const auto& [locale, displayType] = key;
        const auto groupSize = static_cast<std::int64_t>(groupItems.size());
        // A stop seen between groups does not throw: each remaining group gets one failure line,
        // and the caller receives the summary of what was already done.
        if (stop.stop_requested()) {
            summary.failures.push_back(locale + "/" + displayType + ": " + OperationCancelled{}.what());
            completed += groupSize;
            continue;
        }
        const auto localization = localizationIds.find(locale);
        if (localization == localizationIds.end()) {
            auto warning = locale +
                           ": no localization on ASC \u2014 create the "
                           "locale first via the Metadata tab.";
            // Copied into the summary before the text is moved into the progress report. The items
            // of this group count as completed, but as a warning rather than a failure.
            summary.warnings.push_back(warning);
            completed += groupSize;
            report(onProgress, std::move(warning), completed, total);
            continue;
        }
        // Items of this group already added to completed, which the catch at the end needs to
        // avoid counting them twice.
        std::int64_t counted = 0;
        try {
            const bool replacing = mode == ScreenshotPushMode::replaceSet;
            if (replacing) {
                // Tests the whole group before a set is created or changed, so one unreadable file
                // stops the group with its old screenshots untouched.
                for (const auto* item : groupItems)
                    requireReadable(item->fileURL);
            }
            const auto setId = findOrCreateSet(localization->second, displayType, client, stop, summary);
            const auto where = locale + "/" + displayType;
            const auto cleaning =
                locale + " \u00b7 " + ScreenshotDisplayType::displayName(displayType) + " \u00b7 cleaning";
            // Replace mode: what the set held before goes only once the new screenshots are in.
            std::vector<ASCResource<AppScreenshotAttributes>> earlier;
            if (replacing)
                earlier = client.getAppScreenshots(setId, stop);
            // Tracks how full the set is by this code's own count: up after an upload that
            // succeeded, down after a deletion. In the other mode earlier stays empty and the
            // count has no effect.
            auto held = static_cast<std::int64_t>(earlier.size());
            std::vector<std::string> madeRoomBy;  // the earlier ones deleted before the uploads ended
            std::int64_t arrived = 0;
            for (const auto* item : groupItems) {
                throwIfCancelled(stop);
                // Deletes at most one per new file, from the end of the list. If the limit were
                // 10, with 9 held and 3 new files, the first goes in directly and the second and
                // third each remove one earlier screenshot first, leaving 7 for the final
                // clean-up. After a failed upload the freed place is still open, so the next file
                // deletes nothing.
                if (replacing && held >= maxScreenshotsPerSet && !earlier.empty()) {
                    // A full set takes a new screenshot only once an earlier one has gone.
                    report(onProgress, cleaning, completed, total);
                    client.deleteAppScreenshot(earlier.back().id, stop);
                    madeRoomBy.push_back(shotLabel(earlier.back()));
                    earlier.pop_back();
                    --held;
                    ++summary.deleted;
                }
                const auto name = item->fileURL.filename().string();
                report(onProgress, locale + " \u00b7 " + name + " \u00b7 uploading", completed, total);
                // A failed file is noted and the loop goes on to the next. Since arrived is not
                // raised, one failure is enough to keep the remaining earlier screenshots in
                // replace mode.
                try {
                    pushOneAndReturnId(item->fileURL, setId, client, stop, "Could not stat file ");
                    ++summary.uploaded;
                    ++arrived;
                    ++held;
                } catch (const std::exception& error) {
                    summary.failures.push_back(name + " \u2192 " + where + ": " + screenshotErrorText(error));
                }
                ++completed;
                ++counted;
            }
            if (replacing && arrived < groupSize) {
                keepEarlier(summary, where, earlier, madeRoomBy, groupSize - arrived, groupSize);
            } else if (replacing) {
                // Reached only when every new file of the group has arrived. A deletion that fails
                // is noted and the others are still tried, so the set may end up holding some old
                // screenshots beside the new ones.
                for (const auto& old : earlier) {
                    throwIfCancelled(stop);
                    report(onProgress, cleaning, completed, total);
                    try {
                        client.deleteAppScreenshot(old.id, stop);
                        ++summary.deleted;
                    } catch (const std::exception& error) {
                        summary.failures.push_back(where + ": could not delete the earlier " +
                                                   shotLabel(old) + " \u2014 " + screenshotErrorText(error));
                    }
                }
            }
        } catch (const std::exception& error) {
            auto failure = locale + "/" + displayType + ": " + screenshotErrorText(error);
            summary.failures.push_back(failure);
            // Adds only the items not yet counted: a group of 5 that stops after 2 adds 3. An
            // error during the final clean-up adds 0, since all items were counted by then.
            completed += groupSize - counted;
            report(onProgress, std::move(failure), completed, total);
        }
    }
    return summary;
}

}  // namespace vantrel
