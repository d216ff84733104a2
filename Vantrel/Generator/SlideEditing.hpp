// Vantrel/Generator/SlideEditing.hpp
//
// The slide being edited: a design in the app's source language, its copies per locale, and the
// editing state around them (the canvas being edited, the selected layer, a drag, the template and
// theme last applied, the design's name). Setters compare first: an equal value notifies nobody,
// except dragInProgress, which signals on every assignment. Every edit reads the active canvas,
// changes a copy and writes it back; in variant mode the first edit creates the locale's copy from
// the source.
//
// The slide keeps its app's id and reads the app again from the store when an operation asks for it.
//
// While the render into every locale runs (it says so with setRenderRunning), a template or theme is
// refused (it would leave the locales done so far in the old design), and the locale variants, which
// the render replaces when it ends, are read-only: they can be shown, but every edit of a variant is
// refused; the render's cancel is the way out. An edit refused on a read-only canvas leaves the
// selection as it was. The render marks the variants whose texts it could not all translate; a mark
// holds while one of those layers still reads as the source did, and is announced with the variants
// (localeVariantsChanged).
//
// Thread-safety: GUI thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointF>
#include <QSizeF>

#include "Core/Stores/ManagedModels.hpp"
#include "Vantrel/Foundation/FilePicker.hpp"
#include "Vantrel/Generator/Document/CanvasState.hpp"
#include "Vantrel/Generator/Editing/EditorMode.hpp"
#include "Vantrel/Generator/GeneratorServices.hpp"

namespace vantrel::app {

class SlideEditing : public QObject {
    Q_OBJECT
public:
    struct Drag {
        LayerId id;
        QPointF startPosition;
        friend bool operator==(const Drag&, const Drag&) = default;
    };
    using Variants = std::map<std::string, CanvasState>;
    // The texts a render could not translate into a locale: the layers left in the source's words, and
    // why.
    struct UntranslatedTexts {
        std::string reason;
        std::vector<std::pair<LayerId, std::string>> layers;
        friend bool operator==(const UntranslatedTexts&, const UntranslatedTexts&) = default;
    };
    using Untranslated = std::map<std::string, UntranslatedTexts>;

    SlideEditing(const std::optional<ManagedApp>& app, GeneratorServices services, CanvasKind kind);

    const std::optional<std::string>& appID() const { return appID_; }
    // The app as stored now; none without an app or when it was deleted.
    std::optional<ManagedApp> app() const;
    // The app's source locale trimmed of spaces and tabs; "en-US" when there is none.
    std::string sourceLocale() const;

    const CanvasState& sourceCanvas() const { return sourceCanvas_; }
    void setSourceCanvas(CanvasState canvas);
    const Variants& localeVariants() const { return localeVariants_; }
    void setLocaleVariants(Variants variants);
    // Set by the render into every locale with the variants it made; a template drops them.
    void setUntranslated(Untranslated marks);
    // Why the locale's variant still holds text in the source's words (a layer a render could not
    // translate reads as it did); none when it holds none.
    std::optional<std::string> untranslatedReason(const std::string& locale) const;
    const EditorMode& editorMode() const { return editorMode_; }
    void setEditorMode(EditorMode mode);
    const std::optional<LayerId>& selectedLayerId() const { return selectedLayerId_; }
    void setSelectedLayerId(std::optional<LayerId> id);
    const std::string& lastTemplateId() const { return lastTemplateId_; }
    const std::string& lastThemeId() const { return lastThemeId_; }
    const std::string& designName() const { return designName_; }
    void setDesignName(std::string name);
    const std::optional<Drag>& dragInProgress() const { return dragInProgress_; }
    void setDragInProgress(std::optional<Drag> drag);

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

    // Set by the render into every locale as it starts and ends.
    bool isRenderRunning() const { return renderRunning_; }
    void setRenderRunning(bool running) { renderRunning_ = running; }

    // Layer editing.
    std::optional<CanvasLayer> selectedLayer() const;
    void updateSelectedLayer(const std::function<void(CanvasLayer&)>& change);
    void beginDrag(const LayerId& layerId, QSizeF translation);
    void updateDrag(QSizeF translation);
    void addTextLayer();
    // The layer comes at once, in a square box; the picture's size is read on a worker (a picture on a
    // slow disk never holds the window) and then fits the box to it, unless the layer was moved,
    // resized or removed meanwhile.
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

signals:
    void sourceCanvasChanged();
    void localeVariantsChanged();
    void editorModeChanged();
    void selectedLayerIdChanged();
    void lastTemplateIdChanged();
    void lastThemeIdChanged();
    void designNameChanged();
    void dragInProgressChanged();

private:
    void fitImageLayer(const CanvasLayer& placed, const std::optional<QSize>& imageSize);
    std::string headline() const;
    std::filesystem::path resources() const;
    void setLastTemplateId(std::string id);
    void setLastThemeId(std::string id);
    void pickImage(FilePicker& picker, const QString& message,
                   const std::function<void(const std::filesystem::path&)>& use);

    GeneratorServices services_;
    std::optional<std::string> appID_;
    std::string appDisplayName_;

    CanvasState sourceCanvas_;
    Variants localeVariants_;
    Untranslated untranslated_;
    EditorMode editorMode_;
    std::optional<LayerId> selectedLayerId_;
    std::string lastTemplateId_;
    std::string lastThemeId_ = "indigoNight";
    std::string designName_ = "Untitled";
    std::optional<Drag> dragInProgress_;
    bool renderRunning_ = false;
};

}  // namespace vantrel::app
