#include "Vantrel/Generator/GeneratorViewModel.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include <QThread>
#include <QThreadPool>

#include "Core/AI/ClaudeClient.hpp"
#include "Core/AI/KestrioConfig.hpp"
#include "Core/AI/TranslationCost.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Metadata/AppleLocales.hpp"
#include "Core/Metadata/MetadataFolder.hpp"
#include "Core/Screenshots/Slug.hpp"
#include "Vantrel/Foundation/ProgramResources.hpp"
#include "Vantrel/Generator/ExportConcurrency.hpp"
#include "Vantrel/Generator/GeneratedScreenshots.hpp"
#include "Vantrel/Generator/ScreenshotTemplate.hpp"
#include "Vantrel/Generator/ScreenshotTheme.hpp"
#include "Vantrel/Generator/ScreenshotTranslator.hpp"
#include "Vantrel/Generator/SlideLayers.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;

const Logger& log() {
    static const Logger logger(std::string(kLogSubsystem), "Generator");
    return logger;
}

constexpr const char* kDefaultTheme = "indigoNight";

// Stores `value` unless it equals what is there; true when it changed.
template <class T>
bool assign(T& field, T value) {
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

std::string counted(int count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string errorsSuffix(int errors) {
    return errors > 0 ? " \u00B7 " + counted(errors, "error") : std::string();
}

std::string unsafeSourceLocaleMessage(const std::string& locale) {
    return "The app's source locale isn't a locale code: " + locale;
}

// Writes the file and flushes its folder; the flush is best effort once the file is in place.
void writeAndFlush(const fs::path& file, const std::string& bytes) {
    GeneratedScreenshots::writePNG(file, bytes);
    try {
        files::flushFolder(file.parent_path());
    } catch (const files::FileError& error) {
        log().error(std::string("Could not flush a folder: ") + error.what());
    }
}

struct ActionOutcome {
    std::string message;
    std::optional<fs::path> written;
};

ActionOutcome saveChosenFile(CanvasRasterizer& rasterizer, const CanvasState& canvas, const fs::path& file) {
    std::string bytes;
    try {
        bytes = rasterizer.renderPNG(canvas);
    } catch (const std::exception& error) {
        log().error(std::string("Could not draw the design: ") + error.what());
        return {"Render failed.", std::nullopt};
    }
    try {
        writeAndFlush(file, bytes);
    } catch (const std::exception& error) {
        return {std::string("Save failed: ") + error.what(), std::nullopt};
    }
    return {"Saved to " + file.string(), file};
}

ActionOutcome addFile(CanvasRasterizer& rasterizer, const CanvasState& canvas, const fs::path& folder,
                      const std::string& fileName, const std::string& shown) {
    try {
        GeneratedScreenshots::createFolder(folder);
    } catch (const std::exception& error) {
        return {std::string("Could not create folder: ") + error.what(), std::nullopt};
    }
    try {
        writeAndFlush(folder / fileName, rasterizer.renderPNG(canvas));
    } catch (const std::exception& error) {
        log().error(std::string("Could not add the screenshot: ") + error.what());
        return {"Render failed.", std::nullopt};
    }
    return {"Added to screenshots: " + shown + "/" + fileName, folder / fileName};
}

struct ExportItem {
    std::string locale;
    CanvasState canvas;
};

struct ExportTally {
    std::optional<std::string> folderError;
    int written = 0;
    int errors = 0;
};

void exportItem(CanvasRasterizer& rasterizer, const ExportItem& item, const fs::path& folder,
                std::atomic<int>& written, std::atomic<int>& errors) {
    if (!MetadataFolder::isSafeLocaleCode(item.locale)) {
        log().error("Skipped a variant whose locale isn't a locale code: " + item.locale);
        ++errors;
        return;
    }
    try {
        GeneratedScreenshots::writePNG(folder / (item.locale + ".png"), rasterizer.renderPNG(item.canvas));
        ++written;
    } catch (const std::exception& error) {
        log().error("Could not export " + item.locale + ": " + error.what());
        ++errors;
    }
}

// Draws and writes every item over a pool of its own (never the shared worker pool, which the calling
// worker belongs to) of `threadCount` threads, the items taken in order; stops taking new ones once
// `stop` is requested.
ExportTally exportAll(CanvasRasterizer& rasterizer, const std::vector<ExportItem>& items,
                      const fs::path& folder, int threadCount, std::stop_token stop,
                      const ProgressFunction& progress) {
    try {
        GeneratedScreenshots::createFolder(folder);
    } catch (const std::exception& error) {
        return {std::string(error.what()), 0, 0};
    }
    const int total = static_cast<int>(items.size());
    std::atomic<int> next{0};
    std::atomic<int> written{0};
    std::atomic<int> errors{0};
    std::mutex progressLock;
    QThreadPool pool;
    const int threads = std::clamp(threadCount, 1, std::max(total, 1));
    pool.setMaxThreadCount(threads);
    for (int i = 0; i < threads; ++i) {
        pool.start([&] {
            for (int at = next++; at < total && !stop.stop_requested(); at = next++) {
                {
                    const std::lock_guard lock(progressLock);
                    progress(at, total, items[at].locale + " \u00B7 exporting\u2026");
                }
                exportItem(rasterizer, items[at], folder, written, errors);
            }
        });
    }
    pool.waitForDone();
    try {
        files::flushFolder(folder);
    } catch (const files::FileError& error) {
        log().error(std::string("Could not flush the export folder: ") + error.what());
    }
    return {std::nullopt, written.load(), errors.load()};
}

// The status an Export All ends with. One that wrote nothing failed, cancelled or not; a cancelled one
// that wrote some files still points at them.
MultiLocaleStatus exportAllOutcome(const ExportTally& tally, int total, const fs::path& folder,
                                   bool cancelled) {
    if (tally.folderError)
        return MultiLocaleStatus::failed("Could not create output folder: " + *tally.folderError);
    if (cancelled && tally.written == 0)
        return MultiLocaleStatus::failed("Export cancelled. No PNGs were written.");
    if (cancelled) {
        return MultiLocaleStatus::done("Export cancelled \u00B7 exported " + std::to_string(tally.written) +
                                           " of " + counted(total, "PNG") + errorsSuffix(tally.errors),
                                       folder);
    }
    const auto message = "Exported " + counted(tally.written, "PNG") + errorsSuffix(tally.errors);
    if (tally.written == 0)
        return MultiLocaleStatus::failed(message);
    return MultiLocaleStatus::done(message, folder);
}

std::vector<std::pair<LayerId, std::string>> textLayersOf(const CanvasState& canvas) {
    std::vector<std::pair<LayerId, std::string>> layers;
    for (const auto& layer : canvas.layers) {
        if (const auto* spec = std::get_if<TextSpec>(&layer.kind)) {
            if (!text::trimmedWhiteSpace(spec->content).empty())
                layers.emplace_back(layer.id, spec->content);
        }
    }
    return layers;
}

}  // namespace

// The values of one render, taken at its start; the translator is made on the first worker call.
struct GeneratorViewModel::RenderRun {
    struct Inputs {
        std::shared_ptr<CoreStore> store;
        std::shared_ptr<const ClaudeClientProtocol> claude;
        std::string sourceLocale;
        std::string brandVoice;
        std::vector<std::string> protectedTerms;
        ScreenshotTranslator::Glossary glossary;
        std::mutex lock;
        std::optional<ScreenshotTranslator> translator;

        const ScreenshotTranslator& translatorOnce() {
            const std::lock_guard guard(lock);
            if (!translator) {
                translator.emplace(ScreenshotTranslator{claude, std::make_shared<TranslationCache>(store),
                                                        std::string(KestrioConfig::defaultModel), 512});
            }
            return *translator;
        }
    };

    std::shared_ptr<Inputs> inputs;
    std::vector<std::string> targets;
    std::vector<std::pair<LayerId, std::string>> textLayers;
    int total = 0;
    int completed = 0;
    int errors = 0;
    double cost = 0;
    std::optional<std::string> firstError;
    std::size_t localeIndex = 0;
    std::size_t layerIndex = 0;
    CanvasState canvas;
    Variants variants;
};

GeneratorViewModel::GeneratorViewModel(const std::optional<ManagedApp>& app, GeneratorServices services,
                                       GeneratorFolders folders, CanvasKind kind, QObject* parent)
    : QObject(parent),
      id_(QUuid::createUuid()),
      services_(std::move(services)),
      folders_(std::move(folders)),
      runner_(this, services_.pool ? *services_.pool : WorkerPool::shared()) {
    if (app) {
        appID_ = app->id;
        appDisplayName_ = app->displayName;
        designName_ = app->displayName + " screenshot";
    }
    lastTemplateId_ = ScreenshotTemplate::defaultId(kind);
    sourceCanvas_ =
        ScreenshotTemplate::makeCanvas(kind, lastTemplateId_, kDefaultTheme, headline(), resources());
}

GeneratorViewModel::~GeneratorViewModel() {
    runner_.requestStop();
}

std::optional<ManagedApp> GeneratorViewModel::app() const {
    if (!appID_ || !services_.store)
        return std::nullopt;
    try {
        return services_.store->app(*appID_);
    } catch (const std::exception& error) {
        log().error(std::string("Could not read the app: ") + error.what());
        return std::nullopt;
    }
}

std::string GeneratorViewModel::headline() const {
    if (!appID_)
        return "Your headline";
    const auto stored = app();
    return stored ? stored->displayName : appDisplayName_;
}

fs::path GeneratorViewModel::resources() const {
    return services_.resources ? *services_.resources : programResourcesFolder();
}

void GeneratorViewModel::setSourceCanvas(CanvasState value) {
    if (assign(sourceCanvas_, std::move(value)))
        Q_EMIT sourceCanvasChanged();
}

void GeneratorViewModel::setLocaleVariants(Variants value) {
    if (assign(localeVariants_, std::move(value)))
        Q_EMIT localeVariantsChanged();
}

void GeneratorViewModel::setEditorMode(EditorMode value) {
    if (assign(editorMode_, std::move(value)))
        Q_EMIT editorModeChanged();
}

void GeneratorViewModel::setSelectedLayerId(std::optional<LayerId> value) {
    if (assign(selectedLayerId_, std::move(value)))
        Q_EMIT selectedLayerIdChanged();
}

void GeneratorViewModel::setLastTemplateId(std::string value) {
    if (assign(lastTemplateId_, std::move(value)))
        Q_EMIT lastTemplateIdChanged();
}

void GeneratorViewModel::setLastThemeId(std::string value) {
    if (assign(lastThemeId_, std::move(value)))
        Q_EMIT lastThemeIdChanged();
}

void GeneratorViewModel::setExportMessage(std::optional<std::string> value) {
    if (assign(exportMessage_, std::move(value)))
        Q_EMIT exportMessageChanged();
}

void GeneratorViewModel::setLastExportURL(std::optional<fs::path> value) {
    if (assign(lastExportURL_, std::move(value)))
        Q_EMIT lastExportURLChanged();
}

void GeneratorViewModel::setIsExporting(bool value) {
    if (assign(isExporting_, std::move(value)))
        Q_EMIT isExportingChanged();
}

void GeneratorViewModel::setDesignName(std::string value) {
    if (assign(designName_, std::move(value)))
        Q_EMIT designNameChanged();
}

void GeneratorViewModel::setMultiLocaleStatus(MultiLocaleStatus value) {
    if (assign(multiLocaleStatus_, std::move(value)))
        Q_EMIT multiLocaleStatusChanged();
}

void GeneratorViewModel::setDragInProgress(std::optional<Drag> drag) {
    dragInProgress_ = std::move(drag);
    Q_EMIT dragInProgressChanged();
}

const CanvasState& GeneratorViewModel::activeCanvas() const {
    if (editorMode_.isVariant()) {
        const auto found = localeVariants_.find(*editorMode_.variantLocale);
        if (found != localeVariants_.end())
            return found->second;
    }
    return sourceCanvas_;
}

void GeneratorViewModel::setActiveCanvas(CanvasState canvas) {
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
    localeVariants_[locale] = std::move(canvas);
    Q_EMIT localeVariantsChanged();
}

bool GeneratorViewModel::isActiveCanvasReadOnly() const {
    return render_ && editorMode_.isVariant();
}

std::optional<std::string> GeneratorViewModel::readOnlyReason() const {
    if (!isActiveCanvasReadOnly())
        return std::nullopt;
    return "The render replaces the locale variants when it ends, so they can't be edited until then. "
           "Cancel it to edit them now.";
}

std::optional<std::string> GeneratorViewModel::designChangeDisabledReason() const {
    if (!render_)
        return std::nullopt;
    return "A render is running. Cancel it to change the template or theme.";
}

void GeneratorViewModel::applyTemplate(const std::string& id) {
    if (render_)
        return;
    setLastTemplateId(id);
    setSourceCanvas(
        ScreenshotTemplate::makeCanvas(sourceCanvas_.kind, id, lastThemeId_, headline(), resources()));
    setLocaleVariants({});
    setEditorMode(EditorMode::source());
    setSelectedLayerId(std::nullopt);
}

void GeneratorViewModel::applyTheme(const std::string& id) {
    if (render_)
        return;
    setLastThemeId(id);
    const auto& theme = ScreenshotTheme::named(id);
    const CanvasBackground background =
        GradientBackground{theme.backgroundTopHex, theme.backgroundBottomHex, 135};
    auto source = sourceCanvas_;
    source.background = background;
    setSourceCanvas(std::move(source));
    auto variants = localeVariants_;
    for (auto& [locale, canvas] : variants)
        canvas.background = background;
    setLocaleVariants(std::move(variants));
}

// Layer editing.

std::optional<CanvasLayer> GeneratorViewModel::selectedLayer() const {
    if (!selectedLayerId_)
        return std::nullopt;
    const auto* layer = activeCanvas().layer(*selectedLayerId_);
    return layer ? std::optional<CanvasLayer>(*layer) : std::nullopt;
}

void GeneratorViewModel::updateSelectedLayer(const std::function<void(CanvasLayer&)>& change) {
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

void GeneratorViewModel::beginDrag(const LayerId& layerId, QSizeF translation) {
    if (dragInProgress_ && dragInProgress_->id == layerId)
        return;
    const auto* layer = activeCanvas().layer(layerId);
    if (!layer || layer->locked || isActiveCanvasReadOnly())
        return;
    setDragInProgress(
        Drag{layerId, QPointF(layer->x - translation.width(), layer->y - translation.height())});
    setSelectedLayerId(layerId);
}

void GeneratorViewModel::updateDrag(QSizeF translation) {
    if (!dragInProgress_)
        return;
    auto canvas = activeCanvas();
    for (auto& layer : canvas.layers) {
        if (layer.id == dragInProgress_->id) {
            layer.x = dragInProgress_->startPosition.x() + translation.width();
            layer.y = dragInProgress_->startPosition.y() + translation.height();
            setActiveCanvas(std::move(canvas));
            return;
        }
    }
}

// A refused edit leaves the selection too, so these return before they select anything.
void GeneratorViewModel::addTextLayer() {
    if (isActiveCanvasReadOnly())
        return;
    auto canvas = activeCanvas();
    auto layer = SlideLayers::newTextLayer(canvas.kind);
    const auto id = layer.id;
    canvas.layers.push_back(std::move(layer));
    setActiveCanvas(std::move(canvas));
    setSelectedLayerId(id);
}

void GeneratorViewModel::addImageLayer(const fs::path& url, const std::optional<std::string>& name) {
    if (isActiveCanvasReadOnly())
        return;
    auto canvas = activeCanvas();
    const auto size = services_.rasterizer ? services_.rasterizer->imageSize(url) : std::nullopt;
    auto layer = SlideLayers::newImageLayer(url, name, size, canvas.kind);
    const auto id = layer.id;
    canvas.layers.push_back(std::move(layer));
    setActiveCanvas(std::move(canvas));
    setSelectedLayerId(id);
}

void GeneratorViewModel::duplicateSelectedLayer() {
    if (!selectedLayerId_ || isActiveCanvasReadOnly())
        return;
    auto canvas = activeCanvas();
    const auto found = std::find_if(canvas.layers.begin(), canvas.layers.end(),
                                    [&](const auto& layer) { return layer.id == *selectedLayerId_; });
    if (found == canvas.layers.end())
        return;
    auto copy = SlideLayers::duplicated(*found);
    const auto id = copy.id;
    canvas.layers.insert(found + 1, std::move(copy));
    setActiveCanvas(std::move(canvas));
    setSelectedLayerId(id);
}

void GeneratorViewModel::deleteSelectedLayer() {
    if (!selectedLayerId_ || isActiveCanvasReadOnly())
        return;
    auto canvas = activeCanvas();
    std::erase_if(canvas.layers, [&](const auto& layer) { return layer.id == *selectedLayerId_; });
    setActiveCanvas(std::move(canvas));
    setSelectedLayerId(std::nullopt);
}

void GeneratorViewModel::moveSelectedLayer(int step) {
    if (!selectedLayerId_)
        return;
    auto canvas = activeCanvas();
    if (SlideLayers::move(canvas, *selectedLayerId_, step))
        setActiveCanvas(std::move(canvas));
}

QString GeneratorViewModel::imageNameFilter() {
    return QStringLiteral(
        "Images (*.png *.jpg *.jpeg *.webp *.heic *.heif *.svg *.PNG *.JPG *.JPEG *.WEBP *.HEIC *.HEIF "
        "*.SVG)");
}

void GeneratorViewModel::pickImage(FilePicker& picker, const QString& message,
                                   const std::function<void(const fs::path&)>& use) {
    const auto chosen = picker.chooseFile(message, imageNameFilter(), QStringLiteral("Choose"));
    if (!chosen || chosen->isEmpty())
        return;
    use(fs::path(chosen->toStdString()));
}

void GeneratorViewModel::pickImageLayer(FilePicker& picker) {
    pickImage(picker, QStringLiteral("Add as image layer"),
              [this](const fs::path& file) { addImageLayer(file); });
}

void GeneratorViewModel::pickBackgroundImage(FilePicker& picker) {
    pickImage(picker, QStringLiteral("Use as background"), [this](const fs::path& file) {
        auto canvas = activeCanvas();
        canvas.background = ImageBackground{file};
        setActiveCanvas(std::move(canvas));
    });
}

void GeneratorViewModel::pickLayerImage(FilePicker& picker, const LayerId& layerId) {
    pickImage(picker, QStringLiteral("Use as image"), [this, layerId](const fs::path& file) {
        auto canvas = activeCanvas();
        for (auto& layer : canvas.layers) {
            if (layer.id != layerId)
                continue;
            if (auto* image = std::get_if<ImageSpec>(&layer.kind)) {
                image->url = file;
                setActiveCanvas(std::move(canvas));
            }
            return;
        }
    });
}

void GeneratorViewModel::pickDeviceScreenshot(FilePicker& picker, const LayerId& layerId) {
    pickImage(picker, QStringLiteral("Use as device screenshot"), [this, layerId](const fs::path& file) {
        auto canvas = activeCanvas();
        for (auto& layer : canvas.layers) {
            if (layer.id != layerId)
                continue;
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

// Exports.

std::string GeneratorViewModel::sourceLocale() const {
    const auto stored = app();
    const auto trimmed = stored ? text::trimmedHorizontal(stored->sourceLocale) : std::string();
    return trimmed.empty() ? std::string(AppleLocales::defaultSource) : trimmed;
}

bool GeneratorViewModel::isBusy() const {
    return isExporting_ || render_ != nullptr;
}

void GeneratorViewModel::postScreenshotsChanged() {
    Q_EMIT services_.changes->generatedScreenshotsChanged(appID_);
}

void GeneratorViewModel::finishExport(std::optional<std::string> message, std::optional<fs::path> written) {
    setIsExporting(false);
    if (written)
        setLastExportURL(std::move(written));
    setExportMessage(std::move(message));
}

void GeneratorViewModel::exportPNG(FilePicker& picker) {
    if (isBusy() || !services_.rasterizer)
        return;
    const auto canvas = activeCanvas();
    const auto size = pixelSize(canvas.kind);
    const auto title =
        QStringLiteral("Save the rendered screenshot at %1\u00D7%2px").arg(size.width()).arg(size.height());
    const auto stored = app();
    auto base = asSlug(stored ? stored->slug : std::string("screenshot"));
    if (base.empty())
        base = "screenshot";
    const auto proposed = base + "-" + lastTemplateId_ + ".png";
    const auto start = folders_.root ? (*folders_.root / proposed).string() : proposed;
    const auto chosen =
        picker.chooseSaveFile(title, QStringLiteral("PNG image (*.png)"), QStringLiteral("Export"),
                              QString::fromStdString(start), QStringLiteral("png"));
    if (!chosen || chosen->isEmpty())
        return;
    // The last export's line goes, so a second export to the same file is confirmed anew.
    setExportMessage(std::nullopt);
    setIsExporting(true);
    runner_.start<ActionOutcome>(
        [rasterizer = services_.rasterizer, canvas, file = fs::path(chosen->toStdString())](
            std::stop_token, const ProgressFunction&) { return saveChosenFile(*rasterizer, canvas, file); },
        [this](ActionOutcome outcome) {
            finishExport(std::move(outcome.message), std::move(outcome.written));
        },
        [this](std::exception_ptr error) {
            finishExport(BackgroundOperation::describe(error).toStdString(), {});
        });
}

void GeneratorViewModel::addToScreenshots() {
    if (isBusy() || !services_.rasterizer)
        return;
    if (!folders_.root) {
        setExportMessage("Open the generator from a specific app to add screenshots there.");
        return;
    }
    const auto locale = editorMode_.isVariant() ? *editorMode_.variantLocale : sourceLocale();
    if (!MetadataFolder::isSafeLocaleCode(locale)) {
        setExportMessage(editorMode_.isVariant() ? "The variant's locale isn't a locale code: " + locale
                                                 : unsafeSourceLocaleMessage(locale));
        return;
    }
    const auto design = GeneratedScreenshots::designFolderName(designName_, "screenshot");
    const auto kind = sourceCanvas_.kind;
    setIsExporting(true);
    runner_.start<ActionOutcome>(
        [rasterizer = services_.rasterizer, canvas = activeCanvas(),
         folder = GeneratedScreenshots::folder(*folders_.root, design, kind),
         shown = GeneratedScreenshots::shownFolder(design, kind),
         fileName = locale + ".png"](std::stop_token, const ProgressFunction&) {
            return addFile(*rasterizer, canvas, folder, fileName, shown);
        },
        [this](ActionOutcome outcome) {
            const bool added = outcome.written.has_value();
            finishExport(std::move(outcome.message), std::move(outcome.written));
            if (added)
                postScreenshotsChanged();
        },
        [this](std::exception_ptr error) {
            finishExport(BackgroundOperation::describe(error).toStdString(), {});
        });
}

void GeneratorViewModel::exportAllLocales() {
    if (isBusy() || !services_.rasterizer)
        return;
    if (!folders_.root) {
        setMultiLocaleStatus(MultiLocaleStatus::failed("Folder unavailable."));
        return;
    }
    const auto source = sourceLocale();
    if (!MetadataFolder::isSafeLocaleCode(source)) {
        setMultiLocaleStatus(MultiLocaleStatus::failed(unsafeSourceLocaleMessage(source)));
        return;
    }
    const auto design = GeneratedScreenshots::designFolderName(designName_, "untitled");
    const auto folder = GeneratedScreenshots::folder(*folders_.root, design, sourceCanvas_.kind);
    std::vector<ExportItem> items{{source, sourceCanvas_}};
    for (const auto& [locale, canvas] : localeVariants_)
        items.push_back({locale, canvas});
    const int total = static_cast<int>(items.size());
    const int threads = ExportConcurrency::drawingsAtOnce(
        sourceCanvas_.kind,
        services_.exportThreads > 0 ? services_.exportThreads : QThread::idealThreadCount(),
        services_.availableMemory ? services_.availableMemory() : ExportConcurrency::availableMemory());
    setIsExporting(true);
    setMultiLocaleStatus(MultiLocaleStatus::running(source + " \u00B7 exporting\u2026", 0, total));
    runner_.start<ExportTally>(
        [rasterizer = services_.rasterizer, items = std::move(items), folder, threads](
            std::stop_token stop, const ProgressFunction& progress) {
            return exportAll(*rasterizer, items, folder, threads, std::move(stop), progress);
        },
        [this, folder, total](ExportTally tally) {
            setIsExporting(false);
            const bool cancelled = std::exchange(cancelRequested_, false);
            const auto outcome = exportAllOutcome(tally, total, folder, cancelled);
            setMultiLocaleStatus(outcome);
            if (!tally.folderError && tally.written > 0)
                postScreenshotsChanged();
        },
        [this](std::exception_ptr error) {
            setIsExporting(false);
            cancelRequested_ = false;
            setMultiLocaleStatus(
                MultiLocaleStatus::failed(BackgroundOperation::describe(error).toStdString()));
        },
        [this](int done, int all, const std::string& message) {
            if (isExporting_ && !cancelRequested_)
                setMultiLocaleStatus(MultiLocaleStatus::running(message, done, all));
        });
}

// The render into every locale.

bool GeneratorViewModel::canRenderAllLocales() const {
    return !isBusy() && appID_ && folders_.root && services_.store;
}

std::optional<std::string> GeneratorViewModel::renderAllLocalesDisabledReason() const {
    if (render_)
        return "Render in progress\u2026";
    if (isExporting_)
        return "Another operation is running.";
    if (!appID_)
        return "Open the generator from a specific app's Screenshots tab.";
    if (!folders_.root)
        return "App's metadata folder isn't resolvable.";
    if (!services_.store)
        return "ModelContext unavailable \u2014 translation cache disabled.";
    return std::nullopt;
}

void GeneratorViewModel::renderAllLocales() {
    if (isBusy())
        return;
    const auto stored = app();
    if (!stored || !folders_.root || !services_.store) {
        setMultiLocaleStatus(MultiLocaleStatus::failed("Generator missing app/folder/cache."));
        return;
    }
    const auto source = sourceLocale();
    std::vector<std::string> targets;
    bool sourceOnDisk = false;
    for (const auto& code :
         MetadataFolder(folders_.localesTree.value_or(*folders_.root)).existingLocaleCodes()) {
        const bool storeLocale =
            std::find(AppleLocales::all.begin(), AppleLocales::all.end(), code) != AppleLocales::all.end();
        if (storeLocale && code != source)
            targets.push_back(code);
        sourceOnDisk = sourceOnDisk || code == source;
    }
    if (targets.empty()) {
        // A pulled app with its source locale alone needs a locale added, not another pull.
        setMultiLocaleStatus(MultiLocaleStatus::failed(
            sourceOnDisk ? "The app has no locale besides its source locale " + source +
                               ". Add one with Translate \u2192 Add locale\u2026 in the Metadata tab, then "
                               "render again."
                         : std::string("No target locales found on disk. Pull the app first.")));
        return;
    }
    auto textLayers = textLayersOf(sourceCanvas_);
    if (textLayers.empty()) {
        setMultiLocaleStatus(MultiLocaleStatus::failed("No non-empty text layers to translate."));
        return;
    }
    auto run = std::make_unique<RenderRun>();
    run->inputs = std::make_shared<RenderRun::Inputs>();
    run->inputs->store = services_.store;
    run->inputs->claude = services_.claude ? services_.claude() : ClaudeClient::kestrio();
    run->inputs->sourceLocale = source;
    run->inputs->brandVoice = stored->brandVoice;
    run->inputs->protectedTerms = stored->protectedTerms;
    run->inputs->glossary = stored->glossary;
    run->targets = std::move(targets);
    run->textLayers = std::move(textLayers);
    run->total = static_cast<int>(run->targets.size() * run->textLayers.size());
    render_ = std::move(run);
    setMultiLocaleStatus(MultiLocaleStatus::running("Starting\u2026", 0, render_->total));
    translateNext();
}

void GeneratorViewModel::translateNext() {
    if (endRenderIfCancelled())
        return;
    auto& run = *render_;
    if (run.localeIndex == run.targets.size()) {
        finishRender();
        return;
    }
    if (run.layerIndex == 0)
        run.canvas = sourceCanvas_;  // each locale starts from the source as it is now
    const auto locale = run.targets[run.localeIndex];
    const auto [layerId, layerText] = run.textLayers[run.layerIndex];
    setMultiLocaleStatus(
        MultiLocaleStatus::running(locale + " \u00B7 translating\u2026", run.completed, run.total));
    if (endRenderIfCancelled())  // cancelled by someone watching the status
        return;

    const auto advance = [this] {
        auto& current = *render_;
        ++current.completed;
        if (++current.layerIndex == current.textLayers.size()) {
            current.variants[current.targets[current.localeIndex]] = current.canvas;
            current.layerIndex = 0;
            ++current.localeIndex;
        }
        translateNext();
    };
    runner_.start<ScreenshotTranslator::Outcome>(
        [inputs = run.inputs, text = layerText, locale](std::stop_token stop, const ProgressFunction&) {
            return inputs->translatorOnce().translate(text, inputs->sourceLocale, locale, inputs->brandVoice,
                                                      inputs->protectedTerms, inputs->glossary,
                                                      std::move(stop));
        },
        [this, advance, id = layerId](ScreenshotTranslator::Outcome outcome) {
            if (endRenderIfCancelled())
                return;
            auto& current = *render_;
            current.cost += outcome.costUSD;
            for (auto& layer : current.canvas.layers) {
                if (layer.id != id)
                    continue;
                if (auto* spec = std::get_if<TextSpec>(&layer.kind))
                    spec->content = outcome.translation;
                break;
            }
            advance();
        },
        [this, advance, locale](std::exception_ptr error) {
            if (endRenderIfCancelled())
                return;
            auto& current = *render_;
            ++current.errors;
            const auto text = BackgroundOperation::describe(error).toStdString();
            log().error("Could not translate into " + locale + ": " + text);
            if (!current.firstError)
                current.firstError = text;
            advance();
        });
}

// A cancelled render ends without touching the variants, whatever it had translated so far.
bool GeneratorViewModel::endRenderIfCancelled() {
    if (!cancelRequested_)
        return false;
    render_.reset();
    cancelRequested_ = false;
    setMultiLocaleStatus(MultiLocaleStatus::failed("Render cancelled. The variants are unchanged."));
    return true;
}

bool GeneratorViewModel::canCancelMultiLocaleRun() const {
    return isBusy() && multiLocaleStatus_.isRunning() && !cancelRequested_;
}

void GeneratorViewModel::cancelMultiLocaleRun() {
    if (!canCancelMultiLocaleRun())
        return;
    cancelRequested_ = true;
    runner_.requestStop();
    const int completed = multiLocaleStatus_.completed;
    const int total = multiLocaleStatus_.total;
    setMultiLocaleStatus(MultiLocaleStatus::running("Cancelling\u2026", completed, total));
}

void GeneratorViewModel::finishRender() {
    auto run = std::move(render_);
    if (run->errors == run->total) {
        setMultiLocaleStatus(MultiLocaleStatus::failed(run->firstError.value_or(std::string())));
        return;
    }
    const auto firstTarget = run->targets.front();
    const int count = static_cast<int>(run->variants.size());
    setLocaleVariants(std::move(run->variants));
    setEditorMode(EditorMode::variant(firstTarget));
    setSelectedLayerId(std::nullopt);
    setMultiLocaleStatus(MultiLocaleStatus::done(
        "Generated " + counted(count, "locale variant") + " \u00B7 " + TranslationCost::formatUSD(run->cost) +
            " \u2014 review per locale, then Export All" + errorsSuffix(run->errors),
        std::nullopt));
}

}  // namespace vantrel::app
