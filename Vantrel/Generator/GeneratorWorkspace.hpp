// Vantrel/Generator/GeneratorWorkspace.hpp
//
// One opening of the screenshot generator: its slides in tab order (never fewer than one), all of one
// app, one canvas kind and the same services and folders, and the slide being edited. A new workspace
// holds one slide, selected. New slides are named "<app name> screenshot N" (without an app "Slide
// N"), N starting at the count of slides + 1 and skipping names whose design folder another slide
// writes or already holds files (an earlier opening's PNGs), so a new slide never writes into another
// design's folder. A slide renamed to a name whose folder another slide writes ("Cafe" beside "Café")
// takes the next free number instead ("Cafe 2", or "Cafe 3" after "Cafe 2"). Closing the selected slide
// selects the first; the last slide cannot be closed. Nothing of it is stored.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QUuid>

#include "Vantrel/Generator/GeneratorViewModel.hpp"

namespace vantrel::app {

class GeneratorWorkspace : public QObject {
    Q_OBJECT
public:
    GeneratorWorkspace(const std::optional<ManagedApp>& app, GeneratorServices services,
                       GeneratorFolders folders, CanvasKind kind, QObject* parent = nullptr);
    ~GeneratorWorkspace() override;

    const std::vector<std::unique_ptr<GeneratorViewModel>>& slides() const { return slides_; }
    const std::optional<QUuid>& selectedSlideId() const { return selectedSlideId_; }
    void setSelectedSlideId(std::optional<QUuid> id);
    // The first slide without a selection; none when the selection names no slide.
    GeneratorViewModel* selectedSlide() const;
    CanvasKind canvasKind() const { return kind_; }

    GeneratorViewModel& addSlide();
    void closeSlide(const QUuid& id);
    std::string nextSlideName() const;

signals:
    void slidesChanged();
    void selectedSlideIdChanged();

private:
    bool folderTakenByAnother(const GeneratorViewModel* slide, const std::string& name) const;
    void keepFolderOwn(GeneratorViewModel& slide);

    std::optional<ManagedApp> app_;
    GeneratorServices services_;
    GeneratorFolders folders_;
    CanvasKind kind_;
    std::vector<std::unique_ptr<GeneratorViewModel>> slides_;
    std::optional<QUuid> selectedSlideId_;
};

}  // namespace vantrel::app
