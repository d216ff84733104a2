// Vantrel/Screenshots/ScreenshotsController.hpp
//
// The per-app controller of the screenshot transfers: the pull of every context's screenshot catalog
// and the push of set edits to the selected context's version, reported through its own
// `screenshotsStatus`; a failed pull's text stays in `screenshotsPullError` until a pull succeeds, also
// when the status is dismissed. The folder, the contexts and the selected context's catalog are the app's
// metadata controller's: a pull hands it the contexts and the App Store ID it found and the catalogs it
// wrote; a push hands it the selected context's fresh catalog, then puts the uploaded local files in the
// Trash.
//
// A transfer is refused (false, changing nothing) while the app session's busy status is busy, while
// another transfer runs, and after stop(); the running transfer is marked in the session's status, so
// the session's other operations are refused meanwhile (a pull of the texts only beside a push).
// Completions run on the GUI thread once the work has ended.
// stop() (a pruned session) and the destructor request stop and wait for the work.
// Errors: none reach callers; they end in `failed` with the user's text and are logged.
//
// Thread-safety: GUI thread only; the statics keep no state and run on any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "Core/Foundation/Log.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Metadata/MetadataControllerInterface.hpp"
#include "Vantrel/Session/ScreenshotsControllerInterface.hpp"
#include "Vantrel/Session/SessionPart.hpp"

namespace vantrel::app {

class ScreenshotsController : public QObject, public ScreenshotsControllerInterface {
    Q_OBJECT
public:
    struct Services {
        // A fresh client for one operation under the app's key; may throw.
        StoredKeyClients ascClients{};
        TaskPool& pool;
    };

    ScreenshotsController(std::shared_ptr<MetadataControllerInterface> metadata, Services services,
                          QObject* parent = nullptr);
    ~ScreenshotsController() override;

    const std::optional<ScreenshotsCatalog>& screenshotsCatalog() const override;
    const OperationStatus& screenshotsStatus() const override { return screenshotsStatus_; }
    const std::optional<std::string>& screenshotsPullError() const override { return pullError_; }
    const std::optional<PlatformContext>& selectedContext() const override;
    const std::optional<std::filesystem::path>& resolvedFolderURL() const override;

    void reloadScreenshotsCatalog() override;
    bool pullScreenshots(std::function<void()> done) override;
    // `done` gets the summary of a push that reached App Store Connect.
    bool pushScreenshots(const std::vector<ScreenshotSetEdit>& edits,
                         std::function<void(std::optional<ScreenshotPushSummary>)> done) override;
    void clearScreenshotsStatus() override;

    bool canPull() const override;
    bool canPushScreenshots() const override;
    std::optional<QString> screenshotsPushDisabledReason() const override;

    void observeScreenshots(QObject* context, std::function<void()> changed) override;

    // Requests stop of the running transfer; later ones are refused. `ended` runs from the event loop
    // once no work runs.
    void stop(std::function<void()> ended) override;

    // Moves the uploaded files inside `screenshotsFolder` to the Trash, then removes the folders they
    // leave empty there; anything outside that folder is left alone. Never fails.
    static void removeUploadedLocalFiles(const std::vector<std::filesystem::path>& files,
                                         const std::filesystem::path& screenshotsFolder);
    static std::string screenshotsPullMessage(std::int64_t screenshots, int contexts, std::size_t locales,
                                              std::int64_t sets, std::size_t warnings);
    static std::string screenshotsPushMessage(const ScreenshotPushSummary& summary);

signals:
    void screenshotsStatusChanged();

private:
    MetadataControllerInterface& metadata() const { return part_.metadata(); }
    void setScreenshotsStatus(OperationStatus status);
    void markTransfer();
    // The metadata guards, with a running transfer counted as busy too.
    MetadataFacts facts() const;
    bool refused() const;

    Services services_;
    SessionPart part_;
    OperationStatus screenshotsStatus_;
    std::optional<std::string> pullError_;
};

}  // namespace vantrel::app
