// Vantrel/Foundation/NotificationNames.hpp
//
// The names of the in-process notifications the application's parts send one another over the
// EventBus. Compared by their text.
#pragma once

namespace vantrel::app::NotificationNames {

inline constexpr const char* startCoachmarkTour = "Pondrel.startCoachmarkTour";
inline constexpr const char* openASCSettings = "Pondrel.openASCSettings";
// User info "appID": the app's id.
inline constexpr const char* metadataAutoPullRequested = "Pondrel.metadataAutoPullRequested";
// User info "appID": the app to show.
inline constexpr const char* selectAppRequested = "Vantrel.selectAppRequested";
// User info "source" and "changedAppIDs"; answered by a rebuild of the workspace index.
inline constexpr const char* metadataContextsPersisted = "Vantrel.metadataContextsPersisted";
// User info "appStoreId", "versionId" and "platform": a build was attached to an App Store version.
inline constexpr const char* buildAttachedToAppStoreVersion = "Pondrel.buildAttachedToAppStoreVersion";
// No user info: the background refresh stored a new snapshot of one keyword.
inline constexpr const char* localKeywordRefreshDidComplete = "Pondrel.localKeywordRefreshDidComplete";
// User info "appID": the app whose generated screenshots were written (renamed into place).
inline constexpr const char* localGeneratedScreenshotsDidChange =
    "Pondrel.localGeneratedScreenshotsDidChange";
// User info "appID": only that app's Screenshots tab opens the generator.
inline constexpr const char* openScreenshotGeneratorRequested = "Pondrel.openScreenshotGeneratorRequested";
inline constexpr const char* credentialsChanged = "com.quenlow.pondrel.ascCredentialsChanged";

}  // namespace vantrel::app::NotificationNames
