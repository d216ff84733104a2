/*
 * Turns the editor's list of set changes into App Store Connect requests, one edit at a time and
 * in the order given. Each edit that has a localization runs through the same steps: get the set,
 * delete, upload, reorder. The order comes last because it needs the ids that the uploads hand
 * back. All edits write into one summary and share one progress count, and nested try blocks
 * decide how much work a single error ends.
 */
#include "Core/Screenshots/ScreenshotSetEdit.hpp"

#include <algorithm>
#include <map>

#include "Core/Foundation/Cancellation.hpp"
#include "Core/Screenshots/ScreenshotDisplayType.hpp"
#include "Core/Screenshots/ScreenshotPusher.hpp"

namespace vantrel {

namespace fs = std::filesystem;

ScreenshotPushSummary ScreenshotPusher::applyEdits(const std::vector<ScreenshotSetEdit>& edits,
                                                   const ASCClientProtocol& client,
                                                   const ProgressHandler& onProgress,
                                                   std::stop_token stop) const {
    checkGuards(" is not in an editable state.");
    // Edits that ask for nothing are dropped before the first request, so a list of empty ones
    // returns an untouched summary without going online. The pointers refer into `edits`, which
    // the caller holds for the whole call.
    std::vector<const ScreenshotSetEdit*> kept;
    for (const auto& edit : edits) {
        if (!edit.ascIdsToDelete.empty() || !edit.localsToUpload.empty() || !edit.finalOrder.empty())
            kept.push_back(&edit);
    }
    ScreenshotPushSummary summary;
    if (kept.empty())
        return summary;

    const auto report = [&](std::string stage, std::int64_t completed, std::int64_t total) {
        if (onProgress)
            onProgress({std::move(stage), completed, total});
    };
    // The total here counts edits; the later reports count deletions and uploads instead.
    report("Loading localizations\u2026", 0, static_cast<std::int64_t>(kept.size()));
    std::map<std::string, std::string> localizationIds;
    for (const auto& localization : client.getAppStoreVersionLocalizations(context_.versionId, stop))
        localizationIds[localization.attributes.locale] = localization.id;

    std::int64_t total = 0;
    // Two deletions and three uploads add 5 steps. An edit with only an order adds none, as
    // reordering isn't counted.
    for (const auto* edit : kept)
        total += static_cast<std::int64_t>(edit->ascIdsToDelete.size() + edit->localsToUpload.size());
    std::int64_t completed = 0;

    for (const auto* edit : kept) {
        const auto& locale = edit->locale;
        const auto& displayType = edit->displayType;
        // Uses `continue` rather than leaving the loop, so that each remaining edit gets its own
        // cancelled entry.
        if (stop.stop_requested()) {
            summary.failures.push_back(locale + "/" + displayType + ": " + OperationCancelled{}.what());
            continue;
        }
        const auto localization = localizationIds.find(locale);
        if (localization == localizationIds.end()) {
            summary.warnings.push_back(
                locale + ": no localization on ASC \u2014 create the locale first via Metadata.");
            continue;
        }
        // An error that reaches this outer try, such as a set that can't be found or created, ends
        // this edit alone; the loop goes on with the next one.
        try {
            const auto setId = findOrCreateSet(localization->second, displayType, client, stop, summary);

            const auto removing = locale + " \u00b7 " + ScreenshotDisplayType::displayName(displayType) +
                                  " \u00b7 removing existing";
            for (const auto& id : edit->ascIdsToDelete) {
                // Stands outside the inner try on purpose: a cancellation must reach the outer
                // catch and skip the rest of the edit, reorder included. Inside, it would count as
                // one failed deletion and the loop would go on.
                throwIfCancelled(stop);
                report(removing, completed, total);
                try {
                    client.deleteAppScreenshot(id, stop);
                    ++summary.deleted;
                } catch (const std::exception& error) {
                    summary.failures.push_back(locale + "/" + displayType + " delete " + id + ": " +
                                               screenshotErrorText(error));
                }
                // Advances after a failed deletion too, since progress measures attempts and not
                // successes.
                ++completed;
            }

            // Links each local path to its new screenshot id for the order tokens below. Failed
            // files have no entry, and a path listed twice keeps the id of its later upload.
            std::map<fs::path, std::string> uploadedIds;
            for (const auto& file : edit->localsToUpload) {
                throwIfCancelled(stop);
                const auto name = file.filename().string();
                report(locale + " \u00b7 " + name + " \u00b7 uploading", completed, total);
                try {
                    auto committed = pushOneAndReturnId(file, setId, client, stop, "Could not stat ");
                    uploadedIds[file] = committed.id;
                    ++summary.uploaded;
                    summary.successfullyUploadedLocalURLs.push_back(file);
                    summary.uploadedLocalFiles.push_back({file, std::move(committed.checksum)});
                } catch (const std::exception& error) {
                    summary.failures.push_back(name + " \u2192 " + locale + "/" + displayType + ": " +
                                               screenshotErrorText(error));
                }
                ++completed;
            }

            // Translates the wanted order into ids. With A to delete, x uploaded as 9 and y
            // failed, the tokens A, x, B, y become 9, B. Ids are left out because their deletion
            // was asked for, whether or not it succeeded.
            std::vector<std::string> order;
            for (const auto& token : edit->finalOrder) {
                if (const auto* asc = std::get_if<ScreenshotSetEdit::AscToken>(&token)) {
                    const auto& deleting = edit->ascIdsToDelete;
                    if (std::find(deleting.begin(), deleting.end(), asc->id) == deleting.end())
                        order.push_back(asc->id);
                } else if (const auto* local = std::get_if<ScreenshotSetEdit::LocalToken>(&token)) {
                    const auto found = uploadedIds.find(local->url);
                    if (found != uploadedIds.end())
                        order.push_back(found->second);
                }
            }
            // With no ids left there is nothing to arrange, so no request is made. A refused order
            // has its own catch, which keeps it out of `failures`.
            if (!order.empty()) {
                try {
                    client.reorderAppScreenshots(setId, order, stop);
                } catch (const std::exception& error) {
                    summary.failedReorders.push_back({locale, displayType,
                                                      locale + "/" + displayType +
                                                          ": reorder failed \u2014 " +
                                                          screenshotErrorText(error)});
                }
            }
        } catch (const std::exception& error) {
            summary.failures.push_back(locale + "/" + displayType + ": " + screenshotErrorText(error));
        }
    }
    return summary;
}

}  // namespace vantrel
