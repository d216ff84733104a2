#include "Vantrel/Generator/GeneratorWorkspace.hpp"

#include <algorithm>

#include "Vantrel/Generator/GeneratedScreenshots.hpp"

namespace vantrel::app {

GeneratorWorkspace::GeneratorWorkspace(const std::optional<ManagedApp>& app, GeneratorServices services,
                                       GeneratorFolders folders, CanvasKind kind, QObject* parent)
    : QObject(parent), app_(app), services_(std::move(services)), folders_(std::move(folders)), kind_(kind) {
    addSlide();
}

GeneratorWorkspace::~GeneratorWorkspace() = default;

void GeneratorWorkspace::setSelectedSlideId(std::optional<QUuid> id) {
    if (selectedSlideId_ == id)
        return;
    selectedSlideId_ = id;
    Q_EMIT selectedSlideIdChanged();
}

GeneratorViewModel* GeneratorWorkspace::selectedSlide() const {
    if (!selectedSlideId_)
        return slides_.empty() ? nullptr : slides_.front().get();
    for (const auto& slide : slides_) {
        if (slide->id() == *selectedSlideId_)
            return slide.get();
    }
    return nullptr;
}

std::string GeneratorWorkspace::nextSlideName() const {
    const auto base = app_ ? app_->displayName + " screenshot" : std::string("Slide");
    // A name whose design folder holds an earlier opening's PNGs is taken too: a new slide would
    // write over them.
    const auto taken = [this](const std::string& name) {
        return std::any_of(slides_.begin(), slides_.end(),
                           [&](const auto& slide) { return slide->editing().designName() == name; }) ||
               (folders_.root &&
                GeneratedScreenshots::designFolderHoldsFiles(
                    *folders_.root, GeneratedScreenshots::designFolderName(name, "screenshot")));
    };
    auto n = slides_.size() + 1;
    while (taken(base + " " + std::to_string(n)))
        ++n;
    return base + " " + std::to_string(n);
}

GeneratorViewModel& GeneratorWorkspace::addSlide() {
    auto slide = std::make_unique<GeneratorViewModel>(app_, services_, folders_, kind_);
    slide->editing().setDesignName(nextSlideName());
    const auto id = slide->id();
    slides_.push_back(std::move(slide));
    Q_EMIT slidesChanged();
    setSelectedSlideId(id);
    return *slides_.back();
}

void GeneratorWorkspace::closeSlide(const QUuid& id) {
    if (slides_.size() <= 1)
        return;
    const bool wasSelected = selectedSlideId_ == id;
    const auto removed = std::erase_if(slides_, [&](const auto& slide) { return slide->id() == id; });
    if (removed > 0)
        Q_EMIT slidesChanged();
    if (wasSelected && !slides_.empty())
        setSelectedSlideId(slides_.front()->id());
}

}  // namespace vantrel::app
