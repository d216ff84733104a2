// Vantrel/Generator/Illustrations/IllustrationLibrary.hpp
//
// The pictures a user can drop on a slide: the image files (png, svg, jpg, jpeg, webp, heic, in any
// letter case) under the shipped "<resources>/Illustrations" and, once chosen, under a folder of the
// user's, whose bookmark is kept in the settings under "Pondrel.IllustrationLibrary.CustomFolderBookmark".
// Shipped assets come first; within each group by display name in the locale's case-insensitive order,
// ties in the order found. Scans go to any depth, do not follow folder links, list only entries that
// are or lead to regular files (no pipes, devices or dangling links), skip hidden entries and any path
// holding "/.trash/" in any case, and pass over what cannot be read.
//
// Construction restores the folder (a stale bookmark is made anew; a failure to resolve sets
// lastError "Could not resolve saved library folder: …" and runs without the folder) and reloads.
// reload() scans on the runner and sets assets when done; a reload asked for while a scan runs
// follows it. setCustomFolder() bookmarks the folder (failing with "Could not save folder bookmark: …"
// and nothing changed), stores it, clears lastError and reloads. Each failure is also logged under
// "Library". Setting a property to its current value signals nothing.
//
// Thread-safety: GUI thread only; the scans run on the pool.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Foundation/FilePicker.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Generator/Illustrations/IllustrationAsset.hpp"

namespace vantrel::app {

class IllustrationLibrary : public QObject {
    Q_OBJECT
public:
    static constexpr const char* userDefaultsBookmarkKey = "Pondrel.IllustrationLibrary.CustomFolderBookmark";

    struct Services {
        AppSettings* settings = &AppSettings::shared();
        TaskPool& pool;
        std::filesystem::path shippedFolder{};  // <resources>/Illustrations
    };

    // The library over the program's resources, scanning on `pool`.
    static std::unique_ptr<IllustrationLibrary> standard(TaskPool& pool);

    explicit IllustrationLibrary(Services services, QObject* parent = nullptr);

    const std::vector<IllustrationAsset>& assets() const { return assets_; }
    const std::optional<std::filesystem::path>& customFolderURL() const { return customFolderURL_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    bool isScanning() const { return scan_.isRunning(); }

    // "people", "objects", "abstract", "threed", "3d" first where present, then the rest in plain order.
    std::vector<std::string> categories() const;
    std::vector<IllustrationAsset> assets(const std::string& category) const;

    void reload();
    // The folder panel ("Use as illustration library"); false when cancelled or not taken.
    bool chooseFolder(FilePicker& picker);
    bool setCustomFolder(const std::filesystem::path& folder);
    void forgetCustomFolder();
    void setCustomFolderURL(std::optional<std::filesystem::path> folder);

    // One tree's assets in the order found.
    static std::vector<IllustrationAsset> scan(const std::filesystem::path& root, bool isBundled);

signals:
    void assetsChanged();
    void customFolderURLChanged();
    void lastErrorChanged();

private:
    void restoreCustomFolder();
    void setAssets(std::vector<IllustrationAsset> assets);
    void setLastError(std::optional<QString> error);

    Services services_;
    BackgroundOperation scan_;
    bool reloadAgain_ = false;
    std::vector<IllustrationAsset> assets_;
    std::optional<std::filesystem::path> customFolderURL_;
    std::optional<QString> lastError_;
};

}  // namespace vantrel::app
