// tests/PublicStore/PublicStoreTesting.hpp
//
// Helpers of the public App Store tests: the error a call throws, the services' replies
// (tests/support/PublicStoreBodies.hpp), and a stand-in service reached through the real transport.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/URL.hpp"
#include "Core/PublicStore/ASOError.hpp"
#include "tests/support/LoopbackServer.hpp"
#include "tests/support/PublicStoreBodies.hpp"

namespace vantrel::testing {

// The error of type E that `call` throws; fails the test when it throws nothing or something else.
template <class E, class Call>
std::optional<E> errorOf(Call&& call) {
    try {
        call();
    } catch (const E& error) {
        return error;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "unexpected error: " << other.what();
        return std::nullopt;
    }
    ADD_FAILURE() << "nothing was thrown";
    return std::nullopt;
}

inline ScriptedAnswer ok(std::string body, std::string contentType = "application/json") {
    return ScriptedAnswer{200, {}, std::move(body), std::move(contentType)};
}

inline ScriptedAnswer status(int code) {
    return ScriptedAnswer{code, {}, "{}", "application/json"};
}

// A stand-in public service and the real transport to it.
struct PublicStoreStandIn {
    LoopbackServer server;
    std::shared_ptr<const HTTPClient> http = std::make_shared<CurlHTTPClient>();
    std::string base() const { return server.baseURL(); }
};

// An address where nothing listens.
inline std::string closedBase() {
    return "http://127.0.0.1:9";
}

}  // namespace vantrel::testing

namespace vantrel::testing {

// The decoded value of `name` in a raw query ("" when missing).
inline std::string queryValue(const std::string& query, const std::string& name) {
    std::size_t start = 0;
    while (start <= query.size()) {
        const auto end = std::min(query.find('&', start), query.size());
        const auto item = query.substr(start, end - start);
        if (item.rfind(name + "=", 0) == 0)
            return url::percentDecoded(item.substr(name.size() + 1));
        start = end + 1;
    }
    return "";
}

// Answers hint requests from a table of term → hints; a term without an entry answers 500.
inline LoopbackHandler hintsFrom(std::map<std::string, std::vector<std::string>> table) {
    return [table = std::move(table)](const RecordedRequest& request) {
        const auto found = table.find(queryValue(request.query, "term"));
        if (found == table.end())
            return status(500);
        return ok(hintsPlist(found->second), "application/xml");
    };
}

inline constexpr const char* kHintsPath = "/WebObjects/MZSearchHints.woa/wa/hints";

// The terms of the hint requests received, in order.
inline std::vector<std::string> hintTerms(const LoopbackServer& server) {
    std::vector<std::string> terms;
    for (const auto& request : server.requests())
        if (request.path == kHintsPath)
            terms.push_back(queryValue(request.query, "term"));
    return terms;
}

}  // namespace vantrel::testing
