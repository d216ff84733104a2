#include "Vantrel/Generator/SlideExports.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include <QThread>
#include <QThreadPool>

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Metadata/MetadataFolder.hpp"
#include "Core/Screenshots/Slug.hpp"
#include "Vantrel/Generator/AssignIfChanged.hpp"
#include "Vantrel/Generator/ExportConcurrency.hpp"
#include "Vantrel/Generator/GeneratedScreenshots.hpp"
#include "Vantrel/Generator/MultiLocaleTexts.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using MultiLocaleTexts::counted;
using MultiLocaleTexts::errorsSuffix;

const Logger& log() {
    static const Logger logger(std::string(kLogSubsystem), "Generator");
    return logger;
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

}  // namespace

SlideExports::SlideExports(SlideEditing& slide, MultiLocaleRun& run, GeneratorServices services,
                           GeneratorFolders folders, TaskPool& pool)
    : slide_(slide),
      run_(run),
      services_(std::move(services)),
      folders_(std::move(folders)),
      runner_(this, pool) {}

void SlideExports::setExportMessage(std::optional<std::string> value) {
    if (assignIfChanged(exportMessage_, std::move(value)))
        Q_EMIT exportMessageChanged();
}

void SlideExports::setLastExportURL(std::optional<fs::path> value) {
    if (assignIfChanged(lastExportURL_, std::move(value)))
        Q_EMIT lastExportURLChanged();
}

void SlideExports::setIsExporting(bool value) {
    if (assignIfChanged(isExporting_, std::move(value)))
        Q_EMIT isExportingChanged();
}

bool SlideExports::isBusy() const {
    return isExporting_ || slide_.isRenderRunning();
}

void SlideExports::postScreenshotsChanged() {
    Q_EMIT services_.changes->generatedScreenshotsChanged(slide_.appID());
}

void SlideExports::finishExport(std::optional<std::string> message, std::optional<fs::path> written) {
    setIsExporting(false);
    if (written)
        setLastExportURL(std::move(written));
    setExportMessage(std::move(message));
}

void SlideExports::exportPNG(FilePicker& picker) {
    if (isBusy() || !services_.rasterizer)
        return;
    const auto canvas = slide_.activeCanvas();
    const auto size = pixelSize(canvas.kind);
    const auto title =
        QStringLiteral("Save the rendered screenshot at %1\u00D7%2px").arg(size.width()).arg(size.height());
    const auto stored = slide_.app();
    auto base = asSlug(stored ? stored->slug : std::string("screenshot"));
    if (base.empty())
        base = "screenshot";
    const auto proposed = base + "-" + slide_.lastTemplateId() + ".png";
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

void SlideExports::addToScreenshots() {
    if (isBusy() || !services_.rasterizer)
        return;
    if (!folders_.root) {
        setExportMessage("Open the generator from a specific app to add screenshots there.");
        return;
    }
    const auto& mode = slide_.editorMode();
    const auto locale = mode.isVariant() ? *mode.variantLocale : slide_.sourceLocale();
    if (!MetadataFolder::isSafeLocaleCode(locale)) {
        setExportMessage(mode.isVariant() ? "The variant's locale isn't a locale code: " + locale
                                          : unsafeSourceLocaleMessage(locale));
        return;
    }
    const auto design = GeneratedScreenshots::designFolderName(slide_.designName(), "screenshot");
    const auto kind = slide_.sourceCanvas().kind;
    setIsExporting(true);
    runner_.start<ActionOutcome>(
        [rasterizer = services_.rasterizer, canvas = slide_.activeCanvas(),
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

void SlideExports::exportAllLocales() {
    if (isBusy() || !services_.rasterizer)
        return;
    if (!folders_.root) {
        run_.setStatus(MultiLocaleStatus::failed("Folder unavailable."));
        return;
    }
    const auto source = slide_.sourceLocale();
    if (!MetadataFolder::isSafeLocaleCode(source)) {
        run_.setStatus(MultiLocaleStatus::failed(unsafeSourceLocaleMessage(source)));
        return;
    }
    const auto design = GeneratedScreenshots::designFolderName(slide_.designName(), "untitled");
    const auto& sourceCanvas = slide_.sourceCanvas();
    const auto folder = GeneratedScreenshots::folder(*folders_.root, design, sourceCanvas.kind);
    std::vector<ExportItem> items{{source, sourceCanvas}};
    for (const auto& [locale, canvas] : slide_.localeVariants())
        items.push_back({locale, canvas});
    const int total = static_cast<int>(items.size());
    const int threads = ExportConcurrency::drawingsAtOnce(
        sourceCanvas.kind,
        services_.exportThreads > 0 ? services_.exportThreads : QThread::idealThreadCount(),
        services_.availableMemory ? services_.availableMemory() : ExportConcurrency::availableMemory());
    run_.begin([this] { runner_.requestStop(); });
    setIsExporting(true);
    run_.setStatus(MultiLocaleStatus::running(source + " \u00B7 exporting\u2026", 0, total));
    runner_.start<ExportTally>(
        [rasterizer = services_.rasterizer, items = std::move(items), folder, threads](
            std::stop_token stop, const ProgressFunction& progress) {
            return exportAll(*rasterizer, items, folder, threads, std::move(stop), progress);
        },
        [this, folder, total](ExportTally tally) {
            const bool cancelled = run_.end();
            setIsExporting(false);
            const auto outcome = exportAllOutcome(tally, total, folder, cancelled);
            run_.setStatus(outcome);
            if (!tally.folderError && tally.written > 0)
                postScreenshotsChanged();
        },
        [this](std::exception_ptr error) {
            run_.end();
            setIsExporting(false);
            run_.setStatus(MultiLocaleStatus::failed(BackgroundOperation::describe(error).toStdString()));
        },
        [this](int done, int all, const std::string& message) {
            if (isExporting_ && !run_.isCancelRequested())
                run_.setStatus(MultiLocaleStatus::running(message, done, all));
        });
}

}  // namespace vantrel::app
