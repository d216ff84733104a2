/*
 * Runs a scripted HTTP or TLS server on a thread of its own and answers requests from a list of
 * routes. httplib hands a request to Impl::handle, which turns it into a RecordedRequest, gets the
 * reply from Impl::answer, waits out its delay and fills in the response. One mutex covers the
 * routes, the log and the stop flag, which the test's thread and the server's threads share. The
 * destructor raises that flag before it stops the server, so a reply still waiting does not hold
 * up the join.
 */
#include "tests/support/LoopbackServer.hpp"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <condition_variable>
#include <deque>
#include <optional>
#include <stdexcept>
#include <thread>

namespace vantrel::testing {

namespace {

struct Route {
    std::string method;
    std::string pattern;
    LoopbackHandler handler;  // may be empty for a route that only has queued answers
    std::deque<ScriptedAnswer> queued;
};

bool matches(const Route& route, const RecordedRequest& request) {
    if (route.method != "*" && route.method != request.method)
        return false;
    if (!route.pattern.empty() && route.pattern.back() == '*') {
        return std::string_view(request.path)
            .starts_with(std::string_view(route.pattern).substr(0, route.pattern.size() - 1));
    }
    return route.pattern == request.path;
}

// Fields cpp-httplib adds to every request for its own handlers; not part of what arrived.
bool isPseudoHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// A fresh P-256 key and a self-signed certificate for 127.0.0.1, valid for a day.
std::unique_ptr<httplib::Server> makeSelfSignedServer() {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), &X509_free);
    if (!key || !certificate)
        throw std::runtime_error("LoopbackServer: cannot make a TLS key");
    // X.509 counts versions from zero, so 2 means v3.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    // Starts a minute back, so the certificate is already valid in the second it is made.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 60 * 60);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer equal to subject makes it self-signed. Signing comes last because the signature
    // covers all the fields set above.
    X509_set_issuer_name(certificate.get(), name);
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0) {
        throw std::runtime_error("LoopbackServer: cannot sign the TLS certificate");
    }
    // The server's TLS context keeps its own references to both.
    auto server = std::make_unique<httplib::SSLServer>(certificate.get(), key.get());
    if (!server->is_valid())
        throw std::runtime_error("LoopbackServer: cannot start TLS");
    return server;
}

}  // namespace

struct LoopbackServer::Impl {
    std::unique_ptr<httplib::Server> serverPointer;
    // Bound to *serverPointer, so it must stay declared after it: members are initialised in
    // declaration order.
    httplib::Server& server;
    std::string scheme;

    explicit Impl(Transport transport)
        : serverPointer(transport == Transport::httpsSelfSigned ? makeSelfSignedServer()
                                                                : std::make_unique<httplib::Server>()),
          server(*serverPointer),
          scheme(transport == Transport::httpsSelfSigned ? "https" : "http") {}

    std::thread thread;
    // Written before the listening thread starts and not changed afterwards, so it is read without
    // the lock.
    int port = 0;

    // Guards stopped, routes and log.
    mutable std::mutex lock;
    std::condition_variable stopping;
    bool stopped = false;
    std::vector<Route> routes;
    std::vector<RecordedRequest> log;

    ScriptedAnswer answer(const RecordedRequest& request) {
        LoopbackHandler handler;
        {
            std::lock_guard guard(lock);
            // Logged before any route is tried, so requests that end in 404 or are still being
            // delayed show up too.
            log.push_back(request);
            // Newest first. A matching route with neither a queued answer nor a handler is passed
            // over, and an older match may still reply.
            for (auto route = routes.rbegin(); route != routes.rend(); ++route) {
                if (!matches(*route, request))
                    continue;
                if (!route->queued.empty()) {
                    auto next = std::move(route->queued.front());
                    route->queued.pop_front();
                    return next;
                }
                if (route->handler) {
                    // Copied so that it can run after the lock is released: a handler may then
                    // call on(), enqueue() or requests(), which take the same mutex, and a slow
                    // one does not block other requests.
                    handler = route->handler;
                    break;
                }
            }
        }
        if (!handler)
            return ScriptedAnswer{404, {}, "", ""};
        return handler(request);
    }

    // Waits out a scripted delay, or less when the server is shutting down.
    void delay(std::chrono::milliseconds duration) {
        if (duration.count() <= 0)
            return;
        std::unique_lock guard(lock);
        // The wait releases the lock, so other requests proceed meanwhile. The predicate keeps a
        // spurious wakeup from cutting the delay short and returns at once if the stop came first.
        stopping.wait_for(guard, duration, [&] { return stopped; });
    }

    bool isStopped() {
        std::lock_guard guard(lock);
        return stopped;
    }

    void handle(const httplib::Request& in, httplib::Response& out) {
        RecordedRequest request;
        request.method = in.method;
        const auto question = in.target.find('?');
        // "/a?x=1" gives path "/a" and query "x=1". Without a "?", question is npos, so substr
        // takes the whole target and the query stays empty.
        request.path = in.target.substr(0, question);
        if (question != std::string::npos)
            request.query = in.target.substr(question + 1);
        for (const auto& [name, value] : in.headers) {
            if (!isPseudoHeader(name))
                request.headers.emplace_back(name, value);
        }
        request.body = in.body;

        const auto scripted = answer(request);
        delay(scripted.delay);
        out.status = scripted.status;
        for (const auto& [name, value] : scripted.headers)
            out.set_header(name, value);
        if (scripted.trickle.count() > 0) {
            // Called again for each byte, with the pause before it, so 5 bytes at 200 ms take
            // about a second. The body is captured by copy because scripted is gone once handle
            // returns. Returning false on shutdown breaks off the reply.
            out.set_content_provider(scripted.body.size(), scripted.contentType,
                                     [this, body = scripted.body, pause = scripted.trickle](
                                         std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         delay(pause);
                                         return !isStopped() && sink.write(body.data() + offset, 1);
                                     });
        } else if (!scripted.contentType.empty()) {
            out.set_content(scripted.body, scripted.contentType);
        } else {
            out.body = scripted.body;
        }
    }
};

LoopbackServer::LoopbackServer(Transport transport) : impl_(std::make_unique<Impl>(transport)) {
    auto& server = impl_->server;
    auto handler = [impl = impl_.get()](const httplib::Request& in, httplib::Response& out) {
        impl->handle(in, out);
    };
    // A regular route for every method (HEAD is served by the GET routes), so bodies are read first.
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Patch(".*", handler);
    server.Delete(".*", handler);
    server.Options(".*", handler);
    // Each connection serves one request, so shutting down never waits on an idle keep-alive.
    server.set_keep_alive_max_count(1);
    server.set_tcp_nodelay(true);  // headers and body go out as separate writes

    // Binding here rather than on the thread means the port is known when the constructor returns.
    impl_->port = server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0)
        throw std::runtime_error("LoopbackServer: cannot bind 127.0.0.1");
    impl_->thread = std::thread([&server] { server.listen_after_bind(); });
    // stop() is ignored until the server runs, so wait for that before handing the object out.
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    {
        // Set under the lock, so a delay that has just checked the flag but is not yet asleep
        // cannot miss the notification. The join must finish before impl_ is destroyed, since the
        // handlers use it through a raw pointer.
        std::lock_guard guard(impl_->lock);
        impl_->stopped = true;
    }
    impl_->stopping.notify_all();
    impl_->server.stop();
    if (impl_->thread.joinable())
        impl_->thread.join();
}

int LoopbackServer::port() const {
    return impl_->port;
}

std::string LoopbackServer::baseURL() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}

void LoopbackServer::on(std::string method, std::string pathPattern, LoopbackHandler handler) {
    std::lock_guard guard(impl_->lock);
    auto& routes = impl_->routes;
    Route route{std::move(method), std::move(pathPattern), std::move(handler), {}};
    // Answers queued before the handler was set stay first in line.
    for (auto earlier = routes.rbegin(); earlier != routes.rend(); ++earlier) {
        // Compares the pattern text, not what it matches. The newest equal route is enough:
        // enqueue() adds only to that one, and each on() empties it into its successor.
        if (earlier->method == route.method && earlier->pattern == route.pattern) {
            route.queued = std::move(earlier->queued);
            earlier->queued.clear();
            break;
        }
    }
    routes.push_back(std::move(route));
}

void LoopbackServer::on(std::string method, std::string pathPattern, ScriptedAnswer answer) {
    // Replies the same way to every match, unlike enqueue(), whose answers are used up.
    on(std::move(method), std::move(pathPattern),
       [answer = std::move(answer)](const RecordedRequest&) { return answer; });
}

void LoopbackServer::enqueue(std::string method, std::string pathPattern, ScriptedAnswer answer) {
    std::lock_guard guard(impl_->lock);
    auto& routes = impl_->routes;
    for (auto route = routes.rbegin(); route != routes.rend(); ++route) {
        // An existing route keeps its place, so a newer, wider route with a handler still goes
        // before the answer queued here.
        if (route->method == method && route->pattern == pathPattern) {
            route->queued.push_back(std::move(answer));
            return;
        }
    }
    // With no handler, this route stops replying once its queue is empty, and older matches or the
    // 404 take over.
    routes.push_back(Route{std::move(method), std::move(pathPattern), {}, {}});
    routes.back().queued.push_back(std::move(answer));
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
    // Returns a copy, so the caller can read it while requests keep arriving.
    std::lock_guard guard(impl_->lock);
    return impl_->log;
}

void LoopbackServer::clearRequests() {
    std::lock_guard guard(impl_->lock);
    impl_->log.clear();
}

}  // namespace vantrel::testing
