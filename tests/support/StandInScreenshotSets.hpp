// tests/support/StandInScreenshotSets.hpp
//
// Screenshot sets and screenshots behind StandInMetadataWorld, kept in ScreenshotSets and mirrored into
// the world document's flat list after every change:
//   "screenshotSets": [{"id": "set1", "localization": "v1-en", "screenshotDisplayType": "APP_IPHONE_67",
//                       "screenshots": [{"id": "shot1", "fileName": "home.png", "fileSize": 2048}]}]
// A screenshot given in the world counts as delivered; its other members are attributes as sent.
// Served, lists paged as StandInPaging pages them: a localization's sets, a set (created, read,
// deleted; a second set of one display type is a 409), its screenshots in order and their reorder
// (PATCH of the set's "relationships/appScreenshots"), a reservation (POST /v1/appScreenshots) whose
// upload operations put parts of 1 MiB to "/upload/screenshots/<id>/<offset>" on this server without a
// token, the commit (PATCH "uploaded" with the file's MD5; a missing byte or another checksum is a 409
// and the screenshot stays awaiting upload), a screenshot read or deleted. A PNG that arrived whole has
// an image asset whose template address downloads it again from "/download/screenshots/<id>/…".
//
// Thread-safety: none; the world calls it under its lock.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "Core/Foundation/JSON.hpp"
#include "tests/support/LoopbackServer.hpp"
#include "tests/support/ScreenshotSets.hpp"

namespace vantrel::testing {

class StandInScreenshotSets {
public:
    StandInScreenshotSets();

    // The answer to `request` from and into `world`; absent for a path of another family.
    std::optional<ScriptedAnswer> answer(JSON& world, const RecordedRequest& request);

private:
    std::optional<ScriptedAnswer> answerSets(const RecordedRequest& request, const JSON& body);
    std::optional<ScriptedAnswer> answerScreenshots(const RecordedRequest& request, const JSON& body);
    std::optional<ScriptedAnswer> answerTransfer(const RecordedRequest& request);
    JSON setResource(const ScreenshotSets::Set& set) const;
    JSON flatAttributes(const ScreenshotSets::Shot& shot) const;
    JSON shotResource(const ScreenshotSets::Shot& shot, const std::string& server) const;
    void load(const JSON& world);
    void mirror(JSON& world) const;

    ScreenshotSets model_;
    std::map<std::string, JSON> givenAttributes_;  // screenshot id → the world's other members
    bool loaded_ = false;
};

}  // namespace vantrel::testing
