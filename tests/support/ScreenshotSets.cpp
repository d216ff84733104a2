/*
 * Keeps screenshot sets in nested vectors and moves each screenshot from reservation through
 * received parts to a checked commit. Lookups are linear scans that hand out pointers into those
 * vectors, so adding, removing or reordering can invalidate what an earlier call returned. Ids
 * come from one counter shared by sets and screenshots. Bytes gather in the screenshot itself,
 * along with a record of which parts came, and the commit needs both to decide.
 */
#include "tests/support/ScreenshotSets.hpp"

#include <algorithm>

#include "Core/Foundation/Crypto.hpp"

namespace vantrel::testing {

ScreenshotSets::Set& ScreenshotSets::addSet(const std::string& localizationId, const std::string& displayType,
                                            const std::vector<std::string>& shotIds) {
    // Screenshots listed by id start out as committed one-byte files. They have no arrived parts,
    // so committing one again without sending its byte is refused.
    Set set{newId("set-"), localizationId, displayType, {}};
    for (const auto& id : shotIds)
        set.shots.push_back({id, id + ".png", 1, "x", true, "", {}});
    sets.push_back(set);
    return sets.back();
}

ScreenshotSets::Set* ScreenshotSets::find(const std::string& localizationId, const std::string& displayType) {
    for (auto& set : sets) {
        if (set.localizationId == localizationId && set.displayType == displayType)
            return &set;
    }
    return nullptr;
}

ScreenshotSets::Set* ScreenshotSets::findSet(const std::string& id) {
    for (auto& set : sets) {
        if (set.id == id)
            return &set;
    }
    return nullptr;
}

ScreenshotSets::Shot* ScreenshotSets::findShot(const std::string& id) {
    for (auto& set : sets) {
        for (auto& shot : set.shots) {
            if (shot.id == id)
                return &shot;
        }
    }
    return nullptr;
}

ScreenshotSets::Shot* ScreenshotSets::reserve(const std::string& setId, const std::string& fileName,
                                              std::int64_t fileSize) {
    Set* set = findSet(setId);
    if (set == nullptr)
        return nullptr;
    set->shots.push_back({newId("shot-"), fileName, fileSize, "", false, "", {}});
    return &set->shots.back();
}

// Cuts the file into pieces of partSize, the last one holding the rest: 10 bytes at partSize 4
// give (0, 4), (4, 4) and (8, 2). partSize must be positive, or the loop would never reach the end
// of a non-empty file.
std::vector<ScreenshotSets::Part> ScreenshotSets::parts(const Shot& shot) const {
    std::vector<Part> out;
    for (std::int64_t offset = 0; offset < shot.fileSize; offset += partSize)
        out.push_back({offset, std::min(partSize, shot.fileSize - offset)});
    if (out.empty())
        out.push_back({0, 0});
    return out;
}

void ScreenshotSets::receive(Shot& shot, std::int64_t offset, const std::string& bytes) {
    const auto at = static_cast<std::size_t>(offset);
    // Grows the buffer only when the part ends past it, so an early part cannot cut off a later
    // one that came first. The gap is filled with zero bytes until its own part arrives.
    if (shot.received.size() < at + bytes.size())
        shot.received.resize(at + bytes.size());
    shot.received.replace(at, bytes.size(), bytes);
    // Keyed by offset, so a part sent again overwrites its entry and is not summed twice in
    // commit.
    shot.arrivedParts[offset] = static_cast<std::int64_t>(bytes.size());
}

bool ScreenshotSets::commit(Shot& shot, const std::string& sourceFileChecksum) {
    // The buffer's size alone cannot show a gap: if only (0, 4) and (8, 2) of a 10-byte file came,
    // the buffer is 10 long but the sum is 6, and the commit is refused.
    std::int64_t arrived = 0;
    for (const auto& [offset, length] : shot.arrivedParts)
        arrived += length;
    if (arrived != shot.fileSize || static_cast<std::int64_t>(shot.received.size()) != shot.fileSize ||
        crypto::hexLower(crypto::md5(shot.received)) != sourceFileChecksum)
        return false;
    shot.committed = true;
    shot.checksum = sourceFileChecksum;
    return true;
}

bool ScreenshotSets::remove(const std::string& shotId) {
    bool removed = false;
    // The erase stands left of the || so that it runs for every set; with `removed` first,
    // short-circuiting would skip the sets after the first hit.
    for (auto& set : sets)
        removed =
            std::erase_if(set.shots, [&](const Shot& shot) { return shot.id == shotId; }) > 0 || removed;
    return removed;
}

bool ScreenshotSets::removeSet(const std::string& setId) {
    return std::erase_if(sets, [&](const Set& set) { return set.id == setId; }) > 0;
}

// Builds the new list from copies in the order of shotIds. An id the set does not hold is skipped,
// and a screenshot that is not listed drops out of the set.
void ScreenshotSets::reorder(Set& set, const std::vector<std::string>& shotIds) {
    std::vector<Shot> ordered;
    for (const auto& id : shotIds) {
        for (const auto& shot : set.shots) {
            if (shot.id == id)
                ordered.push_back(shot);
        }
    }
    set.shots = ordered;
}

// The counter runs on across prefixes, so a set and its first screenshot may be "set-1" and
// "shot-2". The loop steps over ids a test chose itself through addSet.
std::string ScreenshotSets::newId(const std::string& prefix) {
    std::string id;
    do {
        id = prefix + std::to_string(++counter_);
    } while (findSet(id) != nullptr || findShot(id) != nullptr);
    return id;
}

}  // namespace vantrel::testing
