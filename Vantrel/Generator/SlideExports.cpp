/*
 * Writes a slide's canvases as PNG files through three actions that share one shape. Each action
 * first turns away a busy state, settles locale, folder and any replacement question, and copies
 * the canvases it needs. The runner's job then draws and writes through the free functions above,
 * which work on those copies and touch no member of the slide. A finishing callback records the
 * result, clears isExporting_ and reports. The single-file actions end in finishExport, while
 * Export All spreads its items over several threads and reports through run_. The set written_
 * links the actions: files recorded there are replaced later without a question.
 */
#include "Vantrel/Generator/SlideExports.hpp"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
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

// Called from export threads as well; a function-local static is initialised once even when
// several threads get here together.
const Logger& log() {
    static const Logger logger(std::string(kLogSubsystem), "Generator");
    return logger;
}

std::string unsafeSourceLocaleMessage(const std::string& locale) {
    return "The app's source locale isn't a locale code: " + locale;
}

// Writes the file and flushes its folder; the flush is best effort once the file is in place.
void writeAndFlush(const fs::path& file, const std::string& bytes) {
    // An exception from this write is passed on to the caller, which words it for its own action;
    // only the folder flush below is allowed to fail with just a log entry.
    GeneratedScreenshots::writePNG(file, bytes);
    try {
        files::flushFolder(file.parent_path());
    } catch (const files::FileError& error) {
        log().error(std::string("Could not flush a folder: ") + error.what());
    }
}

// What a single-file action hands back from its job. The path is set only when the file was
// written, so callers read it as the success flag: with none, lastExportURL_ keeps its earlier
// value and nothing is announced.
struct ActionOutcome {
    std::string message;
    std::optional<fs::path> written;
};

// Draws the design's PNG into `bytes`; a drawing that fails gives the outcome saying why.
std::optional<ActionOutcome> drawInto(std::string& bytes, CanvasRasterizer& rasterizer,
                                      const CanvasState& canvas) {
    // The result reads the other way round from usual: nullopt means the drawing succeeded and the
    // bytes are filled, a value means the caller must return it and write nothing.
    try {
        bytes = rasterizer.renderPNG(canvas);
        return std::nullopt;
    } catch (const std::exception& error) {
        log().error(std::string("Could not draw the design: ") + error.what());
        return ActionOutcome{std::string("Render failed: ") + error.what(), std::nullopt};
    }
}

// Runs as the job of exportPNG. The drawing is finished in memory before the file is touched, so a
// failed render leaves a file already at that path as it was.
ActionOutcome saveChosenFile(CanvasRasterizer& rasterizer, const CanvasState& canvas, const fs::path& file) {
    std::string bytes;
    if (auto failed = drawInto(bytes, rasterizer, canvas))
        return *failed;
    try {
        writeAndFlush(file, bytes);
    } catch (const std::exception& error) {
        return {std::string("Save failed: ") + error.what(), std::nullopt};
    }
    return {"Saved to " + file.string(), file};
}

// Runs as the job of addToScreenshots. The folder comes first, so a folder that cannot be made
// costs no drawing; a drawing that fails afterwards leaves the folder behind without the new PNG.
// The shown folder is used for the message only, the real one for writing.
ActionOutcome addFile(CanvasRasterizer& rasterizer, const CanvasState& canvas, const fs::path& folder,
                      const std::string& fileName, const std::string& shown) {
    try {
        GeneratedScreenshots::createFolder(folder);
    } catch (const std::exception& error) {
        return {std::string("Could not create folder: ") + error.what(), std::nullopt};
    }
    std::string bytes;
    if (auto failed = drawInto(bytes, rasterizer, canvas))
        return *failed;
    try {
        writeAndFlush(folder / fileName, bytes);
    } catch (const std::exception& error) {
        return {std::string("Could not add the screenshot: ") + error.what(), std::nullopt};
    }
    return {"Added to screenshots: " + shown + "/" + fileName, folder / fileName};
}

// One PNG of Export All. The canvas is held by value, so edits made to the slide while the export
// runs do not reach it.
struct ExportItem {
    std::string locale;
    CanvasState canvas;
};

// What Export All is given to size itself: the threads it may use and the memory available.
struct ExportBudget {
    int threads = 1;
    // May be empty; drawingsTheMemoryHolds then asks ExportConcurrency for the figure instead.
    std::function<std::optional<std::uint64_t>()> availableMemory;
};

// The result of a whole Export All. When folderError is set no item was attempted, and the other
// fields keep their empty values. Items that a cancel kept from starting appear neither as written
// nor as errors.
struct ExportTally {
    std::optional<std::string> folderError;
    std::vector<fs::path> writtenFiles;
    int errors = 0;
    // The failure of the first item that failed: "<locale>: <reason>".
    std::optional<std::string> firstFailure;
};

// What the items came to: the files written, and the failures by the index of their item.
class ExportRecord {
public:
    void wrote(fs::path file) {
        const std::lock_guard guard(lock_);
        written_.push_back(std::move(file));
    }
    // Keyed by the item's position rather than by arrival, because threads finish in no fixed
    // order. If item 4 fails first and item 1 a moment later, the tally still names item 1, and
    // repeated runs with the same failures give the same message.
    void failed(std::size_t index, std::string failure) {
        const std::lock_guard guard(lock_);
        failures_.emplace(index, std::move(failure));
    }
    // Takes no lock, so it may be called only when no thread can still record; exportAll calls it
    // after waitForDone.
    ExportTally tally() const {
        return {std::nullopt, written_, static_cast<int>(failures_.size()),
                failures_.empty() ? std::nullopt : std::optional(failures_.begin()->second)};
    }

private:
    std::mutex lock_;
    std::vector<fs::path> written_;
    std::map<std::size_t, std::string> failures_;
};

// Exports one item on a pool thread and turns a failure into an entry of the record, so one bad
// locale does not end the others. Standard exceptions must stop here: one that left the pool's
// function would terminate the process.
void exportItem(CanvasRasterizer::Batch& batch, const ExportItem& item, const fs::path& folder,
                std::size_t index, ExportRecord& record) {
    // The locale becomes the file name, so a code that fails this check could name a path outside
    // the folder. It counts as an error of this item.
    if (!MetadataFolder::isSafeLocaleCode(item.locale)) {
        log().error("Skipped a variant whose locale isn't a locale code: " + item.locale);
        record.failed(index, item.locale + ": the locale isn't a locale code");
        return;
    }
    try {
        const auto file = folder / (item.locale + ".png");
        // No folder flush here, unlike writeAndFlush: exportAll flushes the folder once after the
        // last item.
        GeneratedScreenshots::writePNG(file, batch.renderPNG(item.canvas));
        record.wrote(file);
    } catch (const std::exception& error) {
        log().error("Could not export " + item.locale + ": " + error.what());
        record.failed(index, item.locale + ": " + error.what());
    }
}

// How many drawings go at once: the pictures, held once for the whole export, come off the memory
// first.
int drawingsTheMemoryHolds(CanvasRasterizer& rasterizer, const std::vector<ExportItem>& items,
                           const ExportBudget& budget) {
    // Needs at least one item, since the first one's canvas kind stands for the whole export;
    // exportAllLocales puts the source there. The sum below counts decoded sizes, which is what
    // the pictures take in memory, not their sizes on disk.
    std::vector<CanvasState> designs;
    for (const auto& item : items)
        designs.push_back(item.canvas);
    std::uint64_t pictureBytes = 0;
    for (const auto& file : ExportConcurrency::pictureFiles(designs))
        pictureBytes += rasterizer.decodedBytes(file);
    const auto available =
        budget.availableMemory ? budget.availableMemory() : ExportConcurrency::availableMemory();
    return ExportConcurrency::drawingsAtOnce(items.front().canvas.kind, budget.threads, available,
                                             pictureBytes);
}

// Draws and writes every item over a pool of its own (never the shared worker pool, which the calling
// worker belongs to), as many at once as the budget holds, the items taken in order and their pictures
// shared; stops taking new ones once `stop` is requested.
ExportTally exportAll(CanvasRasterizer& rasterizer, const std::vector<ExportItem>& items,
                      const fs::path& folder, const ExportBudget& budget, std::stop_token stop,
                      const ProgressFunction& progress) {
    // Without the folder no item could be written, so the export ends here with folderError before
    // any drawing or memory estimate.
    try {
        GeneratedScreenshots::createFolder(folder);
    } catch (const std::exception& error) {
        return {std::string(error.what()), {}, 0, std::nullopt};
    }
    const int total = static_cast<int>(items.size());
    const auto batch = rasterizer.batch();
    std::atomic<int> next{0};
    ExportRecord record;
    std::mutex progressLock;
    QThreadPool pool;
    // Kept between one and the number of items. An estimate of 0 still gives one thread, so the
    // export goes ahead drawing by drawing; an estimate of 8 for 3 items gives 3, as further
    // threads would find nothing to take.
    const int threads = std::clamp(drawingsTheMemoryHolds(rasterizer, items, budget), 1, std::max(total, 1));
    pool.setMaxThreadCount(threads);
    for (int i = 0; i < threads; ++i) {
        pool.start([&] {
            // Each thread takes the next index with one atomic step, so no item is drawn twice.
            // With 2 threads and 5 items the indexes 0 to 4 go to whichever thread is free, and
            // each thread leaves when it draws an index of 5 or more. The stop is looked at before
            // an item begins, so one under way is still completed.
            for (int at = next++; at < total && !stop.stop_requested(); at = next++) {
                {
                    // Several threads report through the same callback; the lock makes the calls
                    // follow one another, and is released before the slow drawing starts.
                    const std::lock_guard lock(progressLock);
                    progress(at, total, items[at].locale + " \u00B7 exporting\u2026");
                }
                exportItem(*batch, items[at], folder, static_cast<std::size_t>(at), record);
            }
        });
    }
    // The threads use this function's locals by reference and the tally is read without a lock, so
    // nothing below may run before they have all finished.
    pool.waitForDone();
    // A failed flush is logged and does not change the tally: the PNGs are already in place and
    // still count as written.
    try {
        files::flushFolder(folder);
    } catch (const files::FileError& error) {
        log().error(std::string("Could not flush the export folder: ") + error.what());
    }
    return record.tally();
}

// The status an Export All ends with. One that wrote nothing failed, cancelled or not; a cancelled one
// that wrote some files still points at them; one with errors names the first.
MultiLocaleStatus exportAllOutcome(const ExportTally& tally, int total, const fs::path& folder,
                                   bool cancelled) {
    // The order of the tests matters. A folder error leaves the counts empty and must be told
    // first; a cancel with no files must come before the general cancelled case, which offers the
    // folder. For 5 items with 3 written and 1 failed, a cancelled run is partial and says 3 of 5;
    // with 4 written, 1 failed and no cancel it is partial through the error count.
    if (tally.folderError)
        return MultiLocaleStatus::failed("Could not create output folder: " + *tally.folderError);
    if (cancelled && tally.writtenFiles.empty())
        return MultiLocaleStatus::failed("Export cancelled. No PNGs were written.");
    const auto firstFailure = tally.firstFailure ? " \u2014 " + *tally.firstFailure : std::string();
    if (cancelled) {
        return MultiLocaleStatus::partial(
            "Export cancelled \u00B7 exported " + std::to_string(tally.writtenFiles.size()) + " of " +
                counted(total, "PNG") + errorsSuffix(tally.errors) + firstFailure,
            folder);
    }
    const auto message = "Exported " + counted(static_cast<int>(tally.writtenFiles.size()), "PNG") +
                         errorsSuffix(tally.errors) + firstFailure;
    if (tally.writtenFiles.empty())
        return MultiLocaleStatus::failed(message);
    if (tally.errors > 0)
        return MultiLocaleStatus::partial(message, folder);
    return MultiLocaleStatus::done(message, folder);
}

// The variants Export All left out because they still hold source text, said after its outcome.
MultiLocaleStatus withLeftOut(MultiLocaleStatus status, const std::vector<std::string>& untranslated) {
    if (untranslated.empty())
        return status;
    status.message += " \u2014 left out " + MultiLocaleTexts::listed(untranslated) +
                      ": not all of their texts are translated";
    // Only a completed status is lowered, as a result with locales missing is not complete. A
    // failed or partial one keeps its state and just gains the sentence.
    if (status.state == MultiLocaleStatus::State::completed)
        status.state = MultiLocaleStatus::State::partial;
    return status;
}

// What a refused replacement says after the PNG or folder it names.
constexpr const char* refusedEnding = " is another design's, left as it is. Rename the slide to keep both.";

// PNGs this slide did not write: another slide's or an earlier opening's.
std::vector<fs::path> notWrittenBy(const std::set<fs::path>& written, const std::vector<fs::path>& targets) {
    std::vector<fs::path> foreign;
    for (const auto& target : targets) {
        std::error_code error;
        // Uses symlink_status so that a link counts as an existing entry even when its target is
        // gone. Membership is by exact path, so renaming the slide gives new paths that are not in
        // the set.
        if (fs::symlink_status(target, error).type() != fs::file_type::not_found && !error &&
            !written.contains(target))
            foreign.push_back(target);
    }
    return foreign;
}

std::string replaceQuestion(const std::vector<fs::path>& foreign, const std::string& shownFolder) {
    // Expects at least one file, which mayReplace ensures. A single file is named with its folder;
    // two or more are counted, with their names listed after the folder.
    if (foreign.size() == 1) {
        return "\u201C" + shownFolder + "/" + foreign.front().filename().string() +
               "\u201D was not written by this slide: another slide or an earlier opening of the "
               "generator made it. Replace it?";
    }
    std::vector<std::string> names;
    for (const auto& file : foreign)
        names.push_back(file.filename().string());
    return counted(static_cast<int>(foreign.size()), "PNG") + " in \u201C" + shownFolder +
           "\u201D were not written by this slide (" + MultiLocaleTexts::listed(names) +
           "): another slide or an earlier opening of the generator made them. Replace them?";
}

}  // namespace

// Asks at most one question for all targets together, so the answer covers the whole export.
// Without foreign files nothing is asked; without an alerts service the answer is no. Callers must
// ask before they set isExporting_ or begin a run, so that a refusal has nothing to undo.
bool SlideExports::mayReplace(const std::vector<fs::path>& targets, const std::string& shownFolder) {
    const auto foreign = notWrittenBy(written_, targets);
    if (foreign.empty())
        return true;
    return services_.alerts &&
           services_.alerts->confirm(QStringLiteral("Replace screenshots?"),
                                     QString::fromStdString(replaceQuestion(foreign, shownFolder)),
                                     QStringLiteral("Replace"), Alerts::Role::destructive);
}

// The runner's callbacks capture this object and use its other fields. Since runner_ is the last
// field declared, it is destroyed first, while the fields its callbacks touch still exist; keep it
// last.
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

// The gate of all three actions. The render into every locale replaces the variants when it ends,
// so an export does not start beside it.
bool SlideExports::isBusy() const {
    return isExporting_ || slide_.isRenderRunning();
}

void SlideExports::postScreenshotsChanged() {
    services_.changes->announceGeneratedScreenshots(slide_.appID());
}

// Common end of the two single-file actions, for success and failure alike. The path is set before
// the message, so whoever reacts to the message already finds the matching path. A failure passes
// no path and the previous one stays.
void SlideExports::finishExport(std::optional<std::string> message, std::optional<fs::path> written) {
    setIsExporting(false);
    if (written)
        setLastExportURL(std::move(written));
    setExportMessage(std::move(message));
}

void SlideExports::exportPNG(FilePicker& picker) {
    if (isBusy() || !services_.rasterizer)
        return;
    // Copied before the dialog opens, so the file shows the design as it was when the action
    // began.
    const auto canvas = slide_.activeCanvas();
    const auto size = pixelSize(canvas.kind);
    const auto title =
        QStringLiteral("Save the rendered screenshot at %1\u00D7%2px").arg(size.width()).arg(size.height());
    const auto stored = slide_.app();
    auto base = asSlug(stored ? stored->slug : std::string("screenshot"));
    // A stored slug can shrink to nothing in asSlug; the fallback keeps the proposed name from
    // starting with a dash.
    if (base.empty())
        base = "screenshot";
    // The locale and device in the name, so the exports of two locales into one folder stay apart.
    const auto& mode = slide_.editorMode();
    const auto locale = mode.isVariant() ? *mode.variantLocale : slide_.sourceLocale();
    // A locale that is no proper code is turned into a slug here instead of being refused, because
    // it is only part of a proposal the user can change. In the other two actions it is the whole
    // file name and is refused.
    const auto proposed = base + "-" + slide_.lastTemplateId() + "-" + std::string(fileSlug(canvas.kind)) +
                          "-" + (MetadataFolder::isSafeLocaleCode(locale) ? locale : asSlug(locale)) + ".png";
    // Without an app folder the proposal is a bare file name, and the dialog decides where it
    // opens.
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
    // The two messages differ because the cure does: a variant's locale belongs to the slide, the
    // source locale to the app.
    if (!MetadataFolder::isSafeLocaleCode(locale)) {
        setExportMessage(mode.isVariant() ? "The variant's locale isn't a locale code: " + locale
                                          : unsafeSourceLocaleMessage(locale));
        return;
    }
    const auto design = GeneratedScreenshots::designFolderName(slide_.designName(), "screenshot");
    // The folder follows the source canvas's kind even when a variant is drawn, as in Export All,
    // so the locales of one design lie together.
    const auto kind = slide_.sourceCanvas().kind;
    const auto folder = GeneratedScreenshots::folder(*folders_.root, design, kind);
    const auto shown = GeneratedScreenshots::shownFolder(design, kind);
    const auto fileName = locale + ".png";
    if (!mayReplace({folder / fileName}, shown)) {
        setExportMessage("Not added: " + shown + "/" + fileName + refusedEnding);
        return;
    }
    setIsExporting(true);
    runner_.start<ActionOutcome>(
        [rasterizer = services_.rasterizer, canvas = slide_.activeCanvas(), folder, shown, fileName](
            std::stop_token, const ProgressFunction&) {
            return addFile(*rasterizer, canvas, folder, fileName, shown);
        },
        [this](ActionOutcome outcome) {
            const bool added = outcome.written.has_value();
            // Recorded before finishExport emits its signals, so a listener that reacts to them
            // already finds this file counted as the slide's own. The announcement comes last,
            // when the export is no longer marked as running.
            if (added)
                written_.insert(*outcome.written);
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
    // The source goes first: it is index 0 in progress and failures, and it guarantees that the
    // list is never empty, even when every variant is left out below.
    std::vector<ExportItem> items{{source, sourceCanvas}};
    std::vector<std::string> untranslated;  // never written as the locale's screenshot
    for (const auto& [locale, canvas] : slide_.localeVariants()) {
        if (slide_.untranslatedReason(locale))
            untranslated.push_back(locale);
        else
            items.push_back({locale, canvas});
    }
    const int total = static_cast<int>(items.size());
    // Built with the same name pattern as exportItem uses. The two must stay alike, or the
    // question would be asked about other files than those replaced.
    std::vector<fs::path> targets;
    for (const auto& item : items)
        targets.push_back(folder / (item.locale + ".png"));
    if (!mayReplace(targets, GeneratedScreenshots::shownFolder(design, sourceCanvas.kind))) {
        run_.setStatus(MultiLocaleStatus::failed(
            "Export All wrote nothing: " + GeneratedScreenshots::shownFolder(design, sourceCanvas.kind) +
            refusedEnding));
        return;
    }
    // A configured thread count above 0 wins; 0 or less means what Qt suggests for this machine.
    // Either is an upper limit, which the memory and the number of items may lower.
    ExportBudget budget{services_.exportThreads > 0 ? services_.exportThreads : QThread::idealThreadCount(),
                        services_.availableMemory};
    // The run is begun before the job starts, so a cancel has something to call from the first
    // moment. It only requests a stop; the status is settled in the finishing callback.
    run_.begin([this] { runner_.requestStop(); });
    setIsExporting(true);
    run_.setStatus(MultiLocaleStatus::running(source + " \u00B7 exporting\u2026", 0, total));
    runner_.start<ExportTally>(
        [rasterizer = services_.rasterizer, items = std::move(items), folder, budget = std::move(budget)](
            std::stop_token stop, const ProgressFunction& progress) {
            return exportAll(*rasterizer, items, folder, budget, std::move(stop), progress);
        },
        [this, folder, total, untranslated](ExportTally tally) {
            // Every begin needs its end, here and in the error callback below. The value returned
            // says whether the user cancelled, which the tally alone cannot tell.
            const bool cancelled = run_.end();
            setIsExporting(false);
            // Done for a cancelled export too: the files it managed to write are the slide's own,
            // so repeating the export does not ask about them.
            written_.insert(tally.writtenFiles.begin(), tally.writtenFiles.end());
            run_.setStatus(withLeftOut(exportAllOutcome(tally, total, folder, cancelled), untranslated));
            if (!tally.folderError && !tally.writtenFiles.empty())
                postScreenshotsChanged();
        },
        [this](std::exception_ptr error) {
            // Failures of single items and of the folder arrive in the tally; this path is for
            // exceptions that leave exportAll itself. No paths are known here, so none are
            // recorded or announced.
            run_.end();
            setIsExporting(false);
            run_.setStatus(MultiLocaleStatus::failed(BackgroundOperation::describe(error).toStdString()));
        },
        [this](int done, int all, const std::string& message) {
            // Progress that arrives after the end or after a cancel request is dropped, since it
            // would put a running line over the final status or the cancel's.
            if (isExporting_ && !run_.isCancelRequested())
                run_.setStatus(MultiLocaleStatus::running(message, done, all));
        });
}

}  // namespace vantrel::app
