// Vantrel/Shell/SidebarModel.hpp
//
// The sidebar's rules, apart from its widgets: the apps grouped by bucket (only buckets with apps, in
// bucket order, each keeping the order of the apps given), the section titles, the state a row's
// dot takes its tone from, the version beside it, the row's tooltip, the footer's count, the import
// button's tooltip, the removal question and which app the Delete command removes.
//
// Thread-safety: pure functions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "Core/Stores/ManagedModels.hpp"
#include "Vantrel/Foundation/WorkspaceIndex.hpp"
#include "Vantrel/Shell/SidebarSelection.hpp"

namespace vantrel::app::SidebarModel {

struct Group {
    WorkspaceIndex::Bucket bucket;
    std::vector<ManagedApp> apps;
};

std::vector<Group> groups(const std::vector<ManagedApp>& apps, const WorkspaceIndex& index);
QString sectionTitle(WorkspaceIndex::Bucket bucket);
// The App Store state whose tone the row's dot shows; none for the neutral dot (no headline, a
// version being prepared for submission, or one the developer took out of review).
std::optional<std::string> toneState(const WorkspaceIndex::Summary& summary);
// The headline's version, when it has one.
std::optional<QString> versionText(const WorkspaceIndex::Summary& summary);
QString rowTooltip(const ManagedApp& app, const WorkspaceIndex::Summary& summary);
QString appCountText(std::size_t count);  // "0 apps", "1 app", "7 apps"
QString importTooltip();
QString removalTitle(const ManagedApp& app);
// `documentsFolder`: the user's documents folder, as the desktop names it.
QString removalMessage(const QString& documentsFolder);
// The app the Delete command acts on: the selected one, when it is among `apps`.
std::optional<ManagedApp> deletionTarget(const std::optional<SidebarSelection>& selection,
                                         const std::vector<ManagedApp>& apps);

}  // namespace vantrel::app::SidebarModel
