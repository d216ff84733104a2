// tests/support/ScreenshotService.hpp
//
// A stateful App Store Connect for screenshot work behind FakeASCClient: localizations, and the sets and
// screenshots of ScreenshotSets that reservations, deletions and reorders change. Upload parts are read
// from the file at their offset and length; a commit that ScreenshotSets refuses is a 409 checksum
// mismatch. Failures can be planted per operation and id, and a set can be given a capacity.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Core/Client/ASCError.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/ScreenshotSets.hpp"

namespace vantrel::testing {

// The inherited sets are the single state behind each handler: a test seeds them with addSet, runs
// its code against `client`, then reads the same objects back. An upload runs through
// reserveAppScreenshot, uploadAppScreenshotBytes and commitAppScreenshot, tied together by the
// screenshot id that the reservation hands out.
class ScreenshotService : public ScreenshotSets {
public:
    FakeASCClient client;
    std::map<std::string, std::string> localizations;  // id → locale, in id order
    std::set<std::string> failing;                     // "operation:id" of planted failures
    std::size_t setCapacity = 0;                       // screenshots a set takes; 0: no bound
    // Counts a part each time it is received, so one that is sent twice counts twice.
    std::int64_t bytesUploaded = 0;

    // The handlers capture `this`, so the service must stay at its address for as long as the
    // client can be called.
    ScreenshotService() {
        client.setHandler<std::vector<ASCResource<AppStoreVersionLocalizationAttributes>>>(
            "getAppStoreVersionLocalizations", [this](const JSON&) {
                std::vector<ASCResource<AppStoreVersionLocalizationAttributes>> out;
                for (const auto& [id, locale] : localizations) {
                    ASCResource<AppStoreVersionLocalizationAttributes> r;
                    r.id = id;
                    r.attributes.locale = locale;
                    out.push_back(r);
                }
                return out;
            });
        client.setHandler<std::vector<ASCResource<AppScreenshotSetAttributes>>>(
            "getAppScreenshotSets", [this](const JSON& a) {
                const std::string loc = a["versionLocalizationId"];
                // The planted failure comes first. A localization without sets, known or not, gets
                // an empty list and no error.
                maybeFail("getAppScreenshotSets", loc);
                std::vector<ASCResource<AppScreenshotSetAttributes>> out;
                for (const auto& s : sets) {
                    if (s.localizationId == loc)
                        out.push_back({s.id, "appScreenshotSets", {s.displayType}});
                }
                return out;
            });
        client.setHandler<ASCResource<AppScreenshotSetAttributes>>(
            "createAppScreenshotSet", [this](const JSON& a) {
                const std::string loc = a["versionLocalizationId"];
                maybeFail("createAppScreenshotSet", loc);
                // addSet returns a reference into `sets`, which holds only until the vector next
                // changes; the answer copies what it needs at once.
                const Set& s = addSet(loc, a["displayType"]);
                return ASCResource<AppScreenshotSetAttributes>{s.id, "appScreenshotSets", {s.displayType}};
            });
        client.setHandler<std::vector<ASCResource<AppScreenshotAttributes>>>(
            "getAppScreenshots", [this](const JSON& a) {
                const std::string setId = a["setId"];
                maybeFail("getAppScreenshots", setId);
                std::vector<ASCResource<AppScreenshotAttributes>> out;
                // Only id and file name are filled in, in the set's order, so a listing does not
                // tell a committed screenshot from one that is merely reserved.
                for (const auto& shot : set(setId).shots) {
                    ASCResource<AppScreenshotAttributes> r;
                    r.id = shot.id;
                    r.attributes.fileName = shot.fileName;
                    out.push_back(r);
                }
                return out;
            });
        client.setHandler<ASCResource<AppScreenshotAttributes>>(
            "reserveAppScreenshot", [this](const JSON& a) {
                const std::string fileName = a["fileName"];
                // Keyed by file name because the screenshot has no id yet; a failure here leaves
                // the set unchanged.
                maybeFail("reserveAppScreenshot", fileName);
                const std::string setId = a["setId"];
                // An unknown set is App Store Connect's 404, a full one its 409.
                if (setCapacity != 0 && set(setId).shots.size() >= setCapacity)
                    throw ASCError::apiErrors({{"409", "ENTITY_ERROR", "The set is full", std::nullopt}});
                const Shot& shot = *reserve(setId, fileName, a["fileSize"].get<std::int64_t>());
                ASCResource<AppScreenshotAttributes> r;
                r.id = shot.id;
                // The reservation is already in the set at this point and stays there,
                // uncommitted, although the caller gets nothing to upload to.
                if (failing.contains("noOperations:" + fileName))
                    return r;
                std::vector<ASCUploadOperation> ops;
                // Each part becomes one PUT, and all parts of a screenshot share a URL that ends
                // in its id; offset and length tell them apart. With partSize 4, a 10-byte file
                // gives lengths 4, 4 and 2 at offsets 0, 4 and 8. An empty file gives one
                // operation of length 0 with no headers.
                for (const auto& part : parts(shot)) {
                    ops.push_back({"PUT", "https://upload.example/" + shot.id, part.length, part.offset,
                                   shot.fileSize == 0 ? std::nullopt
                                                      : std::optional(std::vector<ASCUploadHeader>{
                                                            {"Content-Type", "image/png"}})});
                }
                r.attributes.uploadOperations = ops;
                return r;
            });
        client.setHandler<void>("uploadAppScreenshotBytes", [this](const JSON& a) {
            const std::filesystem::path file = a["fileURL"].get<std::string>();
            // Checked before the first part, so a planted failure leaves no bytes behind.
            maybeFail("uploadAppScreenshotBytes", file.filename().string());
            for (const auto& op : a["operations"]) {
                const std::string url = op["url"];
                // The text after the last slash is the id that the reservation put there, such as
                // "shot-3"; an id no set holds ends in a 404.
                Shot& s = shot(url.substr(url.rfind('/') + 1));
                std::ifstream in(file, std::ios::binary);
                std::string part(op["length"].get<std::size_t>(), '\0');
                in.seekg(op["offset"].get<std::streamoff>());
                in.read(part.data(), static_cast<std::streamsize>(part.size()));
                // A file shorter than the operation expects ends here, before the part is stored
                // or counted. Parts handled earlier in this loop stay received. A part of length 0
                // passes, as 0 bytes were asked for and read.
                if (in.gcount() != static_cast<std::streamsize>(part.size()))
                    throw ASCError::networkFailure("short part");
                receive(s, op["offset"].get<std::int64_t>(), part);
                bytesUploaded += static_cast<std::int64_t>(part.size());
            }
        });
        client.setHandler<void>("commitAppScreenshot", [this](const JSON& a) {
            // Looked up before the planted failure, which needs the file name while the call
            // carries only the id. An unknown id is therefore a 404 whatever is planted.
            Shot& s = shot(a["id"]);
            maybeFail("commitAppScreenshot", s.fileName);
            if (!commit(s, a["sourceFileChecksum"].get<std::string>()))
                throw ASCError::apiErrors({{"409", "CHECKSUM_MISMATCH", "Checksum mismatch", std::nullopt}});
        });
        client.setHandler<void>("deleteAppScreenshot", [this](const JSON& a) {
            const std::string id = a["id"];
            // Thrown before the removal, so a failed deletion leaves the screenshot in its set.
            maybeFail("deleteAppScreenshot", id);
            remove(id);
        });
        client.setHandler<void>("reorderAppScreenshots", [this](const JSON& a) {
            // Thrown before the set is looked up or touched, so a failed reorder keeps the old
            // order.
            maybeFail("reorderAppScreenshots", a["setId"]);
            reorder(set(a["setId"]), a["screenshotIds"].get<std::vector<std::string>>());
        });
    }

    // The set or screenshot with this id; an unknown one is App Store Connect's 404.
    Set& set(const std::string& id) { return found(findSet(id)); }
    Shot& shot(const std::string& id) { return found(findShot(id)); }
    // The operation names alone, in the order of the client's call list, for tests that assert a
    // sequence of calls.
    std::vector<std::string> operations() const {
        std::vector<std::string> out;
        for (const auto& call : client.calls())
            out.push_back(call.operation);
        return out;
    }

private:
    // Throws a network failure when exactly this "operation:id" is planted. It only reads
    // `failing`, so a retry fails too until the entry is gone.
    void maybeFail(const std::string& operation, const std::string& id) const {
        if (failing.contains(operation + ":" + id))
            throw ASCError::networkFailure(operation + " failed");
    }
    // Turns the null of findSet and findShot into an exception and otherwise returns the very
    // object in `sets`, so that handlers change the stored state and not a copy.
    template <class T>
    static T& found(T* item) {
        if (item == nullptr)
            throw ASCError::apiErrors({{"404", "NOT_FOUND", std::nullopt, std::nullopt}});
        return *item;
    }
};

}  // namespace vantrel::testing
