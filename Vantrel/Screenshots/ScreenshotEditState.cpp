/*
 * Holds the working copy of an app's screenshot sets: for each locale and display type a row of
 * candidates, the selected ids and the App Store Connect order it began with. build() fills the
 * groups from the controller's catalog and then from local files; reload() takes that as it is,
 * while reloadKeepingArrangement() lays the user's order and selection over it. Edits change
 * `groups_` and emit changed(), and makeEdits() compares each group with its starting ids to find
 * the sets that need work. Selections use prefixed candidate ids, the starting order bare entry
 * ids, and the two must not be mixed.
 */
#include "Vantrel/Screenshots/ScreenshotEditState.hpp"

#include <algorithm>
#include <set>
#include <system_error>

#include "Core/Foundation/Files.hpp"
#include "Core/Metadata/AppleLocales.hpp"
#include "Core/Metadata/MetadataFolder.hpp"
#include "Core/Screenshots/ScreenshotDisplayType.hpp"
#include "Core/Screenshots/ScreenshotPushScanner.hpp"
#include "Core/Screenshots/ScreenshotsStore.hpp"
#include "Vantrel/Foundation/Trash.hpp"

namespace vantrel::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* generatedFolder = "screenshots/generated";
constexpr const char* manualFolder = "screenshots/manual";
constexpr const char* manualDesign = "Manual";

std::set<std::string, std::less<>> knownLocales() {
    return {AppleLocales::all.begin(), AppleLocales::all.end()};
}

fs::file_time_type modificationTime(const fs::path& file) {
    std::error_code error;
    const auto written = fs::last_write_time(file, error);
    return error ? fs::file_time_type::min() : written;
}

// The first folder under `root` names the design; a file straight in `root` is "Loose".
std::string designFolderName(const fs::path& file, const fs::path& root) {
    const fs::path relative = file.lexically_relative(root);
    // The loop stops before the last component, so the file's own name is never taken for a
    // design: `Aurora/en-US/1.png` gives "Aurora", while `1.png` ends the loop at once.
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        if (std::next(part) == relative.end())
            break;
        if (!part->empty() && *part != ".")
            return part->string();
    }
    return "Loose";
}

ScreenshotCandidate ascCandidate(ScreenshotsCatalog::Entry entry,
                                 const std::optional<ScreenshotsStore>& store) {
    // Stays empty without a store or a recorded thumbnail name; the card then has no image file to
    // draw.
    std::optional<fs::path> thumbnail;
    if (store && entry.thumbnailFileName)
        thumbnail = store->thumbnailURL(*entry.thumbnailFileName);
    // The id and the name are copied out before the return line moves the entry into the
    // candidate. An entry without a file name is shown under its id.
    std::string id = "asc:" + entry.id;
    std::string name = entry.fileName.value_or(entry.id);
    return {std::move(id), ScreenshotCandidate::ASC{std::move(entry), std::move(thumbnail)}, std::move(name)};
}

// A name in `folder` not yet taken: name.ext, then name-2.ext, name-3.ext…
fs::path freeName(const fs::path& folder, const std::string& base, const std::string& extension) {
    // With `shot.png` and `shot-2.png` present, the loop ends at `shot-3.png`. The answer holds
    // only for the moment of the check.
    fs::path candidate = folder / (base + "." + extension);
    for (int number = 2; fs::exists(candidate); ++number)
        candidate = folder / (base + "-" + std::to_string(number) + "." + extension);
    return candidate;
}

}  // namespace

ScreenshotEditState::ScreenshotEditState(ScreenshotsControllerInterface& controller, QObject* parent)
    : QObject(parent), controller_(controller) {
    // This emits changed() before anyone can have connected, so a view has to read the state
    // itself once after construction.
    reload();
}

std::string ScreenshotEditState::defaultDisplayType() const {
    namespace Display = ScreenshotDisplayType;
    const auto& context = controller_.selectedContext();
    // Without a selected context the platform counts as iOS, which leaves the switch for the
    // iPhone type below.
    switch (context ? context->platform : ASCPlatform::iOS) {
        case ASCPlatform::macOS:
            return std::string(Display::desktop);
        case ASCPlatform::tvOS:
            return std::string(Display::appleTV);
        case ASCPlatform::visionOS:
            return std::string(Display::appleVisionPro);
        case ASCPlatform::iOS:
            break;
    }
    return std::string(Display::iphone67);
}

std::map<GroupKey, ScreenshotGroupState> ScreenshotEditState::build() const {
    std::map<GroupKey, ScreenshotGroupState> groups;
    // Without a catalog the groups come from local files alone.
    if (const auto& catalog = controller_.screenshotsCatalog()) {
        std::optional<ScreenshotsStore> store;
        // The store needs both a metadata folder and a context. If either is lacking, the App
        // Store Connect candidates are still made, only without thumbnails.
        if (controller_.resolvedFolderURL() && controller_.selectedContext())
            store.emplace(MetadataFolder(*controller_.resolvedFolderURL()), *controller_.selectedContext());
        for (const auto& locale : catalog->sortedLocales()) {
            for (const auto& displayType : catalog->displayTypes(locale)) {
                ScreenshotGroupState group;
                group.key = {locale, displayType};
                auto entries = catalog->entries(locale, displayType);
                group.candidates.reserve(entries.size());
                group.initialOrderedASCIds.reserve(entries.size());
                for (auto& entry : entries) {
                    // Recorded before the next line moves the entry away. This list keeps the
                    // catalog's order and is not edited afterwards: makeEdits() and
                    // reloadKeepingArrangement() compare against it.
                    group.initialOrderedASCIds.push_back(entry.id);
                    group.candidates.push_back(ascCandidate(std::move(entry), store));
                    // What is already on App Store Connect starts selected, up to the limit;
                    // entries beyond it join the row unselected.
                    if (group.selectedIds.size() < ScreenshotGroupState::limit)
                        group.selectedIds.insert(group.candidates.back().id);
                }
                // Local files are added later and unselected, so in a freshly built group the
                // starting and the current selection are equal.
                group.initialSelectedIds = group.selectedIds;
                groups.emplace(group.key, std::move(group));
            }
        }
    }
    addLocalCandidates(groups);
    return groups;
}

bool ScreenshotEditState::hasLocalScreenshots(const fs::path& metadataFolder) {
    const auto locales = knownLocales();
    for (const char* relative : {generatedFolder, manualFolder}) {
        const fs::path root = metadataFolder / relative;
        std::error_code error;
        // The error_code overload answers false for a missing or unreadable folder where the other
        // one could throw. Of the scan only its being empty or not is used, so the display type
        // passed in does not reach the caller.
        if (fs::is_directory(root, error) &&
            !ScreenshotPushScanner::scan(root, ScreenshotDisplayType::iphone67, locales).items.empty())
            return true;
    }
    return false;
}

void ScreenshotEditState::addLocalCandidates(std::map<GroupKey, ScreenshotGroupState>& groups) const {
    const auto& folder = controller_.resolvedFolderURL();
    if (!folder)
        return;
    const auto locales = knownLocales();
    const std::string fallback = defaultDisplayType();
    // A null design means the name is derived from the folders in the path; files under the manual
    // folder share one fixed name.
    for (const auto& [relative, design] : {std::pair<const char*, const char*>{generatedFolder, nullptr},
                                           std::pair<const char*, const char*>{manualFolder, manualDesign}}) {
        const fs::path root = *folder / relative;
        std::error_code error;
        if (!fs::is_directory(root, error))
            continue;
        for (const auto& item : ScreenshotPushScanner::scan(root, fallback, locales).items) {
            ScreenshotCandidate::Local local{item.fileURL,
                                             design ? design : designFolderName(item.fileURL, root),
                                             modificationTime(item.fileURL)};
            // Built from the path, so a file has the same id after each rebuild and
            // reloadKeepingArrangement() can recognise it.
            ScreenshotCandidate candidate{"local:" + item.fileURL.string(), local,
                                          item.fileURL.filename().string()};
            const GroupKey key{item.locale, item.displayType};
            // operator[] makes the group if the catalog had none for this locale and display type.
            // Such a group has no starting App Store Connect ids, and its key is still blank,
            // hence the next line.
            auto& group = groups[key];
            group.key = key;
            if (!group.find(candidate.id))
                group.candidates.push_back(std::move(candidate));
        }
    }
}

// Drops the user's order, selection and staged deletions; reloadKeepingArrangement() is the call
// that keeps them.
void ScreenshotEditState::reload() {
    groups_ = build();
    Q_EMIT changed();
}

void ScreenshotEditState::reloadKeepingArrangement() {
    auto fresh = build();
    for (auto& [key, group] : fresh) {
        const auto old = groups_.find(key);
        // A set that is new, or whose App Store Connect ids or their order changed, takes the
        // built state whole, because the old arrangement was made against a starting order that no
        // longer holds.
        if (old == groups_.end() || old->second.initialOrderedASCIds != group.initialOrderedASCIds)
            continue;
        const ScreenshotGroupState& before = old->second;
        // Hides the outer `fresh` for the rest of the loop body: here the name means one group's
        // row, after the loop it is the whole map again.
        auto& fresh = group.candidates;
        std::vector<ScreenshotCandidate> arranged;
        arranged.reserve(fresh.size());
        // Marks the slots already moved out, since a moved-from candidate can no longer be told by
        // its id.
        std::vector<bool> placed(fresh.size(), false);
        // The order comes from the old row and the content from the new one, so a renewed
        // thumbnail path or modification time is taken over. Candidates whose file or entry is
        // gone drop out.
        for (const auto& candidate : before.candidates) {
            const auto at = std::ranges::find(fresh, candidate.id, &ScreenshotCandidate::id);
            if (at == fresh.end())
                continue;
            placed[static_cast<std::size_t>(at - fresh.begin())] = true;
            arranged.push_back(std::move(*at));
        }
        // Newcomers go to the end. Say asc:2 was staged for deletion, leaving asc:3, asc:1,
        // local:a, and the built row is asc:1, asc:2, asc:3, local:a, local:b: the result is
        // asc:3, asc:1, local:a, local:b.
        for (std::size_t index = 0; index < fresh.size(); ++index) {
            // App Store Connect screenshots missing from the old row were staged for deletion.
            if (!placed[index] && !fresh[index].isASC())
                arranged.push_back(std::move(fresh[index]));
        }
        group.candidates = std::move(arranged);
        // build() has selected the App Store Connect entries again; the user's choice replaces
        // that, less the ids no longer in the row. `initialSelectedIds` keeps the built value.
        group.selectedIds.clear();
        for (const auto& id : before.selectedIds)
            if (group.find(id))
                group.selectedIds.insert(id);
    }
    groups_ = std::move(fresh);
    Q_EMIT changed();
}

// The pointer leads into `groups_`. A reload replaces the map and trashLocal() may erase the
// group, so look it up again after either instead of keeping it.
const ScreenshotGroupState* ScreenshotEditState::group(const GroupKey& key) const {
    const auto found = groups_.find(key);
    return found == groups_.end() ? nullptr : &found->second;
}

ScreenshotGroupState* ScreenshotEditState::mutableGroup(const GroupKey& key) {
    const auto found = groups_.find(key);
    return found == groups_.end() ? nullptr : &found->second;
}

bool ScreenshotEditState::localeOrder(const std::string& left, const std::string& right) {
    // Must come first: a sort needs an element never to precede itself, and "en-US" against
    // "en-US" would otherwise answer true below. The order puts en-US in front and the rest by
    // plain string comparison, so de-DE, en-US, fr-FR becomes en-US, de-DE, fr-FR.
    if (left == right)
        return false;
    if (left == "en-US")
        return true;
    if (right == "en-US")
        return false;
    return left < right;
}

std::vector<std::string> ScreenshotEditState::locales() const {
    std::vector<std::string> locales;
    // The map sorts by locale before display type, so equal locales are neighbours and a look at
    // the last one added is enough to skip repeats.
    for (const auto& [key, group] : groups_)
        if (locales.empty() || locales.back() != key.locale)
            locales.push_back(key.locale);
    std::ranges::sort(locales, localeOrder);
    return locales;
}

std::vector<std::string> ScreenshotEditState::displayTypes(const std::string& locale) const {
    std::vector<std::string> types;
    for (const auto& [key, group] : groups_)
        if (key.locale == locale)
            types.push_back(key.displayType);
    std::ranges::sort(
        types, [](const std::string& a, const std::string& b) { return ScreenshotDisplayType::order(a, b); });
    return types;
}

std::size_t ScreenshotEditState::totalSelectedCount() const {
    std::size_t count = 0;
    for (const auto& [key, group] : groups_)
        count += group.selectedIds.size();
    return count;
}

bool ScreenshotEditState::hasPendingChanges() const {
    return std::ranges::any_of(groups_, [](const auto& entry) { return entry.second.hasPendingChanges(); });
}

// While a push runs, toggle(), move() and stageASCDelete() return without a change or a signal.
bool ScreenshotEditState::isArrangementLocked() const {
    return controller_.screenshotsStatus().kind == OperationStatus::Kind::pushing;
}

void ScreenshotEditState::toggle(const GroupKey& key, const std::string& candidateId) {
    auto* group = mutableGroup(key);
    if (!group || isArrangementLocked())
        return;
    // erase() doubles as the test: 0 means the id was not selected and is to be added. At the
    // limit the addition is refused without a signal, while taking an id out still works.
    if (group->selectedIds.erase(candidateId) == 0) {
        if (group->selectedIds.size() >= ScreenshotGroupState::limit)
            return;
        group->selectedIds.insert(candidateId);
    }
    Q_EMIT changed();
}

void ScreenshotEditState::move(const GroupKey& key, const std::string& sourceId,
                               const std::string& targetId) {
    auto* group = mutableGroup(key);
    if (!group || sourceId == targetId || isArrangementLocked())
        return;
    auto& row = group->candidates;
    const auto source = std::ranges::find(row, sourceId, &ScreenshotCandidate::id);
    const auto target = std::ranges::find(row, targetId, &ScreenshotCandidate::id);
    if (source == row.end() || target == row.end())
        return;
    // Taken before the erase and used unchanged after it, so the moved card ends up at the
    // target's old index. In a, b, c, d, moving a onto c gives b, c, a, d, behind the target;
    // moving d onto b gives a, d, b, c, before it. The index stays valid because the shortened row
    // still accepts an insert at its end.
    const auto targetIndex = target - row.begin();
    ScreenshotCandidate moved = std::move(*source);
    row.erase(source);
    row.insert(row.begin() + targetIndex, std::move(moved));
    Q_EMIT changed();
}

// Sends nothing. `initialOrderedASCIds` is left alone, which is how makeEdits() later sees that
// the entry is missing and lists it for deletion when the set is replaced.
void ScreenshotEditState::stageASCDelete(const GroupKey& key, const std::string& candidateId) {
    auto* group = mutableGroup(key);
    const ScreenshotCandidate* candidate = group ? group->find(candidateId) : nullptr;
    if (!candidate || !candidate->isASC() || isArrangementLocked())
        return;
    std::erase(group->candidates, *candidate);
    group->selectedIds.erase(candidateId);
    Q_EMIT changed();
}

bool ScreenshotEditState::trashLocal(const GroupKey& key, const std::string& candidateId) {
    auto* group = mutableGroup(key);
    const ScreenshotCandidate* candidate = group ? group->find(candidateId) : nullptr;
    if (!candidate || !candidate->local())
        return false;
    const fs::path file = candidate->local()->url;
    // The file goes first and the row second, so a failed move leaves the candidate where it was.
    // changed() is emitted on failure too, as `lastError_` has a new text to show.
    if (!moveToTrash(file)) {
        lastError_ =
            "Failed to delete " + file.filename().string() + ": The file could not be moved to the Trash.";
        Q_EMIT changed();
        return false;
    }
    // Candidates compare by id alone, so one with nothing but the id filled in is enough to match.
    std::erase(group->candidates, ScreenshotCandidate{candidateId, {}, {}});
    group->selectedIds.erase(candidateId);
    // A set with nothing left is dropped, but one that began with App Store Connect screenshots
    // stays even when its row is empty: makeEdits() needs its starting ids to list the deletions.
    // After the erase `group` points to nothing and must not be used.
    if (group->candidates.empty() && group->initialOrderedASCIds.empty())
        groups_.erase(key);
    Q_EMIT changed();
    return true;
}

std::vector<std::string> ScreenshotEditState::importFiles(const std::vector<fs::path>& files,
                                                          const std::string& locale,
                                                          const std::string& displayType) {
    // Problems with the import as a whole throw before any file is copied; a problem with one file
    // goes into the returned list and the others carry on.
    const auto& folder = controller_.resolvedFolderURL();
    if (!folder)
        throw ImportError(noMetadataFolder);
    // Both become folder names; only plain names may.
    if (!MetadataFolder::isSafeLocaleCode(locale) || !files::isPlainPathComponent(displayType, false))
        throw ImportError("Not a usable set for local files: " + locale + " · " + displayType + ".");
    // The path itself records the set, and it lies under the manual root that addLocalCandidates()
    // scans.
    const fs::path destination = *folder / manualFolder / locale / displayType;
    std::error_code error;
    fs::create_directories(destination, error);
    if (error)
        throw ImportError("Could not create " + destination.string() + ": " + error.message());
    std::vector<std::string> failures;
    for (const auto& source : files) {
        // Cuts the leading dot, which freeName() puts back; a file without an extension gets png.
        const std::string extension = source.has_extension() ? source.extension().string().substr(1) : "png";
        const fs::path target = freeName(destination, source.stem().string(), extension);
        std::error_code copyError;
        // Never over an existing file, should one appear in between.
        fs::copy_file(source, target, fs::copy_options::none, copyError);
        if (copyError)
            failures.push_back(source.filename().string() + ": " + copyError.message());
    }
    // Runs even if some copies failed, so that those that worked appear in the groups.
    reloadKeepingArrangement();
    return failures;
}

std::vector<ScreenshotSetEdit> ScreenshotEditState::makeEdits(ScreenshotPushMode mode) const {
    std::vector<ScreenshotSetEdit> edits;
    for (const auto& [key, group] : groups_) {
        ScreenshotSetEdit edit{key.locale, key.displayType, {}, {}, {}};
        const auto chosen = group.orderedSelection();
        for (const auto& candidate : chosen)
            if (const auto* local = candidate.local())
                edit.localsToUpload.push_back(local->url);
        bool orderChanged = false;
        if (mode == ScreenshotPushMode::replaceSet) {
            // An entry that was unselected and one that was staged for deletion are both missing
            // from `kept`, so both end up in `ascIdsToDelete`.
            const auto kept = group.selectedASCIds();
            for (const auto& id : group.initialOrderedASCIds)
                if (std::ranges::find(kept, id) == kept.end())
                    edit.ascIdsToDelete.push_back(id);
            // Follows the row and mixes both kinds, so a local file placed between two existing
            // screenshots keeps that place.
            for (const auto& candidate : chosen) {
                if (const auto* asc = candidate.asc())
                    edit.finalOrder.emplace_back(ScreenshotSetEdit::AscToken{asc->entry.id});
                else
                    edit.finalOrder.emplace_back(ScreenshotSetEdit::LocalToken{candidate.local()->url});
            }
            // The starting order less the deletions. From 1, 2, 3 with 2 dropped this is 1, 3: a
            // `kept` of 3, 1 differs and counts as reordered, a `kept` of 1, 3 does not.
            std::vector<std::string> remaining;
            for (const auto& id : group.initialOrderedASCIds)
                if (std::ranges::find(edit.ascIdsToDelete, id) == edit.ascIdsToDelete.end())
                    remaining.push_back(id);
            orderChanged = kept != remaining;
        } else {
            // This mode deletes nothing: the starting ids keep their order, whatever was
            // unselected, moved or staged in the row, and the chosen local files follow them.
            for (const auto& id : group.initialOrderedASCIds)
                edit.finalOrder.emplace_back(ScreenshotSetEdit::AscToken{id});
            for (const auto& url : edit.localsToUpload)
                edit.finalOrder.emplace_back(ScreenshotSetEdit::LocalToken{url});
        }
        // A pure reorder has neither uploads nor deletions, so it is tested separately.
        if (edit.hasWork() || orderChanged)
            edits.push_back(std::move(edit));
    }
    return edits;
}

}  // namespace vantrel::app
