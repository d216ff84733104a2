/*
 * Checks how AppIconLoader asks a lookup service for an app's artwork, one country after another,
 * until an answer contains some. Most tests put a scripted HTTP client behind the loader and then
 * inspect the requests it recorded; the loopback tests send real requests to a local server.
 * Countries that do not know the app are passed over, whereas transport and decoding errors are
 * remembered and surface only if no later country delivers an icon. The script is consumed across
 * calls, so the number and order of answers must match the requests a test expects.
 */
#include "Core/PublicStore/AppIconLoader.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "Core/Client/ASCError.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "tests/support/LoopbackServer.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace vantrel {
namespace {

// Answers requests from a script, in order; an answer with status 0 is a transport failure.
class ScriptedHTTPClient final : public HTTPClient {
public:
    struct Answer {
        int status = 200;
        std::string body;
    };
    explicit ScriptedHTTPClient(std::vector<Answer> answers) : answers_(answers.begin(), answers.end()) {}

    // Records the request before looking at the script, so a request that ends in an exception is
    // still counted. Running out of answers throws a logic_error, a different type from the
    // ASCError that stands for a scripted transport failure.
    std::pair<std::string, HTTPResponse> data(const HTTPRequest& request, std::stop_token) const override {
        std::lock_guard guard(mutex_);
        requests_.push_back(request);
        if (answers_.empty())
            throw std::logic_error("unexpected request " + request.url);
        const auto answer = answers_.front();
        answers_.pop_front();
        if (answer.status == 0)
            throw ASCError::networkFailure("The request timed out.");
        HTTPResponse response;
        response.statusCode = answer.status;
        response.url = request.url;
        return {answer.body, response};
    }
    // Returns a copy made under the lock, so the caller can read it without holding the mutex.
    std::vector<HTTPRequest> requests() const {
        std::lock_guard guard(mutex_);
        return requests_;
    }

private:
    // Mutable, like the members below, because data() is const in the interface and yet has to
    // consume answers and record requests.
    mutable std::mutex mutex_;
    mutable std::deque<Answer> answers_;
    mutable std::vector<HTTPRequest> requests_;
};

struct LoaderFixture {
    // Declared before loader, which is constructed from it, and kept so that tests can read the
    // recorded requests.
    std::shared_ptr<ScriptedHTTPClient> http;
    AppIconLoader loader;
    // The base address ends in a slash, yet the expected URLs have a single one before "lookup":
    // the loader must not double it.
    explicit LoaderFixture(std::vector<ScriptedHTTPClient::Answer> answers)
        : http(std::make_shared<ScriptedHTTPClient>(std::move(answers))),
          loader(http, "https://lookup.test/") {}
};

TEST(AppIconLoader, DefaultCountriesAndBaseAddress) {
    EXPECT_EQ(AppIconLoader::defaultCountries(),
              (std::vector<std::string>{"us", "gb", "de", "fr", "jp", "br", "in"}));
    {
        // std::nullopt removes the variable for this block, so a value set in the developer's
        // shell cannot change the result.
        testing::ScopedEnvironment unset("VANTREL_ITUNES_BASE_URL", std::nullopt);
        EXPECT_EQ(AppIconLoader::defaultBaseURL(), "https://itunes.apple.com");
    }
    testing::ScopedEnvironment set("VANTREL_ITUNES_BASE_URL", "http://127.0.0.1:9");
    EXPECT_EQ(AppIconLoader::defaultBaseURL(), "http://127.0.0.1:9");
}

TEST(AppIconLoader, BlankIdOrNoCountriesSendNothing) {
    // With an empty script any request would throw, and the request list confirms that none was
    // sent.
    LoaderFixture f({});
    EXPECT_EQ(f.loader.fetchIcon(" \t ", AppIconLoader::defaultCountries()), std::nullopt);
    EXPECT_EQ(f.loader.fetchIcon("123", {}), std::nullopt);
    EXPECT_TRUE(f.http->requests().empty());
}

TEST(AppIconLoader, AsksCountriesInOrderUntilOneKnowsTheApp) {
    LoaderFixture f(
        {{200, R"({"resultCount":0,"results":[]})"},
         {200,
          R"({"results":[{"artworkUrl100":"https://img/100.png"},{"artworkUrl512":"https://img/x"}]})"}});
    const auto result = f.loader.fetchIcon("  1234567890\t", {"us", "gb", "de"});
    // The icon comes from the first result of the second answer, although a later result has a
    // larger artwork. The blanks around the id are gone from the URLs, and "de" is never asked.
    EXPECT_EQ(result, (AppIconLoader::Result{"https://img/100.png", "gb"}));
    const auto requests = f.http->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].url, "https://lookup.test/lookup?id=1234567890&country=us");
    EXPECT_EQ(requests[1].url, "https://lookup.test/lookup?id=1234567890&country=gb");
    EXPECT_EQ(requests[0].header("Accept"), "application/json");
    EXPECT_EQ(requests[0].timeout, std::chrono::seconds(8));
}

TEST(AppIconLoader, PrefersTheLargestArtwork) {
    LoaderFixture f(
        {{200, R"({"results":[{"artworkUrl60":"a60","artworkUrl100":"a100","artworkUrl512":"a512"}]})"},
         {200, R"({"results":[{"artworkUrl60":"a60","artworkUrl100":null}]})"}});
    // Within one result the order is 512, 100, 60, and a null entry is skipped like a missing one.
    // The second call uses up the second answer, so the loader must send a new request for the
    // same id.
    EXPECT_EQ(f.loader.fetchIcon("1", {"us"})->artworkURL, "a512");
    EXPECT_EQ(f.loader.fetchIcon("1", {"us"})->artworkURL, "a60");
}

TEST(AppIconLoader, IdAndCountryAreEncodedQueryValues) {
    LoaderFixture f({{404, ""}});
    // Unencoded, the id would add a second country parameter and start a fragment. Instead &
    // becomes %26, = becomes %3D, # becomes %23 and the space %20.
    EXPECT_EQ(f.loader.fetchIcon("1&country=xx#", {"u s"}), std::nullopt);
    EXPECT_EQ(f.http->requests().at(0).url,
              "https://lookup.test/lookup?id=1%26country%3Dxx%23&country=u%20s");
}

TEST(AppIconLoader, NotFoundEverywhereIsNoResultWithoutError) {
    // Three ways to have no icon: not found, a server error and a result without artwork. The 500
    // body is no JSON, yet this must not count as a decoding error.
    LoaderFixture f({{404, ""}, {500, "oops"}, {200, R"({"results":[{}]})"}});
    EXPECT_EQ(f.loader.fetchIcon("1", {"us", "gb", "de"}), std::nullopt);
    EXPECT_EQ(f.http->requests().size(), 3u);
}

TEST(AppIconLoader, LastErrorWinsWhenNoCountryAnswers) {
    // The timeout comes first, and the two plain misses after it do not clear it, so it is thrown
    // once the list is exhausted.
    LoaderFixture timeout({{0, ""}, {200, R"({"results":[]})"}, {404, ""}});
    try {
        (void)timeout.loader.fetchIcon("1", {"us", "gb", "de"});
        FAIL();
    } catch (const ASCError& error) {
        EXPECT_EQ(error.kind(), ASCError::Kind::networkFailure);
    }
    // Here a decoding failure follows the timeout and replaces it. The third answer is valid JSON,
    // but its artwork is a number instead of a text.
    LoaderFixture decoding({{0, ""}, {200, "not json"}, {200, R"({"results":[{"artworkUrl60":5}]})"}});
    try {
        (void)decoding.loader.fetchIcon("1", {"us", "gb", "de"});
        FAIL();
    } catch (const ASCError& error) {
        EXPECT_EQ(error.kind(), ASCError::Kind::decodingFailed);
    }
}

TEST(AppIconLoader, ALaterHitDropsEarlierErrors) {
    // The second answer is no JSON and would be reported if "de" had no icon; the hit there
    // discards it.
    LoaderFixture f(
        {{200, R"({"noResults":true})"}, {200, "<html>"}, {200, R"({"results":[{"artworkUrl60":"ok"}]})"}});
    EXPECT_EQ(f.loader.fetchIcon("1", {"us", "gb", "de"}), (AppIconLoader::Result{"ok", "de"}));
}

// Through the real transport against a stand-in lookup service named by VANTREL_ITUNES_BASE_URL.
TEST(AppIconLoaderLoopback, FindsTheIconInTheSecondCountry) {
    testing::ScopedEnvironment allowLoopback("VANTREL_ALLOW_LOOPBACK_HTTP", "1");
    testing::LoopbackServer server;
    server.on("GET", "/lookup", [](const testing::RecordedRequest& request) {
        testing::ScriptedAnswer answer;
        // Only "us" is refused, so the search ends at "gb", the next default country.
        if (request.query.find("country=us") != std::string::npos) {
            answer.status = 404;
            answer.body = "{}";
        } else {
            answer.body =
                R"({"resultCount":1,"results":[{"trackId":1,"artworkUrl512":"https://is1.test/512.png"}]})";
        }
        return answer;
    });
    // Set after the server has started, because its address is needed, and before the loader below
    // is constructed without a base address of its own.
    testing::ScopedEnvironment base("VANTREL_ITUNES_BASE_URL", server.baseURL());
    AppIconLoader loader(CurlHTTPClient::shared());

    const auto result = loader.fetchIcon(" 42&x=1 ", AppIconLoader::defaultCountries());
    EXPECT_EQ(result, (AppIconLoader::Result{"https://is1.test/512.png", "gb"}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].query, "id=42%26x%3D1&country=us");
    EXPECT_EQ(requests[1].query, "id=42%26x%3D1&country=gb");
    EXPECT_EQ(headerValue(requests[1].headers, "accept"), "application/json");
}

TEST(AppIconLoaderLoopback, ADecodingFailureIsReportedWhenNoCountryHasTheIcon) {
    testing::ScopedEnvironment allowLoopback("VANTREL_ALLOW_LOOPBACK_HTTP", "1");
    testing::LoopbackServer server;
    testing::ScriptedAnswer html;
    html.body = "<html>";
    html.contentType = "text/html";
    // The same page answers every country, so both requests fail to decode. The first failure must
    // not end the search, which is why two requests are expected.
    server.on("GET", "/lookup", html);
    AppIconLoader loader(CurlHTTPClient::shared(), server.baseURL());
    try {
        (void)loader.fetchIcon("42", {"us", "gb"});
        FAIL() << "expected a decoding failure";
    } catch (const ASCError& error) {
        EXPECT_EQ(error.kind(), ASCError::Kind::decodingFailed);
    }
    EXPECT_EQ(server.requests().size(), 2u);
}

}  // namespace
}  // namespace vantrel
