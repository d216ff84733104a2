// Vantrel/Screenshots/ScreenshotEditState.hpp
//
// The screenshots editor's model of one app: per locale and display type, the screenshots of the
// selected context's catalog beside the local image files of the app's folder ("screenshots/generated"
// and "screenshots/manual"), which of them go to the store (at most 10 a set) and in which order. Its
// edits feed the controller's screenshot push.
//
// reload() rebuilds every set from the catalog and the folders: App Store Connect screenshots come
// first, all chosen, local files after them unchosen. reloadKeepingArrangement() (after an import or
// new generated files) keeps the order, choice and staged deletions of every set whose App Store
// Connect part is unchanged; new files join such a set unchosen at the end.
//
// Scans, copies and trash moves only stat and copy files, so they run here on the GUI thread.
// changed() follows every change of the sets.
//
// Errors: importFiles throws ImportError before copying anything (no folder, an unsafe locale or
// display type, a destination that cannot be made); files that fail to copy come back as texts.
//
// Thread-safety: GUI thread only.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QObject>

#include "Core/Screenshots/ScreenshotPusher.hpp"
#include "Core/Screenshots/ScreenshotSetEdit.hpp"
#include "Vantrel/Screenshots/ScreenshotGroupState.hpp"
#include "Vantrel/Session/ScreenshotsControllerInterface.hpp"

namespace vantrel::app {

class ScreenshotEditState : public QObject {
    Q_OBJECT
public:
    struct ImportError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    static constexpr const char* noMetadataFolder =
        "Metadata folder bookmark could not be resolved — re-pick the folder in Settings.";

    explicit ScreenshotEditState(ScreenshotsControllerInterface& controller, QObject* parent = nullptr);

    void reload();
    void reloadKeepingArrangement();

    const std::map<GroupKey, ScreenshotGroupState>& groups() const { return groups_; }
    const ScreenshotGroupState* group(const GroupKey& key) const;
    // en-US first, then the others in ascending order.
    std::vector<std::string> locales() const;
    std::vector<std::string> displayTypes(const std::string& locale) const;
    static bool localeOrder(const std::string& left, const std::string& right);
    std::size_t totalSelectedCount() const;
    bool hasPendingChanges() const;
    const std::optional<std::string>& lastError() const { return lastError_; }

    void toggle(const GroupKey& key, const std::string& candidateId);
    void move(const GroupKey& key, const std::string& sourceId, const std::string& targetId);
    void stageASCDelete(const GroupKey& key, const std::string& candidateId);
    // False (with lastError) when the file could not be moved to the Trash.
    bool trashLocal(const GroupKey& key, const std::string& candidateId);
    std::vector<std::string> importFiles(const std::vector<std::filesystem::path>& files,
                                         const std::string& locale, const std::string& displayType);
    std::vector<ScreenshotSetEdit> makeEdits(ScreenshotPushMode mode) const;

    // The display type local files without a device folder belong to, by the selected platform.
    std::string defaultDisplayType() const;
    // True when the app's folder holds a generated or hand-placed screenshot the editor would show,
    // whatever the catalog holds.
    static bool hasLocalScreenshots(const std::filesystem::path& metadataFolder);

signals:
    void changed();

private:
    std::map<GroupKey, ScreenshotGroupState> build() const;
    void addLocalCandidates(std::map<GroupKey, ScreenshotGroupState>& groups) const;
    ScreenshotGroupState* mutableGroup(const GroupKey& key);

    ScreenshotsControllerInterface& controller_;
    std::map<GroupKey, ScreenshotGroupState> groups_;
    std::optional<std::string> lastError_;
};

}  // namespace vantrel::app
