// tests/support/ScreenshotService.hpp
//
// A stateful App Store Connect for screenshot work behind FakeASCClient: localizations, sets and
// screenshots that reservations, deletions and reorders change. Upload parts are read from the file
// at their offset and length and kept per reservation; a commit fails unless the MD5 it carries is
// that of the received bytes and every part arrived. Failures can be planted per operation and id.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Crypto.hpp"
#include "tests/support/FakeASCClient.hpp"

namespace vantrel::testing {

class ScreenshotService {
public:
    struct Shot {
        std::string id;
        std::string fileName;
        std::int64_t fileSize = 0;
        std::string received;
        bool committed = false;
    };
    struct Set {
        std::string id;
        std::string localizationId;
        std::string displayType;
        std::vector<Shot> shots;
    };

    FakeASCClient client;
    std::int64_t partSize = 4;                         // bytes per upload part
    std::map<std::string, std::string> localizations;  // id → locale, in id order
    std::vector<Set> sets;
    std::set<std::string> failing;  // "operation:id" of planted failures
    std::int64_t bytesUploaded = 0;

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
                Set s{"set-" + std::to_string(++counter_), loc, a["displayType"], {}};
                sets.push_back(s);
                return ASCResource<AppScreenshotSetAttributes>{s.id, "appScreenshotSets", {s.displayType}};
            });
        client.setHandler<std::vector<ASCResource<AppScreenshotAttributes>>>(
            "getAppScreenshots", [this](const JSON& a) {
                const std::string setId = a["setId"];
                maybeFail("getAppScreenshots", setId);
                std::vector<ASCResource<AppScreenshotAttributes>> out;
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
                maybeFail("reserveAppScreenshot", fileName);
                Shot shot{"shot-" + std::to_string(++counter_), fileName, a["fileSize"].get<std::int64_t>(),
                          "", false};
                set(a["setId"]).shots.push_back(shot);
                ASCResource<AppScreenshotAttributes> r;
                r.id = shot.id;
                if (failing.contains("noOperations:" + fileName))
                    return r;
                std::vector<ASCUploadOperation> ops;
                for (std::int64_t offset = 0; offset < shot.fileSize; offset += partSize) {
                    ops.push_back({"PUT", "https://upload.example/" + shot.id,
                                   std::min(partSize, shot.fileSize - offset), offset,
                                   std::vector<ASCUploadHeader>{{"Content-Type", "image/png"}}});
                }
                if (ops.empty())
                    ops.push_back({"PUT", "https://upload.example/" + shot.id, 0, 0, std::nullopt});
                r.attributes.uploadOperations = ops;
                return r;
            });
        client.setHandler<void>("uploadAppScreenshotBytes", [this](const JSON& a) {
            const std::filesystem::path file = a["fileURL"].get<std::string>();
            maybeFail("uploadAppScreenshotBytes", file.filename().string());
            for (const auto& op : a["operations"]) {
                const std::string url = op["url"];
                Shot& s = shot(url.substr(url.rfind('/') + 1));
                std::ifstream in(file, std::ios::binary);
                std::string part(op["length"].get<std::size_t>(), '\0');
                in.seekg(op["offset"].get<std::streamoff>());
                in.read(part.data(), static_cast<std::streamsize>(part.size()));
                if (in.gcount() != static_cast<std::streamsize>(part.size()))
                    throw ASCError::networkFailure("short part");
                s.received += part;
                bytesUploaded += static_cast<std::int64_t>(part.size());
            }
        });
        client.setHandler<void>("commitAppScreenshot", [this](const JSON& a) {
            Shot& s = shot(a["id"]);
            maybeFail("commitAppScreenshot", s.fileName);
            if (static_cast<std::int64_t>(s.received.size()) != s.fileSize ||
                crypto::hexLower(crypto::md5(s.received)) != a["sourceFileChecksum"].get<std::string>()) {
                throw ASCError::apiErrors({{"409", "CHECKSUM_MISMATCH", "Checksum mismatch", std::nullopt}});
            }
            s.committed = true;
        });
        client.setHandler<void>("deleteAppScreenshot", [this](const JSON& a) {
            const std::string id = a["id"];
            maybeFail("deleteAppScreenshot", id);
            for (auto& s : sets)
                std::erase_if(s.shots, [&](const Shot& shot) { return shot.id == id; });
        });
        client.setHandler<void>("reorderAppScreenshots", [this](const JSON& a) {
            maybeFail("reorderAppScreenshots", a["setId"]);
            Set& s = set(a["setId"]);
            std::vector<Shot> ordered;
            for (const auto& id : a["screenshotIds"]) {
                for (const auto& shot : s.shots) {
                    if (shot.id == id.get<std::string>())
                        ordered.push_back(shot);
                }
            }
            s.shots = ordered;
        });
    }

    Set& addSet(const std::string& localizationId, const std::string& displayType,
                const std::vector<std::string>& shotIds = {}) {
        Set s{"set-" + std::to_string(++counter_), localizationId, displayType, {}};
        for (const auto& id : shotIds)
            s.shots.push_back({id, id + ".png", 1, "x", true});
        sets.push_back(s);
        return sets.back();
    }
    Set* find(const std::string& localizationId, const std::string& displayType) {
        for (auto& s : sets) {
            if (s.localizationId == localizationId && s.displayType == displayType)
                return &s;
        }
        return nullptr;
    }
    Set& set(const std::string& id) {
        for (auto& s : sets) {
            if (s.id == id)
                return s;
        }
        throw ASCError::apiErrors({{"404", "NOT_FOUND", std::nullopt, std::nullopt}});
    }
    Shot& shot(const std::string& id) {
        for (auto& s : sets) {
            for (auto& shot : s.shots) {
                if (shot.id == id)
                    return shot;
            }
        }
        throw ASCError::apiErrors({{"404", "NOT_FOUND", std::nullopt, std::nullopt}});
    }
    std::vector<std::string> operations() const {
        std::vector<std::string> out;
        for (const auto& call : client.calls())
            out.push_back(call.operation);
        return out;
    }

private:
    void maybeFail(const std::string& operation, const std::string& id) const {
        if (failing.contains(operation + ":" + id))
            throw ASCError::networkFailure(operation + " failed");
    }
    int counter_ = 0;
};

}  // namespace vantrel::testing
