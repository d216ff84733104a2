// Vantrel/Session/ScreenshotsControllerInterface.hpp
//
// What the Screenshots tab and its editor read of an app's screenshots and ask of them, and the session
// stops: the catalog of the selected context, the screenshot status, why the last pull failed (until a
// pull succeeds), the folder and the context, the screenshot guards, and the pull and push.
// ScreenshotsController implements it; tests use a fake.
//
// Operations return at once; their completions run on the GUI thread once the work has ended
// (pushScreenshots hands back no summary when it was refused or failed before App Store Connect
// changed). observeScreenshots calls `changed` on the GUI thread after any of these members may read
// differently, until `context` is destroyed. stop() asks the running transfer to end and refuses later
// ones; `ended` runs from the event loop once no work runs.
//
// Thread-safety: GUI thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Core/Screenshots/ScreenshotPusher.hpp"
#include "Core/Screenshots/ScreenshotSetEdit.hpp"
#include "Core/Screenshots/ScreenshotsCatalog.hpp"
#include "Core/Stores/PlatformContext.hpp"
#include "Vantrel/Foundation/OperationStatus.hpp"

namespace vantrel::app {

class ScreenshotsControllerInterface {
public:
    virtual ~ScreenshotsControllerInterface() = default;

    virtual const std::optional<ScreenshotsCatalog>& screenshotsCatalog() const = 0;
    virtual const OperationStatus& screenshotsStatus() const = 0;
    virtual const std::optional<std::string>& screenshotsPullError() const = 0;
    virtual const std::optional<PlatformContext>& selectedContext() const = 0;
    virtual const std::optional<std::filesystem::path>& resolvedFolderURL() const = 0;

    virtual void reloadScreenshotsCatalog() = 0;
    virtual bool pullScreenshots(std::function<void()> done) = 0;
    virtual bool pushScreenshots(const std::vector<ScreenshotSetEdit>& edits,
                                 std::function<void(std::optional<ScreenshotPushSummary>)> done) = 0;
    virtual void clearScreenshotsStatus() = 0;

    virtual bool canPull() const = 0;
    virtual bool canPushScreenshots() const = 0;
    virtual std::optional<QString> screenshotsPushDisabledReason() const = 0;

    virtual void observeScreenshots(QObject* context, std::function<void()> changed) = 0;
    virtual void stop(std::function<void()> ended) = 0;
};

}  // namespace vantrel::app
