// Vantrel/Screenshots/Views/ScreenshotsTab.hpp
//
// An app's Screenshots page: the header (title, the catalog's chips or "Not pulled yet", "Pull
// screenshots", Generate), the controller's screenshot status with its dismiss button, and below a
// divider the loading view, the empty state or the editor once a catalog exists or the app's folder
// holds generated or hand-placed screenshots (looked for when the tab comes on screen, when the folder
// changes and when new generated files of this app are announced): those are candidates whatever the
// catalog holds. Without a catalog, a failed pull says so above them, once: the status banner then
// leaves that failure out. Every sentence of the page wraps as a paragraph, so no text widens it. It asks the
// controller to reload the catalog each time it comes on screen. While it is shown, the chips' "Last pulled
// …" is read anew each minute.
//
// Generate opens the generator at the context's size on a plain click; a right click or the menu key
// lists the four sizes. The empty state's "Design a new set" and an open request addressed to this
// app do the same as a plain click. Both pull entries are off while either status of the controller
// is busy, saying "Another operation is running."
//
// Thread-safety: GUI thread only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <QWidget>

#include "Core/Foundation/Time.hpp"
#include "Vantrel/Foundation/Alerts.hpp"
#include "Vantrel/Foundation/FilePicker.hpp"
#include "Vantrel/Foundation/Scheduler.hpp"
#include "Vantrel/Foundation/ScreenRequests.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Screenshots/GeneratorLauncher.hpp"
#include "Vantrel/Session/ScreenshotsControllerInterface.hpp"

class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace vantrel::app {

class AppIconCache;
class CombinedScreenshotsView;
class MetadataStatusBanner;
class TokenLabel;
struct OperationStatus;

class ScreenshotsTab : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        std::string appID;
        ScreenshotsControllerInterface& controller;
        Alerts& alerts;
        AppIconCache& remoteImages;
        StoreChanges& changes;
        ScreenRequests& requests;
        GeneratorLauncher* generator = nullptr;
        FilePicker* files = nullptr;
        TaskPool& pool;
        const Clock* clock = nullptr;    // none: the system clock
        Scheduler* scheduler = nullptr;  // none: the application's timers
    };

    explicit ScreenshotsTab(Dependencies dependencies, QWidget* parent = nullptr);

    QLabel* subtitle() const { return subtitle_; }
    QWidget* chips() const { return chips_; }
    QPushButton* pullButton() const { return pull_; }
    QPushButton* generateButton() const { return generate_; }
    QMenu* generateMenu() const { return menu_; }
    MetadataStatusBanner* statusBanner() const { return banner_; }
    QWidget* loadingView() const { return loading_; }
    QWidget* emptyState() const { return empty_; }
    QPushButton* emptyPullButton() const { return emptyPull_; }
    QPushButton* designButton() const { return design_; }
    CombinedScreenshotsView* editor() const { return editor_; }
    TokenLabel* pullFailedNote() const { return pullFailedNote_; }

    void openGenerator(std::optional<CanvasKind> size = std::nullopt);
    void pull();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    bool pullFailedBesideLocal() const;
    bool pullFailureNoted(const OperationStatus& status) const;
    void lookForLocalScreenshots();
    void refreshChips();
    void showLastPulled();
    TimePoint now() const;
    void refreshContent();
    void generatedScreenshotsChanged(const std::optional<std::string>& appID);
    QWidget* makeLoadingView();
    QWidget* makeEmptyState();

    Dependencies deps_;
    QLabel* subtitle_;
    QWidget* chips_;
    QPushButton* pull_;
    QPushButton* generate_;
    QMenu* menu_;
    MetadataStatusBanner* banner_;
    QStackedWidget* content_;
    QWidget* loading_;
    TokenLabel* loadingMessage_;
    QWidget* empty_;
    QPushButton* emptyPull_;
    QPushButton* design_;
    QWidget* editorCard_ = nullptr;
    CombinedScreenshotsView* editor_ = nullptr;
    TokenLabel* pullFailedNote_;
    QLabel* lastPulled_ = nullptr;  // among the chips while the catalog has a pull time
    bool hasLocalScreenshots_ = false;
    std::optional<std::filesystem::path> lookedIn_;
};

}  // namespace vantrel::app
