// stand-in-ai: the hosted chat-completion proxy on loopback as a program of its own, for the screen
// runs, over the world of the JSON file named by its argument:
//   {"secret": "...", "replies": [{"when": "text", "content": "..."}, {"when": "text", "status": 503}]}
// Requests are checked as the real proxy checks them, signed with "secret". A request whose messages
// mention a reply's "when" text gets that reply, the first that matches, as often as it is asked: its
// "content" as the assistant's message, or the error "status" when one is given. Any other request
// answers 500. The program is reached through VANTREL_AI_PROXY_URL (the printed base address),
// VANTREL_AI_PROXY_SECRET and VANTREL_ALLOW_LOOPBACK_HTTP=1.
//
// Standard output: first one line {"baseURL"}, then one reply line per command. Standard input: one
// command per line, until it ends:
//   {"reply": {"when", "content" | "status"}} → {"replies": <count>}   (tried after the world's)
//   {"requests": true} → {"requests": [{"valid", "problem", "messages": ["content", ...]}, ...]}
#include <iostream>
#include <string>

#include "Core/Foundation/JSON.hpp"
#include "tests/support/StandInAIService.hpp"
#include "tests/support/StandInProgram.hpp"

namespace {

using vantrel::JSON;
using vantrel::testing::ScriptedAnswer;
using vantrel::testing::StandInAIService;

void addReply(StandInAIService& service, const JSON& reply) {
    const auto when = reply.at("when").get<std::string>();
    if (reply.contains("status")) {
        const JSON error = {{"error", {{"message", reply.value("content", "stand-in failure")}}}};
        service.answerWhenAsked(when, ScriptedAnswer{reply.at("status").get<int>(), {}, error.dump()});
    } else {
        service.replyWhenAsked(when, reply.at("content").get<std::string>());
    }
}

JSON arrivalLines(const StandInAIService& service) {
    JSON lines = JSON::array();
    for (const auto& arrival : service.arrivals()) {
        JSON messages = JSON::array();
        if (arrival.bodyValid) {
            for (const auto& message : arrival.body["messages"])
                messages.push_back(message["content"]);
        }
        lines.push_back({{"valid", arrival.signatureValid && arrival.bodyValid},
                         {"problem", arrival.problem},
                         {"messages", messages}});
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: stand-in-ai <world.json>\n";
        return 2;
    }
    try {
        const JSON world = vantrel::testing::readWorld(argv[1]);
        StandInAIService service(world.at("secret").get<std::string>());
        int replies = 0;
        for (const auto& reply : world.value("replies", JSON::array())) {
            addReply(service, reply);
            ++replies;
        }
        std::cout << JSON{{"baseURL", service.baseURL()}}.dump() << std::endl;
        vantrel::testing::answerCommands([&](const JSON& command) {
            if (command.contains("reply")) {
                addReply(service, command["reply"]);
                return JSON{{"replies", ++replies}};
            }
            if (command.contains("requests"))
                return JSON{{"requests", arrivalLines(service)}};
            return JSON{{"error", "unknown command"}};
        });
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "stand-in-ai: " << error.what() << "\n";
        return 1;
    }
}
