// Vantrel/Screenshots/Views/CombinedScreenshotsView.hpp
//
// The screenshots editor: a header (summary, re-scan, Push), then per locale (en-US first) a card with
// one row per set: its header (device, name, "n / 10 selected", the pending dot) and its cards in a
// horizontally scrolling row ending in the "Add screenshot" tile. Without any set it shows the empty
// state (pull, or open the generator). It owns the edit state and the card images.
//
// It reloads when shown, on the re-scan button, when the catalog changes and after a push that
// reached App Store Connect; after an import or new generated files of this app it reloads keeping
// the unpushed arrangement. A push that hands back no summary keeps the arrangement, so Push retries.
// Deletions ask first; import failures, warnings and a failed move to the Trash show in a notice
// under the header.
//
// Thread-safety: GUI thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QPointer>
#include <QWidget>

#include "Vantrel/Foundation/Alerts.hpp"
#include "Vantrel/Foundation/FilePicker.hpp"
#include "Vantrel/Foundation/ScreenRequests.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Screenshots/LightboxItem.hpp"
#include "Vantrel/Screenshots/ScreenshotEditState.hpp"
#include "Vantrel/Session/ScreenshotsControllerInterface.hpp"

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vantrel::app {

class AppIconCache;
class ScreenshotCard;
class ScreenshotLightbox;
class ScreenshotThumbnails;
class TokenLabel;

class CombinedScreenshotsView : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        ScreenshotsControllerInterface& controller;
        Alerts& alerts;
        FilePicker* files = nullptr;
        AppIconCache& remoteImages;
        StoreChanges& changes;
        ScreenRequests& requests;
        std::string appID;
        TaskPool& pool;  // where card images decode
    };

    explicit CombinedScreenshotsView(Dependencies dependencies, QWidget* parent = nullptr);
    ~CombinedScreenshotsView() override;

    ScreenshotEditState& editState() { return *state_; }
    ScreenshotThumbnails& thumbnails() { return *thumbnails_; }
    QLabel* summaryLabel() const;
    QPushButton* pushButton() const { return push_; }
    QAbstractButton* refreshButton() const;
    QWidget* emptyState() const { return empty_; }
    QPushButton* emptyPullButton() const { return emptyPull_; }
    QPushButton* openGeneratorButton() const { return openGenerator_; }
    QLabel* notice() const;
    std::vector<ScreenshotCard*> cards(const GroupKey& key) const;
    QLabel* selectionCount(const GroupKey& key) const;
    QWidget* pendingDot(const GroupKey& key) const;
    QAbstractButton* addTile(const GroupKey& key) const;
    ScreenshotLightbox* lightbox() const;

    static std::optional<LightboxItem> makeLightboxItem(const ScreenshotCandidate& candidate);

    void pushChanges();
    void requestDelete(const GroupKey& key, const ScreenshotCandidate& candidate);
    void importInto(const GroupKey& key);
    void openLightbox(const ScreenshotCandidate& candidate);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Section;
    void rebuild();
    void refreshHeader();
    void controllerChanged();
    void generatedScreenshotsChanged(const std::optional<std::string>& appID);
    void showNotice(const QString& text);
    QWidget* makeLocaleCard(const std::string& locale);
    QWidget* makeSection(const ScreenshotGroupState& group, QWidget* parent);
    QWidget* makeEmptyState();
    bool canDeleteASC() const;

    Dependencies deps_;
    std::unique_ptr<ScreenshotThumbnails> thumbnails_;
    ScreenshotEditState* state_;
    std::optional<ScreenshotsCatalog> lastCatalog_;
    TokenLabel* summary_;
    QAbstractButton* refresh_;
    QPushButton* push_;
    TokenLabel* notice_;
    QVBoxLayout* content_;
    QWidget* empty_ = nullptr;
    QPushButton* emptyPull_ = nullptr;
    QPushButton* openGenerator_ = nullptr;
    std::vector<QWidget*> localeCards_;
    std::map<std::pair<GroupKey, std::string>, ScreenshotCard*> cards_;
    std::map<GroupKey, QLabel*> counts_;
    std::map<GroupKey, QWidget*> dots_;
    std::map<GroupKey, QAbstractButton*> tiles_;
    QPointer<ScreenshotLightbox> lightbox_;
};

}  // namespace vantrel::app
