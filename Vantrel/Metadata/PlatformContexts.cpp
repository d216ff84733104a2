/*
 * Walks the versions once, drops those that cannot be mapped, keeps the first for each platform
 * and state class, then sorts what is left. Keeping the first depends on the input's order, so
 * that step has to finish before the sort. For iOS versions 1.0 (live), 1.1 (editable) and 1.2
 * (editable), the result is 1.1, then 1.0.
 */
#include "Vantrel/Metadata/PlatformContexts.hpp"

#include <algorithm>
#include <iterator>

namespace vantrel::app {

namespace {

std::size_t platformRank(ASCPlatform platform) {
    const auto found =
        std::find(ASCPlatformPreferredOrder.begin(), ASCPlatformPreferredOrder.end(), platform);
    // A platform absent from the list ranks one past its last index, behind the listed ones.
    return static_cast<std::size_t>(std::distance(ASCPlatformPreferredOrder.begin(), found));
}

}  // namespace

std::vector<PlatformContext> makeContexts(
    const std::vector<ASCResource<AppStoreVersionAttributes>>& versions) {
    std::vector<PlatformContext> contexts;
    for (const auto& version : versions) {
        const auto& attributes = version.attributes;
        if (!attributes.platform || !attributes.appStoreState || !attributes.versionString)
            continue;
        const auto platform = platformFromRawValue(*attributes.platform);
        const auto stateClass = AppStoreVersionStateSets::classify(*attributes.appStoreState);
        if (!platform || !stateClass)
            continue;
        PlatformContext context{*platform, *stateClass, *attributes.versionString, *attributes.appStoreState,
                                version.id};
        const bool taken = std::any_of(contexts.begin(), contexts.end(), [&](const PlatformContext& kept) {
            return kept.platform == context.platform && kept.stateClass == context.stateClass;
        });
        if (!taken)
            contexts.push_back(std::move(context));
    }
    std::sort(contexts.begin(), contexts.end(), [](const PlatformContext& a, const PlatformContext& b) {
        // Platform and class are unique among the kept contexts, so these two keys never tie.
        if (a.platform != b.platform)
            return platformRank(a.platform) < platformRank(b.platform);
        // True for editable against live alone; equal classes give false, as std::sort needs a
        // strict ordering.
        return a.stateClass == AppStoreVersionStateClass::editable &&
               b.stateClass == AppStoreVersionStateClass::live;
    });
    return contexts;
}

}  // namespace vantrel::app
