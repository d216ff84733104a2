// tests/support/ScreenshotSets.hpp
//
// The screenshot side of App Store Connect as plain state, shared by the fake client's ScreenshotService
// and the stand-in's StandInScreenshotSets: sets of a version localization, each holding its screenshots
// in order. A reservation expects its bytes in parts of `partSize`, each at its offset (parts may arrive
// in any order, a part sent again replaces itself); a commit holds only when every byte arrived and the
// MD5 it carries is theirs. A reorder keeps the listed screenshots of the set in the listed order.
//
// Thread-safety: none; its owners lock.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vantrel::testing {

class ScreenshotSets {
public:
    struct Shot {
        std::string id;
        std::string fileName;
        std::int64_t fileSize = 0;
        std::string received;  // the bytes, each part at its offset
        bool committed = false;
        std::string checksum;                                    // the MD5 its commit carried
        std::map<std::int64_t, std::int64_t> arrivedParts = {};  // offset → length
    };
    struct Set {
        std::string id;
        std::string localizationId;
        std::string displayType;
        std::vector<Shot> shots;
    };
    struct Part {
        std::int64_t offset = 0;
        std::int64_t length = 0;
    };

    std::int64_t partSize = 4;  // bytes per upload part
    std::vector<Set> sets;

    Set& addSet(const std::string& localizationId, const std::string& displayType,
                const std::vector<std::string>& shotIds = {});
    Set* find(const std::string& localizationId, const std::string& displayType);
    Set* findSet(const std::string& id);
    Shot* findShot(const std::string& id);

    // An empty screenshot in the set, waiting for its parts; null for an unknown set.
    Shot* reserve(const std::string& setId, const std::string& fileName, std::int64_t fileSize);
    // Where the reservation's bytes go: one part of no bytes for an empty file.
    std::vector<Part> parts(const Shot& shot) const;
    static void receive(Shot& shot, std::int64_t offset, const std::string& bytes);
    // False, leaving the screenshot uncommitted, when a byte is missing or the checksum is not theirs.
    static bool commit(Shot& shot, const std::string& sourceFileChecksum);
    bool remove(const std::string& shotId);
    bool removeSet(const std::string& setId);
    static void reorder(Set& set, const std::vector<std::string>& shotIds);
    // A fresh id with this prefix that no set or screenshot has.
    std::string newId(const std::string& prefix);

private:
    int counter_ = 0;
};

}  // namespace vantrel::testing
