// stand-in-asc: the loopback App Store Connect of the end-to-end tests as a program of its own, so the
// tests can point a real vantrel-mcp at it. It serves the world of the JSON file named by its argument
// (StandInMetadataWorld: apps and their metadata, releases, sales and analytics reports) and checks
// every token against a key it makes at start.
//
// Standard output: first one line {"baseURL", "keyID", "issuerID", "privateKeyPEM"} (a throw-away test
// key), then one reply line per command. Standard input: one command per line, until it ends:
//   {"edit": "<resource id>", "attributes": {...}}  a change made elsewhere → {"ok": true}
//   {"requests": true}                               → {"requests": ["GET /v1/apps", ...]}
//   {"document": true}                               → the world as it stands
//   {"serve"|"enqueue": {"method", "path", "status", "document" | "gzip", "delayMs" (optional)}}
//        a standing (or one-time) answer outside the metadata world, held "delayMs" before it goes
//        out (a slow service); "gzip" is a text sent compressed;
//        "gzipZeros": N sends N concatenated gzip members of one MiB of zeros each (a gzip bomb)
//        → {"ok": true}
//   {"sales": {"vendorNumber", "date" (optional), "status", "gzip"}}
//        the daily sales report of a vendor number for the day "yyyy-MM-dd" (for every day when no
//        date is given), in place of the world's: with status 200 the text, compressed; else an error
//        document of that status (404: not published yet) → {"ok": true}
//   {"analytics": {"appId", "days": {"yyyy-MM-dd": {"<source>": [6 figures]}}}}
//        the app's analytics report chain with these daily figures (StandInAnalytics), in place of the
//        world's → {"ok": true}
//   {"slowUploads": {"delayMs": N}}
//        every upload part is held N ms before the world answers it (0: at once), so a test can act
//        while a screenshot's reservation is held → {"ok": true}
#include <atomic>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>

#include "Core/Foundation/Gzip.hpp"
#include "Core/Foundation/JSON.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/StandInAnalytics.hpp"
#include "tests/support/StandInMetadataWorld.hpp"
#include "tests/support/StandInProgram.hpp"
#include "tests/support/StandInSalesReports.hpp"

namespace {

using vantrel::JSON;

struct Services {
    vantrel::testing::StandInASC& standIn;
    vantrel::testing::StandInMetadataWorld& world;
    vantrel::testing::StandInSalesReports& sales;
    vantrel::testing::StandInAnalytics& analytics;
    std::atomic<int>& uploadDelayMs;
};

JSON run(const JSON& command, Services services) {
    auto& [standIn, world, sales, analytics, uploadDelayMs] = services;
    if (command.contains("slowUploads")) {
        uploadDelayMs = command.at("slowUploads").value("delayMs", 0);
        return JSON{{"ok", true}};
    }
    if (command.contains("sales")) {
        sales.script(command.at("sales"));
        return JSON{{"ok", true}};
    }
    if (command.contains("analytics")) {
        analytics.setFigures(command.at("analytics"));
        return JSON{{"ok", true}};
    }
    if (command.contains("edit")) {
        world.edit(command.at("edit").get<std::string>(), command.value("attributes", JSON::object()));
        return JSON{{"ok", true}};
    }
    if (command.contains("requests")) {
        JSON lines = JSON::array();
        for (const auto& request : standIn.requests())
            lines.push_back(request.method + " " + request.path);
        return JSON{{"requests", lines}};
    }
    if (command.contains("document"))
        return world.document();
    for (const char* kind : {"serve", "enqueue"}) {
        if (!command.contains(kind))
            continue;
        const JSON& route = command.at(kind);
        vantrel::testing::ScriptedAnswer answer;
        answer.status = route.value("status", 200);
        answer.delay = std::chrono::milliseconds(route.value("delayMs", 0));
        if (route.contains("gzipZeros")) {
            const std::string member = vantrel::gzipCompress(std::string(1024 * 1024, '\0'));
            for (int i = 0; i < route.at("gzipZeros").get<int>(); ++i)
                answer.body += member;
            answer.contentType = "application/a-gzip";
        } else if (route.contains("gzip")) {
            answer.body = vantrel::gzipCompress(route.at("gzip").get<std::string>());
            answer.contentType = "application/a-gzip";
        } else {
            answer.body = route.value("document", JSON::object()).dump();
        }
        const auto method = route.at("method").get<std::string>();
        const auto path = route.at("path").get<std::string>();
        if (std::string(kind) == "serve")
            standIn.serve(method, path, answer);
        else
            standIn.enqueue(method, path, answer);
        return JSON{{"ok", true}};
    }
    return JSON{{"error", "unknown command"}};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: stand-in-asc <world.json>\n";
        return 2;
    }
    try {
        vantrel::testing::StandInMetadataWorld world(vantrel::testing::readWorld(argv[1]));
        // These two outlive the server's threads.
        vantrel::testing::StandInSalesReports sales(JSON::array());
        std::optional<vantrel::testing::StandInAnalytics> analytics;
        std::atomic<int> uploadDelayMs{0};
        vantrel::testing::StandInASC standIn;
        analytics.emplace(standIn.baseURL());
        world.install(standIn);
        // The answers given by command first, then the world's.
        standIn.setFallback([&](const vantrel::testing::RecordedRequest& request) {
            if (auto answer = sales.answer(request))
                return answer;
            if (auto answer = analytics->answer(request))
                return answer;
            auto answer = world.answer(request);
            if (answer && request.path.starts_with("/upload/"))
                answer->delay = std::chrono::milliseconds(uploadDelayMs.load());
            return answer;
        });
        std::cout << JSON{{"baseURL", standIn.baseURL()},
                          {"keyID", vantrel::testing::StandInASC::keyID},
                          {"issuerID", vantrel::testing::StandInASC::issuerID},
                          {"privateKeyPEM", standIn.privateKeyPEM()}}
                         .dump()
                  << std::endl;
        vantrel::testing::answerCommands([&](const JSON& command) {
            return run(command, {standIn, world, sales, *analytics, uploadDelayMs});
        });
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "stand-in-asc: " << error.what() << "\n";
        return 1;
    }
}
