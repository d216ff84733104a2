/*
 * Derives the sidebar's groups and wording from the app list and each app's workspace summary.
 * groups() asks the index once for each app's bucket and builds one group for each bucket that
 * occurs, while the row helpers check the summary's optional headline before reading it. Nothing
 * is kept between calls.
 */
#include "Vantrel/Shell/SidebarModel.hpp"

#include <map>

#include "Core/Records/ASCPlatform.hpp"

namespace vantrel::app::SidebarModel {

// Two passes: the first counts apps per bucket, which fixes group order and sizes, and the second
// hands out the apps. With raw bucket values 2, 0, 2 for apps A, B, C, counts becomes {0:1, 2:2},
// place {0:0, 2:1}, and the result holds B, then A and C.
std::vector<Group> groups(const std::vector<ManagedApp>& apps, const WorkspaceIndex& index) {
    std::vector<WorkspaceIndex::Bucket> bucketOfApp;
    bucketOfApp.reserve(apps.size());
    std::map<WorkspaceIndex::Bucket, std::size_t> counts;  // ordered by raw value
    for (const auto& app : apps) {
        bucketOfApp.push_back(index.bucket(app));
        ++counts[bucketOfApp.back()];
    }
    std::vector<Group> result;
    std::map<WorkspaceIndex::Bucket, std::size_t> place;
    for (const auto& [bucket, count] : counts) {
        place[bucket] = result.size();
        result.push_back({bucket, {}});
        result.back().apps.reserve(count);
    }
    // Each bucket looked up here was counted above, so place[] finds an entry and never inserts
    // one.
    for (std::size_t at = 0; at < apps.size(); ++at)
        result[place[bucketOfApp[at]]].apps.push_back(apps[at]);
    return result;
}

QString sectionTitle(WorkspaceIndex::Bucket bucket) {
    // There is no default, so a compiler can warn about an enumerator left out; a value no case
    // matches gets the last title.
    switch (bucket) {
        case WorkspaceIndex::Bucket::attention:
            return QStringLiteral("Needs attention");
        case WorkspaceIndex::Bucket::inReview:
            return QStringLiteral("With Apple");
        case WorkspaceIndex::Bucket::live:
            return QStringLiteral("Live");
        case WorkspaceIndex::Bucket::notPulled:
            break;
    }
    return QStringLiteral("Not pulled yet");
}

std::optional<std::string> toneState(const WorkspaceIndex::Summary& summary) {
    // Both branches yield a temporary string, whose life the reference extends to the end of the
    // function.
    const auto& state = summary.headline ? summary.headline->appStoreState : std::string();
    if (!summary.headline || state == "PREPARE_FOR_SUBMISSION" || state == "DEVELOPER_REJECTED")
        return std::nullopt;
    return summary.headline->appStoreState;
}

std::optional<QString> versionText(const WorkspaceIndex::Summary& summary) {
    if (!summary.headline || summary.headline->versionString.empty())
        return std::nullopt;
    return QString::fromStdString(summary.headline->versionString);
}

QString rowTooltip(const ManagedApp& app, const WorkspaceIndex::Summary& summary) {
    if (!summary.headline)
        return QString::fromStdString(app.bundleId) + QStringLiteral(" — not pulled yet");
    const auto& headline = *summary.headline;
    // The headline's own wording wins; the label of its state class stands in when it has none.
    const std::string label =
        headline.friendlyStateLabel().value_or(std::string(displayLabel(headline.stateClass)));
    return QString::fromStdString(std::string(displayName(headline.platform)) + " " + label + " · v" +
                                  headline.versionString);
}

QString appCountText(std::size_t count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" app") : QStringLiteral(" apps"));
}

QString importTooltip() {
    return QStringLiteral("Import from App Store Connect or add manually (Ctrl+N)");
}

QString removalTitle(const ManagedApp& app) {
    return QStringLiteral("Remove \"") + QString::fromStdString(app.displayName) + QStringLiteral("\"?");
}

QString removalMessage(const QString& documentsFolder) {
    return QStringLiteral("Vantrel will stop tracking this app — the local metadata files in ") +
           documentsFolder +
           QStringLiteral(
               "/Pondrel/ stay on disk so you can re-import them later. Tracked keywords, push history "
               "and review snapshots for this app are deleted.");
}

std::optional<ManagedApp> deletionTarget(const std::optional<SidebarSelection>& selection,
                                         const std::vector<ManagedApp>& apps) {
    if (!selection || selection->kind != SidebarSelection::Kind::app)
        return std::nullopt;
    // An id no longer in the list ends the loop without a match. The caller gets a copy of the
    // app, not a reference into the list.
    for (const auto& app : apps) {
        if (app.id == selection->appID)
            return app;
    }
    return std::nullopt;
}

}  // namespace vantrel::app::SidebarModel
