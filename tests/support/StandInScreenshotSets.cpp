/*
 * Answers screenshot set, screenshot and image transfer requests from a ScreenshotSets model that
 * is filled from the world document on the first request. The answer method sorts requests by
 * path: transfers go to answerTransfer, a localization's sets are listed in place, and the rest
 * goes to answerSets or answerScreenshots. An upload takes three steps in order: a POST reserves
 * the screenshot and hands out part addresses, PUTs deliver the bytes, and a PATCH with "uploaded"
 * commits them against a checksum. After a write under /v1 the model is copied back into the
 * world, so both show the same sets.
 */
#include "tests/support/StandInScreenshotSets.hpp"

#include <cstdint>
#include <vector>

#include "Core/Client/HTTPClient.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/StandInPaging.hpp"
#include "tests/support/StandInRequestParts.hpp"

namespace vantrel::testing {

namespace {

// The size in bytes (1048576) that the constructor gives the model for cutting a file into upload
// parts.
constexpr std::int64_t kPartSize = 1024 * 1024;

ScriptedAnswer document(int status, JSON data) {
    return ScriptedAnswer{status, {}, JSON{{"data", std::move(data)}}.dump()};
}

ScriptedAnswer noContent() {
    return ScriptedAnswer{204, {}, ""};
}

ScriptedAnswer notFound(const std::string& what) {
    return StandInASC::errorDocument(404, "NOT_FOUND", "There is no " + what + ".");
}

// JSON::value throws on anything but an object, so "data" given as an array yields no attributes
// here instead of an exception.
JSON attributesOf(const JSON& body) {
    const JSON data = body.value("data", JSON::object());
    return data.is_object() ? data.value("attributes", JSON::object()) : JSON::object();
}

// Searches the localizations of versions only; the id of an app-info localization counts as
// unknown.
bool localizationExists(const JSON& world, const std::string& id) {
    for (const auto& app : world.value("apps", JSON::array())) {
        for (const auto& version : app.value("versions", JSON::array())) {
            for (const auto& localization : version.value("localizations", JSON::array())) {
                if (localization.value("id", "") == id)
                    return true;
            }
        }
    }
    return false;
}

// Width and height from a PNG's header, absent for anything else or a file cut short.
std::optional<std::pair<std::int64_t, std::int64_t>> pngSize(const std::string& bytes) {
    // 24 bytes are the 8-byte signature, the first chunk's 4-byte length and 4-byte type, then
    // width and height of 4 bytes each. The length check comes first, so the reads at 16 and 20
    // stay inside the string.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    // Reads four bytes, most significant first: 00 00 05 00 gives 5 * 256 + 0 = 1280. The cast to
    // unsigned char matters where char is signed, since a byte of 0x80 or more would otherwise be
    // added as a negative number.
    const auto bigEndian = [&](std::size_t at) {
        std::int64_t value = 0;
        for (std::size_t i = at; i < at + 4; ++i)
            value = value * 256 + static_cast<unsigned char>(bytes[i]);
        return value;
    };
    return std::pair(bigEndian(16), bigEndian(20));
}

// Links are built from the Host header, so they lead back to the address and port the client
// itself used. Without that header they carry no port.
std::string serverOf(const RecordedRequest& request) {
    return "http://" + headerValue(request.headers, "Host").value_or("127.0.0.1");
}

}  // namespace

StandInScreenshotSets::StandInScreenshotSets() {
    model_.partSize = kPartSize;
}

std::optional<ScriptedAnswer> StandInScreenshotSets::answer(JSON& world, const RecordedRequest& request) {
    // The world's sets are read only once. From then on the model leads, and a later change made
    // directly to "screenshotSets" in the world is not seen and is overwritten by the next mirror.
    if (!loaded_)
        load(world);
    const auto parts = requestSegments(request.path);
    if (parts.size() < 2)
        return std::nullopt;
    // Transfer paths have no "v1" prefix, so they must be handled before the check below. They
    // also return without mirroring, because received bytes are not part of the world document.
    if ((parts[0] == "upload" || parts[0] == "download") && parts[1] == "screenshots")
        return answerTransfer(request);
    if (parts[0] != "v1")
        return std::nullopt;
    if (request.method == "GET" && parts.size() == 4 && parts[1] == "appStoreVersionLocalizations" &&
        parts[3] == "appScreenshotSets") {
        if (!localizationExists(world, parts[2]))
            return notFound("version localization " + parts[2]);
        const auto query = requestQuery(request.query);
        const auto displayType = query.find("filter[screenshotDisplayType]");
        JSON data = JSON::array();
        for (const auto& set : model_.sets) {
            // Without the filter every set of the localization is listed; with it, the display
            // type must equal the whole filter value.
            if (set.localizationId == parts[2] &&
                (displayType == query.end() || displayType->second == set.displayType))
                data.push_back(setResource(set));
        }
        return pagedList(serverOf(request), request.path, request.query, data);
    }
    if (parts[1] != "appScreenshotSets" && parts[1] != "appScreenshots")
        return std::nullopt;
    JSON body = JSON::object();
    if (request.method == "POST" || request.method == "PATCH") {
        try {
            body = JSON::parse(request.body);
        } catch (const JSON::exception&) {
            return StandInASC::errorDocument(400, "PARAMETER_ERROR.INVALID", "The body is not JSON.");
        }
    }
    // Checked here because answerSets is not given the world and could not tell whether the
    // localization exists.
    if (request.method == "POST" && parts[1] == "appScreenshotSets") {
        const std::string localization = relationshipId(body, "appStoreVersionLocalization");
        if (!localizationExists(world, localization))
            return notFound("version localization " + localization);
    }
    auto answered =
        parts[1] == "appScreenshotSets" ? answerSets(request, body) : answerScreenshots(request, body);
    if (answered && request.method != "GET")
        mirror(world);
    return answered;
}

std::optional<ScriptedAnswer> StandInScreenshotSets::answerSets(const RecordedRequest& request,
                                                                const JSON& body) {
    const auto parts = requestSegments(request.path);
    if (parts.size() == 2) {
        if (request.method != "POST")
            return std::nullopt;
        const std::string localization = relationshipId(body, "appStoreVersionLocalization");
        const std::string displayType = attributesOf(body).value("screenshotDisplayType", "");
        // A localization holds one set per display type, so a second POST with the same pair is
        // answered with a 409.
        if (model_.find(localization, displayType) != nullptr)
            return StandInASC::errorDocument(
                409, "ENTITY_ERROR.RELATIONSHIP.INVALID.DUPLICATE",
                "A " + displayType + " set of " + localization + " already exists.");
        return document(201, setResource(model_.addSet(localization, displayType)));
    }
    ScreenshotSets::Set* set = model_.findSet(parts[2]);
    if (set == nullptr)
        return notFound("screenshot set " + parts[2]);
    if (parts.size() == 3 && request.method == "GET")
        return document(200, setResource(*set));
    if (parts.size() == 3 && request.method == "DELETE") {
        // Removing the set ends the use of the pointer found above; nothing may read it after this
        // call.
        model_.removeSet(parts[2]);
        return noContent();
    }
    const bool screenshots = parts.size() == 4 && parts[3] == "appScreenshots";
    const bool relationship =
        parts.size() == 5 && parts[3] == "relationships" && parts[4] == "appScreenshots";
    if (request.method == "GET" && (screenshots || relationship)) {
        JSON data = JSON::array();
        // Both addresses list the shots in the set's order; the relationship form gives only type
        // and id, the other the full resources.
        for (const auto& shot : set->shots) {
            data.push_back(relationship ? JSON{{"type", "appScreenshots"}, {"id", shot.id}}
                                        : shotResource(shot, serverOf(request)));
        }
        return pagedList(serverOf(request), request.path, request.query, data);
    }
    if (request.method == "PATCH" && relationship) {
        // The order of the references in the body is the new order asked for. A reference without
        // an id is passed on as an empty one.
        std::vector<std::string> ids;
        for (const auto& ref : body.value("data", JSON::array()))
            ids.push_back(ref.value("id", ""));
        ScreenshotSets::reorder(*set, ids);
        return noContent();
    }
    return std::nullopt;
}

std::optional<ScriptedAnswer> StandInScreenshotSets::answerScreenshots(const RecordedRequest& request,
                                                                       const JSON& body) {
    const auto parts = requestSegments(request.path);
    const std::string server = serverOf(request);
    if (parts.size() == 2) {
        if (request.method != "POST")
            return std::nullopt;
        const std::string setId = relationshipId(body, "appScreenshotSet");
        const JSON attributes = attributesOf(body);
        ScreenshotSets::Shot* shot = model_.reserve(setId, attributes.value("fileName", ""),
                                                    attributes.value("fileSize", std::int64_t{0}));
        if (shot == nullptr)
            return notFound("screenshot set " + setId);
        JSON resource = shotResource(*shot, server);
        JSON operations = JSON::array();
        // Each part's address ends in its offset, which answerTransfer reads back: the part at
        // 1048576 of shot "s1" is sent to "/upload/screenshots/s1/1048576".
        for (const auto& part : model_.parts(*shot)) {
            operations.push_back(
                {{"method", "PUT"},
                 {"url", server + "/upload/screenshots/" + shot->id + "/" + std::to_string(part.offset)},
                 {"length", part.length},
                 {"offset", part.offset},
                 {"requestHeaders", JSON::array({{{"name", "Content-Type"}, {"value", "image/png"}}})}});
        }
        // Added to this answer only; shotResource does not build the operations, so a client has
        // to keep them from the creation.
        resource["attributes"]["uploadOperations"] = operations;
        return document(201, std::move(resource));
    }
    if (parts.size() != 3)
        return std::nullopt;
    ScreenshotSets::Shot* shot = model_.findShot(parts[2]);
    if (shot == nullptr)
        return notFound("screenshot " + parts[2]);
    if (request.method == "GET")
        return document(200, shotResource(*shot, server));
    if (request.method == "DELETE") {
        model_.remove(parts[2]);
        return noContent();
    }
    if (request.method != "PATCH")
        return std::nullopt;
    const JSON attributes = attributesOf(body);
    // The commit is tried only when "uploaded" is true. A PATCH without it changes nothing and
    // answers the screenshot as it stands.
    if (attributes.value("uploaded", false) &&
        !ScreenshotSets::commit(*shot, attributes.value("sourceFileChecksum", "")))
        return StandInASC::errorDocument(
            409, "CHECKSUM_MISMATCH", "The bytes received for " + shot->id + " do not match the checksum.");
    return document(200, shotResource(*shot, server));
}

std::optional<ScriptedAnswer> StandInScreenshotSets::answerTransfer(const RecordedRequest& request) {
    const auto parts = requestSegments(request.path);  // "upload"|"download", "screenshots", id, …
    ScreenshotSets::Shot* shot = parts.size() >= 3 ? model_.findShot(parts[2]) : nullptr;
    if (shot == nullptr)
        return notFound("screenshot awaiting " + request.path);
    if (parts[0] == "download") {
        // A screenshot loaded from the world has no bytes, so its image is a 404 even when its
        // state is COMPLETE.
        if (!shot->committed || shot->received.empty())
            return notFound("image of screenshot " + shot->id);
        // The rest of the path is ignored, so every size or format filled into the template
        // address gets the same uploaded bytes.
        return ScriptedAnswer{200, {}, shot->received, "image/png"};
    }
    // Parts are taken only until the commit; afterwards a PUT is refused, as is any other method
    // on an upload address.
    if (parts.size() != 4 || request.method != "PUT" || shot->committed)
        return StandInASC::errorDocument(409, "STATE_ERROR",
                                         "Screenshot " + shot->id + " takes no part here.");
    ScreenshotSets::receive(*shot, std::stoll(parts[3]), request.body);
    return ScriptedAnswer{200, {}, "", ""};
}

JSON StandInScreenshotSets::setResource(const ScreenshotSets::Set& set) const {
    return JSON{{"type", "appScreenshotSets"},
                {"id", set.id},
                {"attributes", {{"screenshotDisplayType", set.displayType}}}};
}

JSON StandInScreenshotSets::flatAttributes(const ScreenshotSets::Shot& shot) const {
    JSON attributes = JSON::object();
    // The attributes from the world come first and the model's values are written over them, so
    // members the model does not know survive while name, size and state stay current.
    if (const auto given = givenAttributes_.find(shot.id); given != givenAttributes_.end())
        attributes = given->second;
    attributes["fileName"] = shot.fileName;
    attributes["fileSize"] = shot.fileSize;
    if (!shot.checksum.empty())
        attributes["sourceFileChecksum"] = shot.checksum;
    attributes["assetDeliveryState"] = {{"state", shot.committed ? "COMPLETE" : "AWAITING_UPLOAD"}};
    return attributes;
}

JSON StandInScreenshotSets::shotResource(const ScreenshotSets::Shot& shot, const std::string& server) const {
    JSON attributes = flatAttributes(shot);
    // Dimensions come from the uploaded bytes themselves, so a shot that is uncommitted or not a
    // PNG gets no asset from here.
    if (const auto size = shot.committed ? pngSize(shot.received) : std::nullopt) {
        attributes["imageAsset"] = {
            {"templateUrl", server + "/download/screenshots/" + shot.id + "/{w}x{h}{c}.{f}"},
            {"width", size->first},
            {"height", size->second}};
    }
    return JSON{{"type", "appScreenshots"}, {"id", shot.id}, {"attributes", std::move(attributes)}};
}

void StandInScreenshotSets::load(const JSON& world) {
    loaded_ = true;
    for (const auto& given : world.value("screenshotSets", JSON::array())) {
        ScreenshotSets::Set set{given.value("id", ""),
                                given.value("localization", ""),
                                given.value("screenshotDisplayType", ""),
                                {}};
        for (const auto& shot : given.value("screenshots", JSON::array())) {
            JSON attributes = shot;
            attributes.erase("id");
            // A shot without a delivery state counts as delivered. Any state other than
            // AWAITING_UPLOAD does too, and is then reported as COMPLETE.
            const bool delivered =
                shot.value("assetDeliveryState", JSON::object()).value("state", "") != "AWAITING_UPLOAD";
            set.shots.push_back({shot.value("id", ""),
                                 shot.value("fileName", ""),
                                 shot.value("fileSize", std::int64_t{0}),
                                 "",
                                 delivered,
                                 shot.value("sourceFileChecksum", ""),
                                 {}});
            // Kept without the id, which belongs beside the attributes in a resource; mirror puts
            // it back for the flat form.
            givenAttributes_[shot.value("id", "")] = attributes;
        }
        model_.sets.push_back(set);
    }
}

// Replaces the whole list, so removed sets and shots disappear from the world too. It uses
// flatAttributes rather than shotResource, which keeps links made from one request's Host header
// out of the document.
void StandInScreenshotSets::mirror(JSON& world) const {
    JSON sets = JSON::array();
    for (const auto& set : model_.sets) {
        JSON shots = JSON::array();
        for (const auto& shot : set.shots) {
            JSON flat = flatAttributes(shot);
            flat["id"] = shot.id;
            shots.push_back(flat);
        }
        sets.push_back({{"id", set.id},
                        {"localization", set.localizationId},
                        {"screenshotDisplayType", set.displayType},
                        {"screenshots", shots}});
    }
    world["screenshotSets"] = sets;
}

}  // namespace vantrel::testing
