// Vantrel/Generator/GeneratorViewModel.hpp
//
// One slide of the screenshot generator as its window binds it: the slide being edited (SlideEditing),
// its exports (SlideExports), the render into every locale (LocaleRender), and the line on which Export
// All and the render report and are cancelled (MultiLocaleRun). Operations run one at a time: while one
// runs the others do nothing. The exports and the render run on the services' pool. Destroying the
// slide stops the running work and waits for at most one image or one request: a stopped render
// changes nothing, a stopped export keeps only whole files.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>

#include <QObject>
#include <QUuid>

#include "Core/Stores/ManagedModels.hpp"
#include "Vantrel/Generator/GeneratorServices.hpp"
#include "Vantrel/Generator/LocaleRender.hpp"
#include "Vantrel/Generator/MultiLocaleRun.hpp"
#include "Vantrel/Generator/SlideEditing.hpp"
#include "Vantrel/Generator/SlideExports.hpp"

namespace vantrel::app {

class GeneratorViewModel : public QObject {
    Q_OBJECT
public:
    GeneratorViewModel(const std::optional<ManagedApp>& app, GeneratorServices services,
                       GeneratorFolders folders, CanvasKind kind, QObject* parent = nullptr);

    const QUuid& id() const { return id_; }
    SlideEditing& editing() { return editing_; }
    const SlideEditing& editing() const { return editing_; }
    SlideExports& exports() { return exports_; }
    const SlideExports& exports() const { return exports_; }
    LocaleRender& render() { return render_; }
    const LocaleRender& render() const { return render_; }
    MultiLocaleRun& multiLocaleRun() { return multiLocaleRun_; }
    const MultiLocaleRun& multiLocaleRun() const { return multiLocaleRun_; }

    // True while an export or a render runs.
    bool isBusy() const;

private:
    QUuid id_;
    SlideEditing editing_;
    MultiLocaleRun multiLocaleRun_;
    SlideExports exports_;
    LocaleRender render_;
};

}  // namespace vantrel::app
