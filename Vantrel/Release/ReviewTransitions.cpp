/*
 * Turns a fresh fetch of an app's versions into a list of state changes by comparing it with the
 * contexts file the previous check left behind. targets() narrows the apps to those that can be
 * asked about. transitions() then takes one target, loads the old contexts, saves the fresh ones
 * over them and compares the two per platform. These functions keep nothing between checks but
 * that file, so a successful save sets the baseline for the next comparison.
 */
#include "Vantrel/Release/ReviewTransitions.hpp"

#include <algorithm>
#include <string_view>

#include "Core/Foundation/Text.hpp"
#include "Core/Stores/ContextsStore.hpp"
#include "Vantrel/Foundation/WorkspaceIndex.hpp"

namespace vantrel::app::ReviewTransitions {

namespace {

// The result points into the passed vector, which must outlive it. An editable context wins even
// when another one of the platform comes first; null means the platform does not occur.
const PlatformContext* contextOf(const std::vector<PlatformContext>& contexts, ASCPlatform platform) {
    const PlatformContext* live = nullptr;
    for (const auto& context : contexts) {
        if (context.platform != platform)
            continue;
        if (context.stateClass == AppStoreVersionStateClass::editable)
            return &context;
        if (!live)
            live = &context;
    }
    return live;
}

// The states a review cycle ends in: the next move of the version starts another.
bool endsReviewCycle(std::string_view state) {
    return state == "PREPARE_FOR_SUBMISSION" || state == "REJECTED" || state == "METADATA_REJECTED" ||
           state == "INVALID_BINARY" || state == "DEVELOPER_REJECTED";
}

}  // namespace

std::vector<Target> targets(const std::vector<ManagedApp>& apps) {
    std::vector<Target> result;
    for (const auto& app : apps) {
        auto appStoreId = text::trimmedHorizontal(app.appStoreId);
        if (!appStoreId.empty())
            result.push_back(
                {app.id, app.displayName, std::move(appStoreId), app.slug, app.metadataFolderBookmark});
    }
    return result;
}

std::vector<Change> transitions(const Target& target, const std::vector<PlatformContext>& live) {
    const auto folder = WorkspaceIndex::metadataFolderURL(target.slug, target.bookmark);
    if (!folder || live.empty())
        return {};
    const ContextsStore store(*folder);
    // Must run before save() below, which replaces the same file: loaded afterwards, the old
    // contexts would equal the fresh ones and no change would show.
    const auto previous = store.load();

    std::optional<std::string> selected = live.front().id();
    if (previous && previous->selectedContextId &&
        std::any_of(live.begin(), live.end(), [&](const PlatformContext& context) {
            return context.id() == *previous->selectedContextId;
        }))
        selected = previous->selectedContextId;
    try {
        store.save(live, selected);
    } catch (const std::exception&) {
        // The next check compares against the old file again; this check's changes still count.
    }

    if (!previous || previous->contexts.empty())
        return {};
    std::vector<Change> changes;
    for (const ASCPlatform platform : ASCPlatformPreferredOrder) {
        const PlatformContext* now = contextOf(live, platform);
        if (!now)
            continue;
        const PlatformContext* old = contextOf(previous->contexts, platform);
        if (old && old->versionString == now->versionString && old->appStoreState == now->appStoreState)
            continue;
        // From 1.2 on sale to 1.3 in PREPARE_FOR_SUBMISSION nothing is reported, but 1.3 going
        // from WAITING_FOR_REVIEW back to PREPARE_FOR_SUBMISSION is, since the version string is
        // the same.
        if (now->appStoreState == "PREPARE_FOR_SUBMISSION" &&
            !(old && old->versionString == now->versionString))
            continue;
        changes.push_back({target.id, target.name, platform, now->versionString,
                           old ? std::optional<std::string>(old->appStoreState) : std::nullopt,
                           now->appStoreState});
    }
    return changes;
}

bool startsReviewCycle(const Change& change) {
    // REJECTED to WAITING_FOR_REVIEW starts a cycle, WAITING_FOR_REVIEW to IN_REVIEW does not.
    // Without an old state only the new state decides.
    return change.newState == "PREPARE_FOR_SUBMISSION" ||
           (change.oldState && endsReviewCycle(*change.oldState));
}

}  // namespace vantrel::app::ReviewTransitions
