/*
 * Holds a slide's source canvas, its variants by locale, and the editor mode that decides which of
 * them is active. Layer edits copy the active canvas, change the copy and hand it to
 * setActiveCanvas, which writes it to the source or the variant and signals a change. While
 * renderRunning_ is set, variants are read-only and templates and themes are refused, but the
 * source stays editable. Selection and drags refer to layers by id, so they are looked up again in
 * whichever canvas is active.
 */
#include "Vantrel/Generator/SlideEditing.hpp"

#include <algorithm>
#include <utility>

#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Metadata/AppleLocales.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Foundation/ProgramResources.hpp"
#include "Vantrel/Generator/AssignIfChanged.hpp"
#include "Vantrel/Generator/Document/ScreenshotTemplate.hpp"
#include "Vantrel/Generator/Document/ScreenshotTheme.hpp"
#include "Vantrel/Generator/Editing/SlideLayers.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;

const Logger& log() {
    static const Logger logger(std::string(kLogSubsystem), "Generator");
    return logger;
}

constexpr const char* kDefaultTheme = "indigoNight";

}  // namespace

// The order matters: headline() and resources() read services_, and headline() also needs appID_
// and appDisplayName_, so these are set before the first canvas is made. An app named "Tide" gives
// the design name "Tide screenshot".
SlideEditing::SlideEditing(const std::optional<ManagedApp>& app, GeneratorServices services, CanvasKind kind)
    : services_(std::move(services)) {
    if (app) {
        appID_ = app->id;
        appDisplayName_ = app->displayName;
        designName_ = app->displayName + " screenshot";
    }
    lastTemplateId_ = ScreenshotTemplate::defaultId(kind);
    sourceCanvas_ =
        ScreenshotTemplate::makeCanvas(kind, lastTemplateId_, kDefaultTheme, headline(), resources());
}

// Reads the store anew on every call, so callers see the app's present values. No app, no store
// and a failed read all come out as nullopt, the last one logged.
std::optional<ManagedApp> SlideEditing::app() const {
    if (!appID_ || !services_.store)
        return std::nullopt;
    try {
        return services_.store->app(*appID_);
    } catch (const std::exception& error) {
        log().error(std::string("Could not read the app: ") + error.what());
        return std::nullopt;
    }
}

std::string SlideEditing::sourceLocale() const {
    const auto stored = app();
    // Blank counts as unset: " de-DE " gives "de-DE", while spaces alone give the default source
    // locale.
    const auto trimmed = stored ? text::trimmedHorizontal(stored->sourceLocale) : std::string();
    return trimmed.empty() ? std::string(AppleLocales::defaultSource) : trimmed;
}

std::string SlideEditing::headline() const {
    if (!appID_)
        return "Your headline";
    const auto stored = app();
    // The name kept at construction stands in when the store can't supply the app.
    return stored ? stored->displayName : appDisplayName_;
}

fs::path SlideEditing::resources() const {
    return services_.resources ? *services_.resources : programResourcesFolder();
}

void SlideEditing::setSourceCanvas(CanvasState value) {
    if (assignIfChanged(sourceCanvas_, std::move(value)))
        Q_EMIT sourceCanvasChanged();
}

void SlideEditing::setLocaleVariants(Variants value) {
    if (assignIfChanged(localeVariants_, std::move(value)))
        Q_EMIT localeVariantsChanged();
}

void SlideEditing::setUntranslated(Untranslated marks) {
    if (assignIfChanged(untranslated_, std::move(marks)))
        Q_EMIT localeVariantsChanged();
}

// A mark is checked against the variant as it is now, so it needs no clearing when the user edits.
// If a layer was left at "Hello" and the variant's layer now reads "Bonjour", or is gone, it no
// longer counts; the reason stays as long as one marked layer still has its recorded source text.
std::optional<std::string> SlideEditing::untranslatedReason(const std::string& locale) const {
    const auto mark = untranslated_.find(locale);
    const auto variant = localeVariants_.find(locale);
    if (mark == untranslated_.end() || variant == localeVariants_.end())
        return std::nullopt;
    for (const auto& [id, sourceText] : mark->second.layers) {
        for (const auto& layer : variant->second.layers) {
            const auto* text = std::get_if<TextSpec>(&layer.kind);
            if (layer.id == id && text && text->content == sourceText)
                return mark->second.reason;
        }
    }
    return std::nullopt;
}

void SlideEditing::setEditorMode(EditorMode value) {
    if (assignIfChanged(editorMode_, std::move(value)))
        Q_EMIT editorModeChanged();
}

void SlideEditing::setSelectedLayerId(std::optional<LayerId> value) {
    if (assignIfChanged(selectedLayerId_, std::move(value)))
        Q_EMIT selectedLayerIdChanged();
}

void SlideEditing::setLastTemplateId(std::string value) {
    if (assignIfChanged(lastTemplateId_, std::move(value)))
        Q_EMIT lastTemplateIdChanged();
}

void SlideEditing::setLastThemeId(std::string value) {
    if (assignIfChanged(lastThemeId_, std::move(value)))
        Q_EMIT lastThemeIdChanged();
}

void SlideEditing::setDesignName(std::string value) {
    if (assignIfChanged(designName_, std::move(value)))
        Q_EMIT designNameChanged();
}

void SlideEditing::setDragInProgress(std::optional<Drag> drag) {
    // Signals even for an equal value, unlike the setters above.
    dragInProgress_ = std::move(drag);
    Q_EMIT dragInProgressChanged();
}

// A variant mode whose locale has no variant shows the source. The reference points into this
// object's state, so editing methods take a copy before they change anything.
const CanvasState& SlideEditing::activeCanvas() const {
    if (editorMode_.isVariant()) {
        const auto found = localeVariants_.find(*editorMode_.variantLocale);
        if (found != localeVariants_.end())
            return found->second;
    }
    return sourceCanvas_;
}

// The single way in for layer edits, and the last guard: an edit that doesn't check for read-only
// itself is dropped here.
void SlideEditing::setActiveCanvas(CanvasState canvas) {
    if (isActiveCanvasReadOnly())
        return;
    if (!editorMode_.isVariant()) {
        setSourceCanvas(std::move(canvas));
        return;
    }
    const auto& locale = *editorMode_.variantLocale;
    const auto found = localeVariants_.find(locale);
    if (found != localeVariants_.end() && found->second == canvas)
        return;
    // Creates the variant if it is missing. In mode "ja" without a "ja" entry, an edit starts from
    // a copy of the source, and the result becomes the "ja" variant while the source stays
    // untouched.
    localeVariants_[locale] = std::move(canvas);
    Q_EMIT localeVariantsChanged();
}

bool SlideEditing::isActiveCanvasReadOnly() const {
    return renderRunning_ && editorMode_.isVariant();
}

std::optional<std::string> SlideEditing::readOnlyReason() const {
    if (!isActiveCanvasReadOnly())
        return std::nullopt;
    return "The render replaces the locale variants when it ends, so they can't be edited until then. "
           "Cancel it to edit them now.";
}

std::optional<std::string> SlideEditing::designChangeDisabledReason() const {
    if (!renderRunning_)
        return std::nullopt;
    return "A render is running. Cancel it to change the template or theme.";
}

void SlideEditing::applyTemplate(const std::string& id) {
    if (renderRunning_)
        return;
    setLastTemplateId(id);
    // Keeps the canvas kind and the last theme, and reads the headline again, so a renamed app
    // shows its new name.
    setSourceCanvas(
        ScreenshotTemplate::makeCanvas(sourceCanvas_.kind, id, lastThemeId_, headline(), resources()));
    // The variants, their marks and the selection belong to the layers just replaced, so they go
    // too, and the editor returns to the source.
    setLocaleVariants({});
    setUntranslated({});
    setEditorMode(EditorMode::source());
    setSelectedLayerId(std::nullopt);
}

// Replaces the background, an image included, in the source and in every variant; layers keep
// their own look and the variants their translations.
void SlideEditing::applyTheme(const std::string& id) {
    if (renderRunning_)
        return;
    setLastThemeId(id);
    const auto& theme = ScreenshotTheme::named(id);
    const CanvasBackground background =
        GradientBackground{theme.backgroundTopHex, theme.backgroundBottomHex, 135};
    auto source = sourceCanvas_;
    source.background = background;
    setSourceCanvas(std::move(source));
    // Changed as a copy and set once, so listeners get one signal however many variants there are.
    auto variants = localeVariants_;
    for (auto& [locale, canvas] : variants)
        canvas.background = background;
    setLocaleVariants(std::move(variants));
}

// Layer editing.

std::optional<CanvasLayer> SlideEditing::selectedLayer() const {
    if (!selectedLayerId_)
        return std::nullopt;
    // The selected id may be absent from the active canvas, for instance after a switch to a
    // variant without that layer; the result is then nullopt.
    const auto* layer = activeCanvas().layer(*selectedLayerId_);
    return layer ? std::optional<CanvasLayer>(*layer) : std::nullopt;
}

// The change runs on a copy, so nothing is signalled if it leaves the layer equal. On a read-only
// canvas it still runs, but its result is discarded; it should therefore touch nothing except the
// layer it is given.
void SlideEditing::updateSelectedLayer(const std::function<void(CanvasLayer&)>& change) {
    if (!selectedLayerId_)
        return;
    auto canvas = activeCanvas();
    for (auto& layer : canvas.layers) {
        if (layer.id == *selectedLayerId_) {
            change(layer);
            setActiveCanvas(std::move(canvas));
            return;
        }
    }
}

void SlideEditing::beginDrag(const LayerId& layerId, QSizeF translation) {
    // Repeated calls during one drag keep the first anchor. The drag has to be cleared through
    // setDragInProgress before the same layer can start a new one.
    if (dragInProgress_ && dragInProgress_->id == layerId)
        return;
    const auto* layer = activeCanvas().layer(layerId);
    if (!layer || layer->locked || isActiveCanvasReadOnly())
        return;
    // The anchor is where the layer stood at translation zero. With x at 100 and a translation of
    // 8 already made, it is 92: updateDrag(8) then leaves the layer at 100 without a jump, and a
    // translation of 20 puts it at 112.
    setDragInProgress(
        Drag{layerId, QPointF(layer->x - translation.width(), layer->y - translation.height())});
    setSelectedLayerId(layerId);
}

void SlideEditing::updateDrag(QSizeF translation) {
    if (!dragInProgress_)
        return;
    auto canvas = activeCanvas();
    for (auto& layer : canvas.layers) {
        if (layer.id == dragInProgress_->id) {
            // Counts from the anchor and not from the last position, because the translation is
            // the total since the drag began; adding it to the current x would count earlier
            // movement twice.
            layer.x = dragInProgress_->startPosition.x() + translation.width();
            layer.y = dragInProgress_->startPosition.y() + translation.height();
            setActiveCanvas(std::move(canvas));
            return;
        }
    }
}

// A refused edit leaves the selection too, so these return before they select anything.
void SlideEditing::addTextLayer() {
    if (isActiveCanvasReadOnly())
        return;
    auto canvas = activeCanvas();
    auto layer = SlideLayers::newTextLayer(canvas.kind);
    const auto id = layer.id;
    canvas.layers.push_back(std::move(layer));
    // The layer goes in before it is selected, so listeners to the selection find it in the
    // canvas.
    setActiveCanvas(std::move(canvas));
    setSelectedLayerId(id);
}

// Adds the layer at once with its size unknown, then reads the image's size on a worker and lets
// fitImageLayer correct the box. Without a rasterizer the first box stays.
void SlideEditing::addImageLayer(const fs::path& url, const std::optional<std::string>& name) {
    if (isActiveCanvasReadOnly())
        return;
    auto canvas = activeCanvas();
    auto layer = SlideLayers::newImageLayer(url, name, std::nullopt, canvas.kind);
    // Keeps the layer as it was first placed; fitImageLayer compares against it to see whether the
    // user has touched it since.
    const auto placed = layer;
    canvas.layers.push_back(std::move(layer));
    setActiveCanvas(std::move(canvas));
    setSelectedLayerId(placed.id);
    if (!services_.rasterizer)
        return;
    // The worker gets its own copies of the rasterizer and the path, so it reads no state of the
    // slide.
    BackgroundOperation::detached<std::optional<QSize>>(
        this, [rasterizer = services_.rasterizer, url] { return rasterizer->imageSize(url); },
        [this, placed](std::optional<QSize> size) { fitImageLayer(placed, size); }, {}, services_.pool);
}

void SlideEditing::fitImageLayer(const CanvasLayer& placed, const std::optional<QSize>& imageSize) {
    if (!imageSize || isActiveCanvasReadOnly())
        return;
    // Starts from the canvas as it is now, so edits made while the size was being read are kept.
    auto canvas = activeCanvas();
    const auto found = std::find_if(canvas.layers.begin(), canvas.layers.end(),
                                    [&](const auto& layer) { return layer.id == placed.id; });
    // A layer that was moved, resized or rotated meanwhile keeps the user's box. One missing from
    // the active canvas, whether deleted or left behind by a mode switch, is skipped.
    if (found == canvas.layers.end() || found->box() != placed.box() || found->rotation != placed.rotation)
        return;
    const auto* spec = std::get_if<ImageSpec>(&placed.kind);
    if (!spec || !spec->url)
        return;
    // Made for its geometry alone: four numbers are copied over, so the layer in the canvas keeps
    // its id and its other settings.
    const auto fitted = SlideLayers::newImageLayer(*spec->url, placed.name, imageSize, canvas.kind);
    found->x = fitted.x;
    found->y = fitted.y;
    found->width = fitted.width;
    found->height = fitted.height;
    setActiveCanvas(std::move(canvas));
}

void SlideEditing::duplicateSelectedLayer() {
    if (!selectedLayerId_ || isActiveCanvasReadOnly())
        return;
    auto canvas = activeCanvas();
    const auto found = std::find_if(canvas.layers.begin(), canvas.layers.end(),
                                    [&](const auto& layer) { return layer.id == *selectedLayerId_; });
    if (found == canvas.layers.end())
        return;
    auto copy = SlideLayers::duplicated(*found);
    const auto id = copy.id;
    // Placed right after the original: duplicating the second of three layers makes the copy the
    // third of four.
    canvas.layers.insert(found + 1, std::move(copy));
    setActiveCanvas(std::move(canvas));
    setSelectedLayerId(id);
}

void SlideEditing::deleteSelectedLayer() {
    if (!selectedLayerId_ || isActiveCanvasReadOnly())
        return;
    auto canvas = activeCanvas();
    std::erase_if(canvas.layers, [&](const auto& layer) { return layer.id == *selectedLayerId_; });
    setActiveCanvas(std::move(canvas));
    setSelectedLayerId(std::nullopt);
}

// Writes the canvas back only when SlideLayers::move reports a change; the read-only check is left
// to setActiveCanvas.
void SlideEditing::moveSelectedLayer(int step) {
    if (!selectedLayerId_)
        return;
    auto canvas = activeCanvas();
    if (SlideLayers::move(canvas, *selectedLayerId_, step))
        setActiveCanvas(std::move(canvas));
}

QString SlideEditing::imageNameFilter() {
    // Both letter cases are listed for file dialogs that match patterns by case.
    return QStringLiteral(
        "Images (*.png *.jpg *.jpeg *.webp *.heic *.heif *.svg *.PNG *.JPG *.JPEG *.WEBP *.HEIC *.HEIF "
        "*.SVG)");
}

// Calls use once with the chosen file, and not at all when the dialog is cancelled or returns an
// empty path.
void SlideEditing::pickImage(FilePicker& picker, const QString& message,
                             const std::function<void(const fs::path&)>& use) {
    const auto chosen = picker.chooseFile(message, imageNameFilter(), QStringLiteral("Choose"));
    if (!chosen || chosen->isEmpty())
        return;
    use(fs::path(chosen->toStdString()));
}

void SlideEditing::pickImageLayer(FilePicker& picker) {
    pickImage(picker, QStringLiteral("Add as image layer"),
              [this](const fs::path& file) { addImageLayer(file); });
}

void SlideEditing::pickBackgroundImage(FilePicker& picker) {
    pickImage(picker, QStringLiteral("Use as background"), [this](const fs::path& file) {
        // Read after the dialog has closed, so the background is set on the canvas active by then.
        auto canvas = activeCanvas();
        canvas.background = ImageBackground{file};
        setActiveCanvas(std::move(canvas));
    });
}

void SlideEditing::pickLayerImage(FilePicker& picker, const LayerId& layerId) {
    pickImage(picker, QStringLiteral("Use as image"), [this, layerId](const fs::path& file) {
        auto canvas = activeCanvas();
        for (auto& layer : canvas.layers) {
            if (layer.id != layerId)
                continue;
            // A layer that is not an image is left alone, and the search ends at the matching id
            // either way.
            if (auto* image = std::get_if<ImageSpec>(&layer.kind)) {
                image->url = file;
                setActiveCanvas(std::move(canvas));
            }
            return;
        }
    });
}

void SlideEditing::pickDeviceScreenshot(FilePicker& picker, const LayerId& layerId) {
    pickImage(picker, QStringLiteral("Use as device screenshot"), [this, layerId](const fs::path& file) {
        auto canvas = activeCanvas();
        for (auto& layer : canvas.layers) {
            if (layer.id != layerId)
                continue;
            // Phone and iPad frames are separate layer kinds, each with its own screenshot path;
            // another kind returns without writing the canvas.
            if (auto* phone = std::get_if<PhoneFrameSpec>(&layer.kind))
                phone->screenshotURL = file;
            else if (auto* pad = std::get_if<IPadFrameSpec>(&layer.kind))
                pad->screenshotURL = file;
            else
                return;
            setActiveCanvas(std::move(canvas));
            return;
        }
    });
}

}  // namespace vantrel::app
