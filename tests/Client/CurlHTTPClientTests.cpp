/*
 * Runs the libcurl-backed client against loopback servers and checks what is sent, what comes back
 * and what is refused. Plain HTTP to loopback needs an environment switch, so the fixtures set it
 * before they start a server and a client. A test then gives the server its routes, sends a
 * request and compares both the answer and the requests the server recorded; errorOf turns an
 * expected failure into a value to compare. The rule for permitted addresses is tested alone,
 * through the client and again for the targets of redirects. The last test checks the order in
 * which the loopback server picks its answers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "Core/Client/ASCError.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "tests/support/LoopbackServer.hpp"

namespace vantrel {
namespace {

using testing::LoopbackServer;
using testing::RecordedRequest;
using testing::ScriptedAnswer;
using namespace std::chrono_literals;

// Sets or unsets one environment variable for the life of the object.
class ScopedEnv {
public:
    // A null value unsets the variable. The old value is copied before the change, because the
    // pointer from getenv may not outlive a call to setenv or unsetenv.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            saved_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Puts the old state back, so objects can be nested: an inner one returns to the value that
    // the outer one set.
    ~ScopedEnv() {
        if (saved_) {
            setenv(name_, saved_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // The pointer is kept, not the text, so the name must outlive the object; string literals do.
    const char* name_;
    // Empty means the variable was not set, which is restored differently from a variable set to
    // an empty text.
    std::optional<std::string> saved_;
};

// Returns the ASCError that the request throws. An exception of another type passes through and
// fails the test. If the request succeeds, the failure is recorded here and the returned error
// only fills the return value.
ASCError errorOf(const HTTPClient& client, const HTTPRequest& request, std::stop_token stop = {}) {
    try {
        client.data(request, stop);
    } catch (const ASCError& error) {
        return error;
    }
    ADD_FAILURE() << "the request did not fail";
    return ASCError::invalidResponse();
}

HTTPRequest get(std::string url) {
    HTTPRequest request;
    request.url = std::move(url);
    return request;
}

// Looks for a mapped file whose path contains "/libcurl" in the list Linux keeps for this process.
// Without /proc the stream doesn't open and the answer is false, as it also is when libcurl is
// linked statically.
bool libcurlMapped() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find("/libcurl") != std::string::npos)
            return true;
    }
    return false;
}

// The desktop program makes its client at the start and may send nothing for a while: libcurl and
// the libraries it brings are loaded by the first request.
TEST(CurlHTTPClientLoadingTest, LibcurlIsLoadedByTheFirstRequestNotByMakingAClient) {
    // The check means something only while no request has been sent in this process, so the test
    // steps aside when the library is already there.
    if (libcurlMapped())
        GTEST_SKIP() << "an earlier test in this process sent a request";
    const CurlHTTPClient client;
    EXPECT_FALSE(libcurlMapped());
    // Needed before the request below, since the server is reached by plain HTTP.
    const ScopedEnv allowLoopback("VANTREL_ALLOW_LOOPBACK_HTTP", "1");
    const LoopbackServer server;
    client.data(get(server.baseURL() + "/"));
    EXPECT_TRUE(libcurlMapped());
}

class CurlHTTPClientTest : public ::testing::Test {
protected:
    // Declared first, so the switch is set before the server and the client exist and is restored
    // after both are gone.
    ScopedEnv allowLoopback_{"VANTREL_ALLOW_LOOPBACK_HTTP", "1"};
    LoopbackServer server_;
    CurlHTTPClient client_;
};

struct StatusCase {
    int status;
    std::string body;
    // Google Test finds this by argument-dependent lookup and prints the status for a failing case
    // instead of the raw bytes of the struct.
    friend void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.status; }
};

// Takes the server and client from the fixture and adds the parameter through WithParamInterface,
// as the fixture is already a ::testing::Test.
class StatusTest : public CurlHTTPClientTest, public ::testing::WithParamInterface<StatusCase> {};

// At this level a 404 or 503 is a normal return and not an exception; judging the status is left
// to the caller. The 204 case shows that an answer without a body gives an empty text.
TEST_P(StatusTest, AnyStatusIsAnAnswerWithItsBody) {
    server_.on("GET", "/thing", ScriptedAnswer{GetParam().status, {}, GetParam().body, "text/plain"});

    const auto [body, response] = client_.data(get(server_.baseURL() + "/thing"));

    EXPECT_EQ(response.statusCode, GetParam().status);
    EXPECT_EQ(body, GetParam().body);
    EXPECT_EQ(response.url, server_.baseURL() + "/thing");
}

INSTANTIATE_TEST_SUITE_P(Statuses, StatusTest,
                         ::testing::Values(StatusCase{200, "{\"ok\":true}"}, StatusCase{404, "no such thing"},
                                           StatusCase{503, "try later"}, StatusCase{204, ""}));

TEST_F(CurlHTTPClientTest, ResponseHeadersAreReadWhateverTheirCase) {
    // The spaces around 17 are there to be trimmed: the client has to hand out "17".
    server_.on("GET", "/h",
               ScriptedAnswer{429, {{"Retry-After", " 17 "}, {"X-Request-Id", "abc:def"}}, "", ""});

    const auto [body, response] = client_.data(get(server_.baseURL() + "/h"));

    EXPECT_EQ(response.header("retry-after"), "17");
    EXPECT_EQ(response.header("RETRY-AFTER"), "17");
    EXPECT_EQ(response.header("x-request-id"), "abc:def");  // only the first colon separates
    EXPECT_EQ(response.header("Absent"), std::nullopt);
}

struct MethodCase {
    std::string method;
    std::string body;
    // Prints the size and not the body, since one of the cases holds bytes that are not text.
    friend void PrintTo(const MethodCase& c, std::ostream* out) {
        *out << c.method << " with " << c.body.size() << " bytes";
    }
};

class MethodTest : public CurlHTTPClientTest, public ::testing::WithParamInterface<MethodCase> {};

// Sends one request for each method and body and compares it with what the server recorded, so
// anything that libcurl adds, drops or rewrites shows up.
TEST_P(MethodTest, RequestArrivesExactlyAsBuilt) {
    server_.on("*", "/v1/apps/*", ScriptedAnswer{200, {}, "done", "text/plain"});
    HTTPRequest request;
    request.method = GetParam().method;
    // %2F must not be decoded on the way, or the id "a/b" would become two path segments. The
    // escaped brackets in the query have to stay as they are too.
    request.url = server_.baseURL() + "/v1/apps/a%2Fb/items?filter%5Bplatform%5D=IOS&limit=200";
    request.headers = {{"Authorization", "Bearer token"}, {"Accept", "application/json"}};
    if (!GetParam().body.empty())
        request.headers.emplace_back("Content-Type", "application/json");
    request.body = GetParam().body;

    const auto [body, response] = client_.data(request);

    // An ASSERT, because front() below needs at least one recorded request.
    ASSERT_EQ(server_.requests().size(), 1u);
    const RecordedRequest arrived = server_.requests().front();
    EXPECT_EQ(arrived.method, GetParam().method);
    EXPECT_EQ(arrived.path, "/v1/apps/a%2Fb/items");
    EXPECT_EQ(arrived.query, "filter%5Bplatform%5D=IOS&limit=200");
    EXPECT_EQ(arrived.body, GetParam().body);
    EXPECT_EQ(headerValue(arrived.headers, "authorization"), "Bearer token");
    EXPECT_EQ(headerValue(arrived.headers, "accept"), "application/json");
    // Nothing of libcurl's own: no form content type, no Expect handshake.
    EXPECT_EQ(headerValue(arrived.headers, "content-type"),
              GetParam().body.empty() ? std::nullopt : std::optional<std::string>("application/json"));
    EXPECT_EQ(headerValue(arrived.headers, "expect"), std::nullopt);
    EXPECT_EQ(response.statusCode, 200);
    // A HEAD answer has no body, even though the route is set up with "done"; the client must not
    // wait for one.
    EXPECT_EQ(body, GetParam().method == "HEAD" ? "" : "done");
}

// The PUT body gives its length of 9 explicitly, because a string made from the literal alone
// would end at the zero byte after "bin". The test name joins the method with Empty or WithBody,
// which is unique here because no method has two cases of the same sort.
INSTANTIATE_TEST_SUITE_P(Methods, MethodTest,
                         ::testing::Values(MethodCase{"GET", ""}, MethodCase{"HEAD", ""},
                                           MethodCase{"POST", "{\"data\":{}}"}, MethodCase{"POST", ""},
                                           MethodCase{"PUT", std::string("bin\0ary\xff\x01", 9)},
                                           MethodCase{"PATCH", "{\"data\":{\"id\":\"1\"}}"},
                                           MethodCase{"DELETE", ""}, MethodCase{"DELETE", "{\"data\":[]}"}),
                         [](const auto& info) {
                             return info.param.method + (info.param.body.empty() ? "Empty" : "WithBody");
                         });

TEST_F(CurlHTTPClientTest, LargeBodiesTravelWhole) {
    // Three MiB and seven bytes, so the body doesn't end on a round block size.
    std::string big(3 * 1024 * 1024 + 7, '\0');
    // The values repeat every 251 bytes. As 251 is odd, blocks of a power of two start at
    // different points of the pattern, and a lost or swapped block would change the content.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31 % 251);
    server_.on("PUT", "/upload", [&](const RecordedRequest& request) {
        return ScriptedAnswer{200, {}, request.body, "application/octet-stream"};
    });
    HTTPRequest request;
    request.method = "PUT";
    request.url = server_.baseURL() + "/upload";
    request.body = big;

    const auto [body, response] = client_.data(request);

    EXPECT_EQ(server_.requests().at(0).body.size(), big.size());
    // Compared inside EXPECT_TRUE so that a failure doesn't print megabytes of data.
    EXPECT_TRUE(body == big);
}

// The cap is inclusive: 300000 bytes pass a cap of 300000 and fail at 299999. The error carries
// the cap, not the size of the answer.
TEST_F(CurlHTTPClientTest, AnAnswerPastTheRequestsCapIsTooLarge) {
    server_.on("GET", "/big", ScriptedAnswer{200, {}, std::string(300000, 'x'), "application/json"});
    HTTPRequest request = get(server_.baseURL() + "/big");
    request.maxResponseBytes = 300000;
    EXPECT_EQ(client_.data(request).first.size(), 300000u);
    request.maxResponseBytes = 299999;
    EXPECT_EQ(errorOf(client_, request), ASCError::answerTooLarge(299999));
}

// timeout limits how long the exchange may stand idle. The server holds its answer back for 30 s,
// far past the 300 ms allowed.
TEST_F(CurlHTTPClientTest, AnIdleExchangePastTheTimeoutIsANetworkFailure) {
    server_.on("GET", "/slow", ScriptedAnswer{200, {}, "late", "text/plain", 30s});
    auto request = get(server_.baseURL() + "/slow");
    request.timeout = 300ms;

    const auto error = errorOf(client_, request);

    EXPECT_EQ(error.kind(), ASCError::Kind::networkFailure);
    EXPECT_EQ(error.text(), "Timeout was reached");
}

// deadline limits the whole exchange, however busy it is. At 20 ms a byte, 100,000 bytes would
// take about 2000 s, so only the deadline can end this within 300 ms.
TEST_F(CurlHTTPClientTest, ATricklingAnswerPastTheDeadlineIsATimeOut) {
    // A byte every 20 ms never leaves the exchange idle for the 60 s timeout.
    server_.on("GET", "/trickle",
               ScriptedAnswer{200, {}, std::string(100'000, 'x'), "text/plain", 0ms, 20ms});
    auto request = get(server_.baseURL() + "/trickle");
    request.deadline = 300ms;

    const auto error = errorOf(client_, request);

    EXPECT_EQ(error.kind(), ASCError::Kind::networkFailure);
    EXPECT_EQ(error.text(), "Timeout was reached");
}

TEST_F(CurlHTTPClientTest, StoppingDuringASlowAnswerGivesCancelled) {
    // The answer would take 30 s; the test only finishes early when the stop ends the transfer.
    server_.on("GET", "/slow", ScriptedAnswer{200, {}, "late", "text/plain", 30s});
    std::stop_source stop;
    // Waits until the server has recorded the request, so the stop meets a transfer under way and
    // not one still to be sent. It is declared after stop, so it is joined before stop is
    // destroyed.
    std::jthread canceller([&] {
        while (server_.requests().empty())
            std::this_thread::sleep_for(5ms);
        stop.request_stop();
    });

    const auto error = errorOf(client_, get(server_.baseURL() + "/slow"), stop.get_token());

    EXPECT_EQ(error.kind(), ASCError::Kind::cancelled);
    EXPECT_EQ(error.description(), "Cancelled.");
}

// The stop is checked before anything goes out: the caller gets the same kind of error as for a
// stop during a transfer, and the server sees no request.
TEST_F(CurlHTTPClientTest, AnAlreadyStoppedRequestIsNeverSent) {
    std::stop_source stop;
    stop.request_stop();

    EXPECT_EQ(errorOf(client_, get(server_.baseURL() + "/x"), stop.get_token()).kind(),
              ASCError::Kind::cancelled);
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(CurlHTTPClientTest, AnUnreachablePortIsANetworkFailure) {
    std::string url;
    {
        // Starts a server only to learn a port that was free. The end of the block shuts it down,
        // so nothing is expected to listen there when the request is made.
        LoopbackServer gone;
        url = gone.baseURL() + "/";
    }
    EXPECT_EQ(errorOf(client_, get(url)).kind(), ASCError::Kind::networkFailure);
}

TEST_F(CurlHTTPClientTest, AnUntrustedCertificateIsANetworkFailure) {
    LoopbackServer tls(LoopbackServer::Transport::httpsSelfSigned);
    tls.on("GET", "/x", ScriptedAnswer{200, {}, "should not arrive", "text/plain"});
    // Shows that the address itself is permitted, so the failure below comes from the certificate
    // and not from the address rule.
    ASSERT_TRUE(isPermittedURL(tls.baseURL() + "/x"));

    const auto error = errorOf(client_, get(tls.baseURL() + "/x"));

    EXPECT_EQ(error.kind(), ASCError::Kind::networkFailure);
    // The TLS handshake fails before the HTTP request is sent, so no header reaches the server.
    EXPECT_TRUE(tls.requests().empty());
}

// Line breaks in a header value or in the method would let one field write further lines into the
// request, and a space is not allowed in a header name. The client refuses all three before it
// connects.
TEST_F(CurlHTTPClientTest, MalformedHeaderFieldsAreRefusedBeforeSending) {
    auto request = get(server_.baseURL() + "/x");
    request.headers = {{"X-Injected", "a\r\nAuthorization: Bearer stolen"}};
    EXPECT_EQ(errorOf(client_, request).kind(), ASCError::Kind::networkFailure);
    request.headers = {{"Bad Name", "v"}};
    EXPECT_EQ(errorOf(client_, request).kind(), ASCError::Kind::networkFailure);
    // Removes the bad header, so the method is the only reason left for the third refusal.
    request.headers.clear();
    request.method = "GET /other HTTP/1.1\r\n";
    EXPECT_EQ(errorOf(client_, request).kind(), ASCError::Kind::networkFailure);
    EXPECT_TRUE(server_.requests().empty());
}

// Eight threads send ten requests each through one client. The server returns the number from the
// path, and t * 100 + i differs for each request, so an answer handed to the wrong thread would
// lower the count below 80.
TEST_F(CurlHTTPClientTest, ManyThreadsShareTheClient) {
    server_.on("GET", "/n/*", [](const RecordedRequest& request) {
        return ScriptedAnswer{200, {}, request.path.substr(3), "text/plain"};
    });
    std::vector<std::jthread> threads;
    std::atomic<int> correct{0};
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                const std::string id = std::to_string(t * 100 + i);
                const auto [body, response] = client_.data(get(server_.baseURL() + "/n/" + id));
                if (response.statusCode == 200 && body == id)
                    ++correct;
            }
        });
    }
    // Destroying a jthread joins it, so the count is final when it is read below.
    threads.clear();
    EXPECT_EQ(correct.load(), 80);
}

// ---- Addresses -----------------------------------------------------------------------------------

struct AddressCase {
    std::string url;
    bool permitted;
    friend void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.url; }
};

// Needs no server, since the rule is a function of the address text and the environment switch.
class AddressTest : public ::testing::TestWithParam<AddressCase> {
protected:
    ScopedEnv allowLoopback_{"VANTREL_ALLOW_LOOPBACK_HTTP", "1"};
};

TEST_P(AddressTest, OnlyHTTPSOrLoopbackHTTPIsPermitted) {
    EXPECT_EQ(isPermittedURL(GetParam().url), GetParam().permitted) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressTest,
    ::testing::Values(AddressCase{"https://api.appstoreconnect.example/v1/apps", true},
                      AddressCase{"HTTPS://Example.com", true}, AddressCase{"http://127.0.0.1:8080/x", true},
                      AddressCase{"http://127.200.3.4/", true}, AddressCase{"http://[::1]:9000/", true},
                      AddressCase{"http://localhost/", true}, AddressCase{"http://LocalHost:1/", true},
                      AddressCase{"http://example.com/", false}, AddressCase{"http://10.0.0.1/", false},
                      AddressCase{"http://128.0.0.1/", false}, AddressCase{"http://[::2]/", false},
                      AddressCase{"http://127.0.0.1.example.com/", false},
                      AddressCase{"http://localhost.example.com/", false},
                      AddressCase{"http://127.0.0.1@example.com/", false},  // user info, not the host
                      AddressCase{"file:///etc/passwd", false}, AddressCase{"ftp://127.0.0.1/", false},
                      AddressCase{"not a url", false}, AddressCase{"", false}));

struct RefusalCase {
    std::string url;
    ASCError::Kind kind;
    friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.url; }
};

class RefusalTest : public CurlHTTPClientTest, public ::testing::WithParamInterface<RefusalCase> {};

// The loopback switch is on in this fixture, so the ftp address is refused for its scheme and not
// for its host.
TEST_P(RefusalTest, RefusedAddressesFailWithoutAnExchange) {
    EXPECT_EQ(errorOf(client_, get(GetParam().url)).kind(), GetParam().kind) << GetParam().url;
}

// A scheme that is not HTTP can give no HTTP response; an HTTP address outside the rules can't be reached.
INSTANTIATE_TEST_SUITE_P(Refusals, RefusalTest,
                         ::testing::Values(RefusalCase{"file:///etc/passwd", ASCError::Kind::invalidResponse},
                                           RefusalCase{"ftp://127.0.0.1/", ASCError::Kind::invalidResponse},
                                           RefusalCase{"http://example.com/", ASCError::Kind::networkFailure},
                                           RefusalCase{"http://192.0.2.1/", ASCError::Kind::networkFailure},
                                           RefusalCase{"::not a url::", ASCError::Kind::networkFailure}));

// Only "1" turns the switch on; unset, empty, "0" and "true" leave it off. The switch is read anew
// for each request, as the same client is refused inside the loop and succeeds after it.
TEST_F(CurlHTTPClientTest, LoopbackHTTPNeedsTheEnvironmentSwitch) {
    server_.on("GET", "/x", ScriptedAnswer{200, {}, "ok", "text/plain"});
    const auto url = server_.baseURL() + "/x";
    // The cast gives the null pointer the same type as the literals, which the braced list needs
    // for its element type to be deduced.
    for (const char* value : {static_cast<const char*>(nullptr), "0", "true", ""}) {
        ScopedEnv env("VANTREL_ALLOW_LOOPBACK_HTTP", value);
        EXPECT_FALSE(isPermittedURL(url));
        EXPECT_EQ(errorOf(client_, get(url)).kind(), ASCError::Kind::networkFailure);
    }
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_EQ(client_.data(get(url)).second.statusCode, 200);  // the switch is back on
}

// ---- Redirects -------------------------------------------------------------------------------------

class RedirectTest : public CurlHTTPClientTest {
protected:
    // "localhost" names the same machine under another host name, so it counts as another host.
    std::string otherHostURL(const std::string& path) const {
        return "http://localhost:" + std::to_string(other_.port()) + path;
    }
    // X-Trace stands for an ordinary header that should survive a change of host, beside the
    // Authorization that must not.
    HTTPRequest authorised(std::string url) const {
        auto request = get(std::move(url));
        request.headers = {{"Authorization", "Bearer secret"}, {"X-Trace", "t1"}};
        return request;
    }

    LoopbackServer other_;
};

// The first server redirects to the second. Only Authorization is taken out on the way; X-Trace
// still arrives. The response describes the last exchange, with its address and without the X-Hop
// header of the redirect.
TEST_F(RedirectTest, AuthorizationNeverTravelsToAnotherHost) {
    server_.on("GET", "/start",
               ScriptedAnswer{302, {{"Location", otherHostURL("/landing")}, {"X-Hop", "1"}}, "", ""});
    other_.on("GET", "/landing", ScriptedAnswer{200, {}, "landed", "text/plain"});

    const auto [body, response] = client_.data(authorised(server_.baseURL() + "/start"));

    EXPECT_EQ(body, "landed");
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.url, otherHostURL("/landing"));
    EXPECT_EQ(response.header("X-Hop"), std::nullopt);  // headers are the final response's alone
    ASSERT_EQ(other_.requests().size(), 1u);
    EXPECT_EQ(headerValue(other_.requests()[0].headers, "Authorization"), std::nullopt);
    EXPECT_EQ(headerValue(other_.requests()[0].headers, "X-Trace"), "t1");
}

// The path goes from the first host to the other and back. Once dropped, the token is not added
// again, even though /end is on the host that first received it, because another host chose that
// address.
TEST_F(RedirectTest, AuthorizationStaysDroppedWhenARedirectComesBack) {
    server_.on("GET", "/start", ScriptedAnswer{307, {{"Location", otherHostURL("/bounce")}}, "", ""});
    other_.on("GET", "/bounce", ScriptedAnswer{307, {{"Location", server_.baseURL() + "/end"}}, "", ""});
    server_.on("GET", "/end", ScriptedAnswer{200, {}, "end", "text/plain"});

    EXPECT_EQ(client_.data(authorised(server_.baseURL() + "/start")).first, "end");

    const auto arrived = server_.requests();
    ASSERT_EQ(arrived.size(), 2u);
    EXPECT_EQ(headerValue(arrived[0].headers, "Authorization"), "Bearer secret");
    EXPECT_EQ(headerValue(arrived[1].headers, "Authorization"), std::nullopt);
}

// A 308 keeps the method and body. Its Location has no host and is resolved against the current
// address, so the target is the same server and Authorization goes along.
TEST_F(RedirectTest, ASameHostRedirectKeepsTheRequest) {
    server_.on("PUT", "/old", ScriptedAnswer{308, {{"Location", "/new?x=1"}}, "", ""});
    server_.on("PUT", "/new", ScriptedAnswer{201, {}, "", ""});
    auto request = authorised(server_.baseURL() + "/old");
    request.method = "PUT";
    request.body = "payload";

    EXPECT_EQ(client_.data(request).second.statusCode, 201);

    const auto arrived = server_.requests();
    ASSERT_EQ(arrived.size(), 2u);
    EXPECT_EQ(arrived[1].method, "PUT");
    EXPECT_EQ(arrived[1].query, "x=1");
    EXPECT_EQ(arrived[1].body, "payload");
    EXPECT_EQ(headerValue(arrived[1].headers, "Authorization"), "Bearer secret");
}

// A 303 asks for the result by GET, so the body is dropped together with the Content-Type that
// described it.
TEST_F(RedirectTest, SeeOtherTurnsAPostIntoAGet) {
    server_.on("POST", "/form", ScriptedAnswer{303, {{"Location", "/result"}}, "", ""});
    server_.on("GET", "/result", ScriptedAnswer{200, {}, "result", "text/plain"});
    auto request = get(server_.baseURL() + "/form");
    request.method = "POST";
    request.body = "{}";
    request.headers = {{"Content-Type", "application/json"}};

    EXPECT_EQ(client_.data(request).first, "result");

    const auto arrived = server_.requests();
    ASSERT_EQ(arrived.size(), 2u);
    EXPECT_EQ(arrived[1].method, "GET");
    EXPECT_EQ(arrived[1].body, "");
    EXPECT_EQ(headerValue(arrived[1].headers, "Content-Type"), std::nullopt);
}

// The address rule is applied again to the target of a redirect. The two recorded requests are the
// two starting points.
TEST_F(RedirectTest, RedirectsToRefusedAddressesFail) {
    server_.on("GET", "/file", ScriptedAnswer{302, {{"Location", "file:///etc/passwd"}}, "", ""});
    server_.on("GET", "/plain", ScriptedAnswer{302, {{"Location", "http://example.com/"}}, "", ""});

    // The answer was HTTP; where it pointed is named, and nothing there was read.
    EXPECT_EQ(errorOf(client_, get(server_.baseURL() + "/file")),
              ASCError::networkFailure(
                  "the answer redirected to a file: address, where App Store Connect never points; nothing "
                  "was followed"));
    EXPECT_EQ(errorOf(client_, get(server_.baseURL() + "/plain")).kind(), ASCError::Kind::networkFailure);
    EXPECT_EQ(server_.requests().size(), 2u);
}

// The first request and ten redirects make eleven; the eleventh answer redirects again and that
// ends the call.
TEST_F(RedirectTest, AnEndlessRedirectStopsAfterTenHops) {
    server_.on("GET", "/loop", ScriptedAnswer{302, {{"Location", "/loop"}}, "", ""});

    EXPECT_EQ(errorOf(client_, get(server_.baseURL() + "/loop")).kind(), ASCError::Kind::networkFailure);
    EXPECT_EQ(server_.requests().size(), 11u);
}

// Without a Location there is nowhere to go, so the 301 is returned with its own body and not
// treated as a failure.
TEST_F(RedirectTest, ARedirectWithoutLocationIsTheAnswer) {
    server_.on("GET", "/moved", ScriptedAnswer{301, {}, "gone", "text/plain"});
    const auto [body, response] = client_.data(get(server_.baseURL() + "/moved"));
    EXPECT_EQ(response.statusCode, 301);
    EXPECT_EQ(body, "gone");
}

// ---- The stand-in server itself ----------------------------------------------------------------------

TEST_F(CurlHTTPClientTest, LoopbackServerServesQueuedAnswersFirstAndLaterRoutesWin) {
    // The two queued answers come out first, in the order they were queued, although a route was
    // added between them. After that the latest matching route wins: "newest" for /r, while /other
    // fits only the catch-all.
    server_.enqueue("GET", "/r", ScriptedAnswer{503, {}, "first", "text/plain"});
    server_.on("GET", "/r", ScriptedAnswer{200, {}, "handler", "text/plain"});
    server_.enqueue("GET", "/r", ScriptedAnswer{429, {}, "second", "text/plain"});
    server_.on("GET", "/*", ScriptedAnswer{200, {}, "catch-all", "text/plain"});
    server_.on("GET", "/r", ScriptedAnswer{200, {}, "newest", "text/plain"});

    std::vector<std::string> bodies;
    for (int i = 0; i < 4; ++i)
        bodies.push_back(client_.data(get(server_.baseURL() + "/r")).first);
    const auto other = client_.data(get(server_.baseURL() + "/other"));

    EXPECT_EQ(bodies, (std::vector<std::string>{"first", "second", "newest", "newest"}));
    EXPECT_EQ(other.first, "catch-all");
    // Empties the record, so the count at the end covers the POST alone and shows that a request
    // without a route is recorded too.
    server_.clearRequests();
    EXPECT_TRUE(server_.requests().empty());
    HTTPRequest post = get(server_.baseURL() + "/r");
    post.method = "POST";
    EXPECT_EQ(client_.data(post).second.statusCode, 404);  // no route for the method
    EXPECT_EQ(server_.requests().size(), 1u);
}

}  // namespace
}  // namespace vantrel
