/*
 * Keeps the slides of one opening and steers their names apart so that they write into different
 * folders. Names are compared by the folder they lead to, not by their text: nextSlideName looks
 * for a free one before a slide joins, and keepFolderOwn corrects a rename afterwards, driven by
 * designNameChanged. The selection is kept as an id, so it does not depend on positions in
 * slides_.
 */
#include "Vantrel/Generator/GeneratorWorkspace.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include "Core/Foundation/Text.hpp"
#include "Vantrel/Generator/GeneratedScreenshots.hpp"

namespace vantrel::app {
namespace {

// The folder a design name writes its screenshots into.
std::string folderOf(const std::string& name) {
    return GeneratedScreenshots::designFolderName(name, "screenshot");
}

// "Cafe 2" as ("Cafe", 2); a name without a number after a space as (name, 1).
std::pair<std::string, int> numbered(const std::string& name) {
    // The length test counts the space, so at most five digits pass and std::stoi cannot overflow:
    // "Cafe 12345" gives ("Cafe", 12345), while "Cafe 123456" stays whole with 1.
    const auto space = name.find_last_of(' ');
    if (space == std::string::npos || space + 1 == name.size() || name.size() - space > 6 ||
        !std::all_of(name.begin() + static_cast<long>(space) + 1, name.end(),
                     [](unsigned char c) { return std::isdigit(c); }))
        return {name, 1};
    return {name.substr(0, space), std::stoi(name.substr(space + 1))};
}

}  // namespace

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

// The slide itself is left out, or it would clash with its own name; null compares against all
// slides.
bool GeneratorWorkspace::folderTakenByAnother(const GeneratorViewModel* slide,
                                              const std::string& name) const {
    const auto folder = folderOf(name);
    return std::any_of(slides_.begin(), slides_.end(), [&](const auto& other) {
        return other.get() != slide && folderOf(other->editing().designName()) == folder;
    });
}

std::string GeneratorWorkspace::nextSlideName() const {
    const auto base = app_ ? app_->displayName + " screenshot" : std::string("Slide");
    // A name whose design folder holds an earlier opening's PNGs is taken too: a new slide would
    // write over them.
    const auto taken = [this](const std::string& name) {
        return folderTakenByAnother(nullptr, name) ||
               (folders_.root &&
                GeneratedScreenshots::designFolderHoldsFiles(*folders_.root, folderOf(name)));
    };
    // With slides 1 to 3 open and the first closed, the count is 2, so 3 is tried, found taken,
    // and 4 is used.
    auto n = slides_.size() + 1;
    while (taken(base + " " + std::to_string(n)))
        ++n;
    return base + " " + std::to_string(n);
}

GeneratorViewModel& GeneratorWorkspace::addSlide() {
    auto slide = std::make_unique<GeneratorViewModel>(app_, services_, folders_, kind_);
    // Named before the connection is made, so this first name, already checked, does not run
    // keepFolderOwn.
    slide->editing().setDesignName(nextSlideName());
    // The raw pointer is fine to capture: the sender is part of the slide, so the connection ends
    // with it.
    connect(&slide->editing(), &SlideEditing::designNameChanged, this,
            [this, named = slide.get()] { keepFolderOwn(*named); });
    const auto id = slide->id();
    slides_.push_back(std::move(slide));
    Q_EMIT slidesChanged();
    // Selected only once it is in slides_, so listeners can find it through selectedSlide.
    setSelectedSlideId(id);
    return *slides_.back();
}

// A renamed slide whose folder another slide writes takes the first free "<name> N": two names that
// differ only in accents or punctuation ("Café", "Cafe") would write one folder.
void GeneratorWorkspace::keepFolderOwn(GeneratorViewModel& slide) {
    const auto name = text::trimmedWhiteSpace(slide.editing().designName());
    if (name.empty() || !folderTakenByAnother(&slide, name))
        return;
    // Counting goes on from the name's own number: a taken "Cafe 2" tries "Cafe 3", not "Cafe 2
    // 2".
    auto [base, n] = numbered(name);
    do
        ++n;
    while (folderTakenByAnother(&slide, base + " " + std::to_string(n)));
    // If this signals designNameChanged, the nested call returns at the check above, since the new
    // folder is free.
    slide.editing().setDesignName(base + " " + std::to_string(n));
}

void GeneratorWorkspace::closeSlide(const QUuid& id) {
    if (slides_.size() <= 1)
        return;
    const bool wasSelected = selectedSlideId_ == id;
    const auto removed = std::erase_if(slides_, [&](const auto& slide) { return slide->id() == id; });
    // While this is signalled after closing the selected slide, the selection still names the
    // closed one and selectedSlide returns null.
    if (removed > 0)
        Q_EMIT slidesChanged();
    if (wasSelected && !slides_.empty())
        setSelectedSlideId(slides_.front()->id());
}

}  // namespace vantrel::app
