// Vantrel/Generator/GeneratorViewModel.hpp
//
// One slide of the screenshot generator: a design in the app's source language, its copies per locale,
// and the editing state around them (the canvas being edited, the selected layer, a drag, the outcome
// of the last export, the progress of the render into every locale). Setters compare first: an equal
// value notifies nobody, except dragInProgress, which signals on every assignment. Every edit reads the
// active canvas, changes a copy and writes it back; in variant mode the first edit creates the locale's
// copy from the source.
//
// The slide keeps its app's id and reads the app again from the store when an operation starts.
//
// Operations: one at a time. "Export PNG…", "Add to screenshots" and "Export All" snapshot their
// canvases and draw, encode and write on the slide's runner (Export All over a thread pool of its own,
// as many drawings at once as ExportConcurrency allows);
// the render's loop stays on this thread and sends each translation to the runner, one at a time, so
// edits of the source made meanwhile reach the locales not yet begun. While one runs the others do
// nothing. While a render runs, a template or theme is refused (it would leave the locales done so
// far in the old design), and the locale variants, which the render replaces when it ends, are
// read-only: they can be shown, but every edit of a variant is refused; the render's cancel is the
// way out. PNGs are
// written whole and the folders flushed once per action (GeneratedScreenshots). Destroying the slide
// stops the running work and waits for at most one image or one request: a stopped render changes
// nothing, a stopped export keeps only whole files. The user stops a render or an Export All the same
// way with cancelMultiLocaleRun, which ends it once the image or request under way has returned.
//
// Outcomes are reported in exportMessage and multiLocaleStatus; nothing is thrown to the views.
// Written screenshots are announced as StoreChanges::generatedScreenshotsChanged of the slide's app.
//
// Thread-safety: GUI thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QUuid>

#include "Core/Stores/ManagedModels.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Foundation/FilePicker.hpp"
#include "Vantrel/Generator/CanvasState.hpp"
#include "Vantrel/Generator/EditorMode.hpp"
#include "Vantrel/Generator/GeneratorServices.hpp"
#include "Vantrel/Generator/MultiLocaleStatus.hpp"

namespace vantrel::app {

class GeneratorViewModel : public QObject {
    Q_OBJECT
public:
    struct Drag {
        LayerId id;
        QPointF startPosition;
        friend bool operator==(const Drag&, const Drag&) = default;
    };
    using Variants = std::map<std::string, CanvasState>;

    GeneratorViewModel(const std::optional<ManagedApp>& app, GeneratorServices services,
                       GeneratorFolders folders, CanvasKind kind, QObject* parent = nullptr);
    ~GeneratorViewModel() override;

    const QUuid& id() const { return id_; }
    const std::optional<std::string>& appID() const { return appID_; }
    // The app as stored now; none without an app or when it was deleted.
    std::optional<ManagedApp> app() const;
    const std::shared_ptr<CoreStore>& modelContext() const { return services_.store; }
    const std::optional<std::filesystem::path>& initialSaveDirectory() const { return folders_.root; }

    const CanvasState& sourceCanvas() const { return sourceCanvas_; }
    void setSourceCanvas(CanvasState canvas);
    const Variants& localeVariants() const { return localeVariants_; }
    void setLocaleVariants(Variants variants);
    const EditorMode& editorMode() const { return editorMode_; }
    void setEditorMode(EditorMode mode);
    const std::optional<LayerId>& selectedLayerId() const { return selectedLayerId_; }
    void setSelectedLayerId(std::optional<LayerId> id);
    const std::string& lastTemplateId() const { return lastTemplateId_; }
    void setLastTemplateId(std::string id);
    const std::string& lastThemeId() const { return lastThemeId_; }
    void setLastThemeId(std::string id);
    const std::optional<std::string>& exportMessage() const { return exportMessage_; }
    void setExportMessage(std::optional<std::string> message);
    const std::optional<std::filesystem::path>& lastExportURL() const { return lastExportURL_; }
    void setLastExportURL(std::optional<std::filesystem::path> url);
    bool isExporting() const { return isExporting_; }
    void setIsExporting(bool exporting);
    const std::string& designName() const { return designName_; }
    void setDesignName(std::string name);
    const std::optional<Drag>& dragInProgress() const { return dragInProgress_; }
    void setDragInProgress(std::optional<Drag> drag);
    const MultiLocaleStatus& multiLocaleStatus() const { return multiLocaleStatus_; }
    void setMultiLocaleStatus(MultiLocaleStatus status);

    // The canvas being edited: the variant of the edited locale when there is one, else the source.
    const CanvasState& activeCanvas() const;
    // Refused while the active canvas is read-only.
    void setActiveCanvas(CanvasState canvas);
    // Both refused while a render runs.
    void applyTemplate(const std::string& id);
    void applyTheme(const std::string& id);
    // Why the template and theme cannot change now; none when they can.
    std::optional<std::string> designChangeDisabledReason() const;
    // True while a render runs and a locale variant is being shown.
    bool isActiveCanvasReadOnly() const;
    // Why the active canvas cannot be edited now; none when it can.
    std::optional<std::string> readOnlyReason() const;

    // Layer editing. An edit refused on a read-only canvas leaves the selection as it was.
    std::optional<CanvasLayer> selectedLayer() const;
    void updateSelectedLayer(const std::function<void(CanvasLayer&)>& change);
    void beginDrag(const LayerId& layerId, QSizeF translation);
    void updateDrag(QSizeF translation);
    void addTextLayer();
    void addImageLayer(const std::filesystem::path& url,
                       const std::optional<std::string>& name = std::nullopt);
    void duplicateSelectedLayer();
    void deleteSelectedLayer();
    void moveSelectedLayer(int step);
    void pickImageLayer(FilePicker& picker);
    void pickBackgroundImage(FilePicker& picker);
    void pickLayerImage(FilePicker& picker, const LayerId& layerId);
    void pickDeviceScreenshot(FilePicker& picker, const LayerId& layerId);
    // The open dialog's filter: the formats the image cache decodes.
    static QString imageNameFilter();

    // The app's source locale trimmed of spaces and tabs; "en-US" when there is none.
    std::string sourceLocale() const;
    // True while an export or a render runs.
    bool isBusy() const;

    void exportPNG(FilePicker& picker);
    void addToScreenshots();
    void exportAllLocales();
    void renderAllLocales();
    bool canRenderAllLocales() const;
    std::optional<std::string> renderAllLocalesDisabledReason() const;
    // Asks the running render or Export All to stop; the status reads "Cancelling…" until it has. A
    // cancelled render changes nothing; a cancelled export keeps the PNGs it wrote. Nothing else stops.
    void cancelMultiLocaleRun();
    // True while a render or an Export All runs and nobody has asked it to stop.
    bool canCancelMultiLocaleRun() const;

signals:
    void sourceCanvasChanged();
    void localeVariantsChanged();
    void editorModeChanged();
    void selectedLayerIdChanged();
    void lastTemplateIdChanged();
    void lastThemeIdChanged();
    void exportMessageChanged();
    void lastExportURLChanged();
    void isExportingChanged();
    void designNameChanged();
    void dragInProgressChanged();
    void multiLocaleStatusChanged();

private:
    struct RenderRun;

    std::string headline() const;
    std::filesystem::path resources() const;
    void pickImage(FilePicker& picker, const QString& message,
                   const std::function<void(const std::filesystem::path&)>& use);
    void postScreenshotsChanged();
    void finishExport(std::optional<std::string> message, std::optional<std::filesystem::path> written);
    void translateNext();
    bool endRenderIfCancelled();
    void finishRender();

    QUuid id_;
    GeneratorServices services_;
    GeneratorFolders folders_;
    std::optional<std::string> appID_;
    std::string appDisplayName_;

    CanvasState sourceCanvas_;
    Variants localeVariants_;
    EditorMode editorMode_;
    std::optional<LayerId> selectedLayerId_;
    std::string lastTemplateId_;
    std::string lastThemeId_ = "indigoNight";
    std::optional<std::string> exportMessage_;
    std::optional<std::filesystem::path> lastExportURL_;
    bool isExporting_ = false;
    std::string designName_ = "Untitled";
    std::optional<Drag> dragInProgress_;
    MultiLocaleStatus multiLocaleStatus_;
    bool cancelRequested_ = false;

    std::unique_ptr<RenderRun> render_;
    BackgroundOperation runner_;
};

}  // namespace vantrel::app
