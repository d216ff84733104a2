/*
 * Translates the text layers of a slide's source canvas into every other store locale found on
 * disk and gives the slide the results as its locale variants. renderAllLocales checks what is
 * needed, fills a RenderRun and calls translateNext, which starts one translation at a time; its
 * success and failure handlers both record the outcome and return to translateNext until no locale
 * is left. Canvases gather in the RenderRun and reach the slide only in finishRender, so a
 * cancelled or wholly failed run leaves the variants alone. A set render_ marks the render as
 * under way, and end() clears it before the closing status is set.
 */
#include "Vantrel/Generator/LocaleRender.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "Core/AI/ClaudeClient.hpp"
#include "Core/AI/KestrioConfig.hpp"
#include "Core/AI/TranslationCost.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Metadata/AppleLocales.hpp"
#include "Core/Metadata/MetadataFolder.hpp"
#include "Vantrel/Generator/MultiLocaleTexts.hpp"
#include "Vantrel/Generator/ScreenshotTranslator.hpp"

namespace vantrel::app {
namespace {

using MultiLocaleTexts::counted;
using MultiLocaleTexts::errorsSuffix;
using MultiLocaleTexts::listed;
using TextLayers = std::vector<std::pair<LayerId, std::string>>;

const Logger& log() {
    static const Logger logger(std::string(kLogSubsystem), "Generator");
    return logger;
}

// Layers are taken in canvas order, hidden ones included, and blank texts are skipped. The content
// is kept untrimmed, so two of these lists can be compared to tell whether the source's texts
// changed.
TextLayers textLayersOf(const CanvasState& canvas) {
    TextLayers layers;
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
struct LocaleRender::RenderRun {
    // Held by shared_ptr because the worker's task shares it: the inputs stay alive even if the
    // render ends while a translation is still running.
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
            // The lock covers only the making of the translator, not the translation that follows.
            // Later calls reuse the same translator and its cache.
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
    TextLayers textLayers;  // the source's, as the locale under way began
    std::map<std::string, TextLayers> begunWith;
    int total = 0;
    int completed = 0;
    int errors = 0;
    double cost = 0;
    std::optional<std::string> firstError;
    std::size_t localeIndex = 0;
    std::size_t layerIndex = 0;
    CanvasState canvas;
    SlideEditing::Variants variants;
    SlideEditing::Untranslated untranslated;

    // The source's texts are read as each locale begins, so the count of translations grows or shrinks
    // with the layers the remaining locales will translate.
    void beginLocale(const CanvasState& source) {
        canvas = source;
        textLayers = textLayersOf(source);
        begunWith[targets[localeIndex]] = textLayers;
        // With three targets and two texts the total starts at 6. If the source gains a text
        // during the first locale, the second begins with 2 done and 3 × 2 to go, so the total
        // becomes 8.
        total = completed + static_cast<int>(textLayers.size() * (targets.size() - localeIndex));
    }
    void endLocale() {
        variants[targets[localeIndex]] = canvas;
        // A layer index of 0 with a later locale index is how translateNext knows that the next
        // locale has yet to begin.
        layerIndex = 0;
        ++localeIndex;
    }
    void markUntranslated(const std::string& locale, const LayerId& id, const std::string& text,
                          const std::string& reason) {
        auto& mark = untranslated[locale];
        // Only the first reason is kept for a locale, while each failed layer is added along with
        // its source text.
        if (mark.reason.empty())
            mark.reason = reason;
        mark.layers.emplace_back(id, text);
    }
    // The locales begun before the source's texts last changed.
    std::vector<std::string> staleLocales(const CanvasState& source) const {
        const auto now = textLayersOf(source);
        std::vector<std::string> stale;
        // Ids, texts and their order are compared, so moving or restyling a layer makes no locale
        // stale. The lookup throws for a locale that never began, so this may be called only once
        // all targets have.
        for (const auto& locale : targets)
            if (begunWith.at(locale) != now)
                stale.push_back(locale);
        return stale;
    }
};

LocaleRender::LocaleRender(SlideEditing& slide, const SlideExports& exports, MultiLocaleRun& run,
                           GeneratorServices services, GeneratorFolders folders, TaskPool& pool)
    : slide_(slide),
      exports_(exports),
      run_(run),
      services_(std::move(services)),
      folders_(std::move(folders)),
      runner_(this, pool) {}

LocaleRender::~LocaleRender() {
    // Closes the entry of a render still under way. After a normal end work_ is already empty, so
    // nothing is ended twice.
    if (services_.runningWork && work_)
        services_.runningWork->end(*work_);
}

bool LocaleRender::isBusy() const {
    return exports_.isExporting() || render_ != nullptr;
}

// The slide and its multi-locale line learn of the run before its first status and after its last.
void LocaleRender::begin(std::unique_ptr<RenderRun> run) {
    // The run is stored first: isBusy is then true for anyone told of the start, and runningWork
    // reads its counts from it.
    render_ = std::move(run);
    slide_.setRenderRunning(true);
    run_.begin([this] { runner_.requestStop(); });
    if (services_.runningWork)
        work_ = services_.runningWork->begin(runningWork());
}

// Nothing of a render is applied before it ends, so every target counts as not done.
RunningWork::Run LocaleRender::runningWork() const {
    const auto app = slide_.app();
    return {"render",
            "a slide of " + (app ? app->displayName : std::string("the app")),
            render_->completed,
            render_->total,
            {},
            render_->targets};
}

void LocaleRender::end() {
    if (services_.runningWork && work_)
        services_.runningWork->end(*work_);
    work_.reset();
    render_.reset();
    slide_.setRenderRunning(false);
    run_.end();
}

bool LocaleRender::canRenderAllLocales() const {
    // These conditions match those in renderAllLocalesDisabledReason; change them together, or the
    // action could be disabled without a reason.
    return !isBusy() && slide_.appID() && folders_.root && services_.store;
}

std::optional<std::string> LocaleRender::renderAllLocalesDisabledReason() const {
    // Tested before the exports so that a render under way gets its own message instead of the
    // general one.
    if (render_)
        return "Render in progress\u2026";
    if (exports_.isExporting())
        return "Another operation is running.";
    if (!slide_.appID())
        return "Open the generator from a specific app's Screenshots tab.";
    if (!folders_.root)
        return "App's metadata folder isn't resolvable.";
    if (!services_.store)
        return "ModelContext unavailable \u2014 translation cache disabled.";
    return std::nullopt;
}

void LocaleRender::renderAllLocales() {
    if (isBusy())
        return;
    const auto stored = slide_.app();
    if (!stored || !folders_.root || !services_.store) {
        run_.setStatus(MultiLocaleStatus::failed("Generator missing app/folder/cache."));
        return;
    }
    const auto source = slide_.sourceLocale();
    std::vector<std::string> targets;
    bool sourceOnDisk = false;
    for (const auto& code :
         MetadataFolder(folders_.localesTree.value_or(*folders_.root)).existingLocaleCodes()) {
        // Folders whose names are not known store locales are passed over, and the source is never
        // its own target.
        const bool storeLocale =
            std::find(AppleLocales::all.begin(), AppleLocales::all.end(), code) != AppleLocales::all.end();
        if (storeLocale && code != source)
            targets.push_back(code);
        sourceOnDisk = sourceOnDisk || code == source;
    }
    if (targets.empty()) {
        // A pulled app with its source locale alone needs a locale added, not another pull.
        run_.setStatus(MultiLocaleStatus::failed(
            sourceOnDisk ? "The app has no locale besides its source locale " + source +
                               ". Add one with Translate \u2192 Add locale\u2026 in the Metadata tab, then "
                               "render again."
                         : std::string("No target locales found on disk. Pull the app first.")));
        return;
    }
    // Without this check every locale would end at once as a plain copy of the source.
    if (textLayersOf(slide_.sourceCanvas()).empty()) {
        run_.setStatus(MultiLocaleStatus::failed("No non-empty text layers to translate."));
        return;
    }
    auto run = std::make_unique<RenderRun>();
    // Voice, terms and glossary are copied now, so editing them during the render does not mix old
    // and new settings between locales.
    run->inputs = std::make_shared<RenderRun::Inputs>();
    run->inputs->store = services_.store;
    run->inputs->claude = services_.claude ? services_.claude() : ClaudeClient::kestrio();
    run->inputs->sourceLocale = source;
    run->inputs->brandVoice = stored->brandVoice;
    run->inputs->protectedTerms = stored->protectedTerms;
    run->inputs->glossary = stored->glossary;
    run->targets = std::move(targets);
    // Needs the targets in place, and sets the total that both begin and the first status read.
    run->beginLocale(slide_.sourceCanvas());
    begin(std::move(run));
    run_.setStatus(MultiLocaleStatus::running("Starting\u2026", 0, render_->total));
    translateNext();
}

void LocaleRender::translateNext() {
    // Must come before render_ is dereferenced, because a cancelled render is destroyed in this
    // call.
    if (endRenderIfCancelled())
        return;
    auto& run = *render_;
    if (run.localeIndex == run.targets.size()) {
        finishRender();
        return;
    }
    // The first locale was begun in renderAllLocales, hence the test for a later one.
    if (run.layerIndex == 0 && run.localeIndex > 0)
        run.beginLocale(slide_.sourceCanvas());  // each locale starts from the source as it is now
    if (run.textLayers.empty()) {                // the source's texts were emptied meanwhile
        // The locale still gets the source's canvas as its variant. Ending it moves the locale
        // index on, so the recursion stops at the last target.
        run.endLocale();
        translateNext();
        return;
    }
    // Copied out of the run because the handlers use them later, once the call that started the
    // task has returned.
    const auto locale = run.targets[run.localeIndex];
    const auto [layerId, layerText] = run.textLayers[run.layerIndex];
    run_.setStatus(
        MultiLocaleStatus::running(locale + " \u00B7 translating\u2026", run.completed, run.total));
    if (services_.runningWork && work_)
        services_.runningWork->update(*work_, runningWork());
    // Setting the status can run code that requests a cancel. The render is then gone and the
    // reference `run` with it, so nothing below may execute.
    if (endRenderIfCancelled())  // cancelled by someone watching the status
        return;

    // Failures count as completed too, so progress reaches the total. translateNext may destroy
    // the run, so `current` must not be used after it.
    const auto advance = [this] {
        auto& current = *render_;
        ++current.completed;
        if (++current.layerIndex == current.textLayers.size())
            current.endLocale();
        translateNext();
    };
    // The task captures the shared inputs and copies of its strings but not `this`, so the worker
    // does not touch the slide or the run; the handlers do that.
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
                // Only the text is replaced; position, size and style stay as they were in the
                // source when the locale began.
                if (auto* spec = std::get_if<TextSpec>(&layer.kind))
                    spec->content = outcome.translation;
                break;
            }
            advance();
        },
        [this, advance, locale, id = layerId, sourceText = layerText](std::exception_ptr error) {
            if (endRenderIfCancelled())
                return;
            auto& current = *render_;
            // A failure does not stop the run: the layer keeps its source text in the variant and
            // is marked untranslated.
            ++current.errors;
            const auto text = BackgroundOperation::describe(error).toStdString();
            log().error("Could not translate into " + locale + ": " + text);
            if (!current.firstError)
                current.firstError = text;
            current.markUntranslated(locale, id, sourceText, text);
            advance();
        });
}

// A cancelled render ends without touching the variants, whatever it had translated so far.
bool LocaleRender::endRenderIfCancelled() {
    if (!run_.isCancelRequested())
        return false;
    // Frees the run, so a caller that gets true must return at once. The status follows end(), so
    // whoever reacts to it finds the render over.
    end();
    run_.setStatus(MultiLocaleStatus::failed("Render cancelled. The variants are unchanged."));
    return true;
}

void LocaleRender::finishRender() {
    // Taken out before end(), which would otherwise destroy the results still to be applied.
    auto run = std::move(render_);
    end();
    // By now the total equals the translations attempted, so equal counts mean that all failed:
    // six errors out of six write nothing, five out of six still write every variant.
    if (run->errors > 0 && run->errors == run->total) {
        run_.setStatus(MultiLocaleStatus::failed(run->firstError.value_or(std::string())));
        return;
    }
    // The first target, the count and the untranslated locales are read before the maps are moved
    // into the slide.
    const auto firstTarget = run->targets.front();
    const int count = static_cast<int>(run->variants.size());
    const auto stale = run->staleLocales(slide_.sourceCanvas());
    std::vector<std::string> untranslated;
    for (const auto& [locale, mark] : run->untranslated)
        untranslated.push_back(locale);
    slide_.setUntranslated(std::move(run->untranslated));
    slide_.setLocaleVariants(std::move(run->variants));
    // Follows setLocaleVariants, so the variant being switched to already exists.
    slide_.setEditorMode(EditorMode::variant(firstTarget));
    slide_.setSelectedLayerId(std::nullopt);
    const auto generated = "Generated " + counted(count, "locale variant") + " \u00B7 " +
                           TranslationCost::formatUSD(run->cost) + errorsSuffix(run->errors);
    if (untranslated.empty() && stale.empty()) {
        run_.setStatus(
            MultiLocaleStatus::done(generated + " \u2014 review per locale, then Export All", std::nullopt));
        return;
    }
    auto message = generated;
    // The failure handler sets the first error together with the mark, so a non-empty list
    // guarantees there is one to show. Both this clause and the next can appear in one message.
    if (!untranslated.empty())
        message += " \u2014 not all texts translated in " + listed(untranslated) + ": " + *run->firstError;
    if (!stale.empty())
        message += " \u2014 " + listed(stale) + (stale.size() == 1 ? " holds" : " hold") +
                   " the older text: the source changed after " + (stale.size() == 1 ? "it" : "they") +
                   " began; render again to update";
    run_.setStatus(MultiLocaleStatus::partial(message, std::nullopt));
}

}  // namespace vantrel::app
