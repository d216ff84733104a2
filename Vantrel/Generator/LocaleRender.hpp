// Vantrel/Generator/LocaleRender.hpp
//
// "Render all locales" of one slide: every non-empty text layer of the source translated into each
// store locale of the selected context's folders besides the source locale, one locale after another;
// when it ends the translated copies replace the slide's variants and the first is shown. The loop
// stays on this thread and sends each translation to the render's runner, one at a time; each locale
// starts from the source as it stands then, its texts and layers read anew, so edits of the source
// made meanwhile reach the locales not yet begun, and the end names the locales begun before the
// source's texts last changed. It reports on the slide's multi-locale line, where the user may cancel
// it: it then ends once the request under way has returned, changing nothing. A render in which every
// translation failed changes nothing either; one in which some failed marks the variants left with
// source text (SlideEditing::setUntranslated) and ends as partial, naming them.
//
// Refused (with its reason) while an export or another render runs, and without an app, its folder or
// the data store (the translation cache). While it runs the slide refuses a template, a theme and every
// edit of a variant (SlideEditing). Destroying the render stops it and waits for the request under way.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QObject>

#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Foundation/RunningWork.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Generator/GeneratorServices.hpp"
#include "Vantrel/Generator/MultiLocaleRun.hpp"
#include "Vantrel/Generator/SlideEditing.hpp"
#include "Vantrel/Generator/SlideExports.hpp"

namespace vantrel::app {

class LocaleRender : public QObject {
    Q_OBJECT
public:
    LocaleRender(SlideEditing& slide, const SlideExports& exports, MultiLocaleRun& run,
                 GeneratorServices services, GeneratorFolders folders, TaskPool& pool);
    ~LocaleRender() override;

    bool isRunning() const { return render_ != nullptr; }
    void renderAllLocales();
    bool canRenderAllLocales() const;
    std::optional<std::string> renderAllLocalesDisabledReason() const;

private:
    struct RenderRun;

    bool isBusy() const;
    void begin(std::unique_ptr<RenderRun> run);
    void end();
    void translateNext();
    bool endRenderIfCancelled();
    void finishRender();
    RunningWork::Run runningWork() const;

    SlideEditing& slide_;
    const SlideExports& exports_;
    MultiLocaleRun& run_;
    GeneratorServices services_;
    GeneratorFolders folders_;
    std::unique_ptr<RenderRun> render_;
    BackgroundOperation runner_;
    std::optional<RunningWork::Token> work_;
};

}  // namespace vantrel::app
