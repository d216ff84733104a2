/*
 * Sends HTTP requests through libcurl and follows redirects itself instead of leaving them to the
 * library. data() checks the request, leases a pooled channel and then loops: each address is
 * parsed and judged, perform() runs that one hop, and a redirect rewrites the hop for the next
 * round. The callbacks reach perform() only through the Exchange of the hop, where they leave
 * headers, body, activity times and the reason they stopped a transfer. Across threads the DNS and
 * TLS session caches are shared under locks, while a channel belongs to one call at a time.
 */
#include "Core/Client/CurlHTTPClient.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/CurlLibrary.hpp"
#include "Core/Foundation/SharedLibrary.hpp"

namespace vantrel {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Counts the redirects followed, so one call sends at most 11 requests.
constexpr int kMaxRedirects = 10;
// Bounds only the channels kept for later. Any number may be in use at once.
constexpr std::size_t kMaxIdleChannels = 16;

// ---- Process-wide libcurl state ------------------------------------------------------------------

const CurlLibrary& curl() {
    return CurlLibrary::get();
}

// DNS answers and TLS sessions shared by every transfer. Connections are not put in the share:
// libcurl does not support one shared connection cache used from several threads at once, so each
// pooled channel keeps its own and the pool hands channels out one at a time.
class SharedCaches {
public:
    SharedCaches() {
        // Global initialisation has to precede the other libcurl calls. It runs once, because
        // curlState() makes a single instance.
        curl().global_init(CURL_GLOBAL_DEFAULT);
        share_ = curl().share_init();
        curl().share_setopt(share_, CURLSHOPT_LOCKFUNC, &SharedCaches::lock);
        curl().share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &SharedCaches::unlock);
        // libcurl hands this address back to the lock callbacks, so the object must stay where it
        // is as long as a transfer may use the share.
        curl().share_setopt(share_, CURLSHOPT_USERDATA, this);
        curl().share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl().share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    CURLSH* share() const { return share_; }

private:
    // Called by libcurl on the thread of the transfer. The kind of access is ignored, so readers
    // exclude each other as well as writers.
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<SharedCaches*>(user)->mutexFor(data).lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user) {
        static_cast<SharedCaches*>(user)->mutexFor(data).unlock();
    }
    std::mutex& mutexFor(curl_lock_data data) {
        const auto index = static_cast<std::size_t>(data);
        // One mutex for each kind of data, so a DNS lookup does not wait for the TLS session
        // cache. An index past the array falls back to the first mutex instead of reading out of
        // bounds.
        return locks_[index < locks_.size() ? index : 0];
    }

    CURLSH* share_ = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
};

// One easy handle inside its own multi handle. The multi handle keeps the connections of finished
// transfers, so a channel taken from the pool reuses them; the multi interface lets a stop request
// wake the transfer at once (curl_multi_wakeup) instead of at the next progress tick.
struct Channel {
    Channel() : easy(curl().easy_init()), multi(curl().multi_init()) {}
    // Either handle is null when its creation failed. take() turns such a channel away, and the
    // destructor then frees the half that was made.
    ~Channel() {
        if (multi)
            curl().multi_cleanup(multi);
        if (easy)
            curl().easy_cleanup(easy);
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    CURL* easy;
    CURLM* multi;
};

class ChannelPool {
public:
    std::unique_ptr<Channel> take() {
        {
            std::lock_guard guard(lock_);
            if (!idle_.empty()) {
                // The channel returned last goes out first, so the one taken is the one whose
                // connections were used most recently.
                auto channel = std::move(idle_.back());
                idle_.pop_back();
                return channel;
            }
        }
        // Made after the lock is released, so creating handles does not hold up other threads. A
        // fresh channel joins the pool only through give().
        auto channel = std::make_unique<Channel>();
        if (!channel->easy || !channel->multi)
            throw ASCError::networkFailure("Out of memory");
        return channel;
    }
    void give(std::unique_ptr<Channel> channel) {
        std::lock_guard guard(lock_);
        // Beyond the limit the channel is not stored; its unique_ptr destroys it, which also
        // closes the connections it kept.
        if (idle_.size() < kMaxIdleChannels)
            idle_.push_back(std::move(channel));
    }

private:
    std::mutex lock_;
    std::vector<std::unique_ptr<Channel>> idle_;
};

// The caches are declared first because their constructor initialises libcurl, which has to happen
// before the pool makes a handle.
struct CurlState {
    SharedCaches caches;
    ChannelPool pool;
};

// Made once and never destroyed: transfers on detached threads may still run while the process exits.
// Without libcurl every request fails as a network failure that names it.
CurlState& curlState() {
    try {
        // Called for its exception alone, so that a failure to load the library becomes an
        // ASCError before the static below is built. Callers rely on this by going through
        // curlState() first.
        curl();
    } catch (const SharedLibraryError& error) {
        throw ASCError::networkFailure(error.what());
    }
    static CurlState* state = new CurlState();
    return *state;
}

// ---- Address rules -------------------------------------------------------------------------------

enum class Verdict { permitted, notHTTP, insecure, malformed };

// Normalised so that two addresses can be compared field by field to tell whether a redirect stays
// on the same origin.
struct ParsedURL {
    std::string scheme;  // lower case
    std::string host;    // lower case, without IPv6 brackets
    std::string port;    // explicit or the scheme's default
};

// Owns one libcurl URL handle. The handle may be null after a failed allocation, which parseURL()
// checks before using it.
struct CurlURL {
    CurlURL() : handle(curl().url()) {}
    ~CurlURL() {
        if (handle)
            curl().url_cleanup(handle);
    }
    CurlURL(const CurlURL&) = delete;
    CurlURL& operator=(const CurlURL&) = delete;

    std::optional<std::string> part(CURLUPart which, unsigned flags = 0) const {
        char* text = nullptr;
        if (curl().url_get(handle, which, &text, flags) != CURLUE_OK || !text)
            return std::nullopt;
        std::string out(text);
        // The text was allocated by libcurl and has to go back through its own free; only the copy
        // leaves this method.
        curl().free(text);
        return out;
    }

    CURLU* handle;
};

std::string asciiLower(std::string text) {
    for (auto& c : text) {
        // Changes A to Z only, whatever the locale, and leaves other bytes alone, which is what
        // schemes, host names and header names need.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Besides returning the parts, this leaves the address in the handle. perform() gives that same
// handle to the transfer, so the address fetched is the one that was judged, not a second parse of
// the text.
std::optional<ParsedURL> parseURL(const CurlURL& url, std::string_view text) {
    if (!url.handle)
        return std::nullopt;
    // A string_view need not end in a NUL, but the C function needs one.
    const std::string owned(text);
    // The flag lets schemes libcurl doesn't support parse too, so that judge() can answer notHTTP
    // for them instead of malformed.
    if (curl().url_set(url.handle, CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }
    ParsedURL parsed;
    parsed.scheme = asciiLower(url.part(CURLUPART_SCHEME).value_or(""));
    parsed.host = asciiLower(url.part(CURLUPART_HOST).value_or(""));
    // "[::1]" becomes "::1", the form inet_pton reads in isLoopbackHost().
    if (parsed.host.size() >= 2 && parsed.host.front() == '[' && parsed.host.back() == ']') {
        parsed.host = parsed.host.substr(1, parsed.host.size() - 2);
    }
    parsed.port = url.part(CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("");
    return parsed;
}

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost")
        return true;  // libcurl answers "localhost" itself, never through DNS
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

bool loopbackHTTPAllowed() {
    const char* value = std::getenv("VANTREL_ALLOW_LOOPBACK_HTTP");
    // Only the exact value "1" switches this on; "true" or "yes" does not.
    return value && std::string_view(value) == "1";
}

Verdict judge(const std::optional<ParsedURL>& parsed) {
    if (!parsed)
        return Verdict::malformed;
    // https is permitted for any host that isn't empty. Plain http needs both the environment
    // switch and a loopback host, and a scheme other than these two is notHTTP.
    if (parsed->scheme == "https")
        return parsed->host.empty() ? Verdict::malformed : Verdict::permitted;
    if (parsed->scheme == "http") {
        return loopbackHTTPAllowed() && isLoopbackHost(parsed->host) ? Verdict::permitted : Verdict::insecure;
    }
    return Verdict::notHTTP;
}

// A refused address: a scheme that is not HTTP gives no HTTP response at all (invalidResponse);
// an HTTP address refused by the rules, or one that can't be parsed, is a failure to reach it.
[[noreturn]] void refuse(Verdict verdict) {
    switch (verdict) {
        case Verdict::notHTTP:
            throw ASCError::invalidResponse();
        case Verdict::insecure:
            throw ASCError::networkFailure("Insecure http address refused; only https is allowed");
        default:
            throw ASCError::networkFailure(curl().easy_strerror(CURLE_URL_MALFORMAT));
    }
}

// A redirect to a file: (or any other non-HTTP) address did get an HTTP answer, one that points
// where App Store Connect never does.
[[noreturn]] void refuseRedirect(const ParsedURL& target) {
    throw ASCError::networkFailure("the answer redirected to a " + target.scheme +
                                   ": address, where App Store Connect never points; nothing was followed");
}

// ---- Request checks --------------------------------------------------------------------------------

bool isToken(std::string_view text) {
    if (text.empty())
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Leaves out control characters, the space, DEL and the bytes from 0x80 up; the separators
        // follow below. A header name that passes can therefore hold neither a colon nor a line
        // break.
        if (u <= 0x20 || u >= 0x7F)
            return false;
        return std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
    });
}

bool isFieldValue(std::string_view text) {
    // The length of 3 is given because the set contains a NUL; without it the view would end after
    // "\r\n". A line break let through here would end the field early and start another one.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool sameName(std::string_view a, std::string_view b) {
    return asciiLower(std::string(a)) == asciiLower(std::string(b));
}

void removeHeader(HTTPHeaders& headers, std::string_view name) {
    // Takes out all fields of that name, in any letter case, not just the first.
    std::erase_if(headers, [&](const auto& header) { return sameName(header.first, name); });
}

// ---- One exchange ------------------------------------------------------------------------------------

struct Hop {
    // The request as the next hop sends it. It starts as a copy of the caller's, and redirects
    // change only this copy.
    std::string method;
    std::string url;
    HTTPHeaders headers;
    std::string body;
};

// What one hop shares with its callbacks. They cannot throw through libcurl, so they set
// failedToStore or tooLarge here and perform() turns that into the error.
struct Exchange {
    std::string body;
    HTTPHeaders headers;
    SteadyClock::time_point lastActivity = SteadyClock::now();
    curl_off_t seenDown = 0;
    curl_off_t seenUp = 0;
    std::stop_token stop;
    std::optional<SteadyClock::time_point> deadline;
    std::size_t maxBodyBytes = HTTPRequest::kDefaultMaxResponseBytes;
    bool failedToStore = false;
    bool tooLarge = false;
};

std::string trimmedOWS(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// libcurl hands over every header line of every response of this hop (an interim 100 included);
// each status line starts the list afresh so only the final response's fields remain.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const size_t length = size * count;
    exchange.lastActivity = SteadyClock::now();
    try {
        std::string_view line(data, length);
        // The blank line that closes a header block becomes empty here and then matches none of
        // the branches below.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        if (line.starts_with("HTTP/")) {
            exchange.headers.clear();
        } else if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            if (!exchange.headers.empty()) {  // obsolete line folding
                // A line that begins with a space or tab continues the field before it: "X-Note:
                // a" followed by " b" is kept as "a b".
                auto& value = exchange.headers.back().second;
                value.append(value.empty() ? "" : " ").append(trimmedOWS(line));
            }
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
            exchange.headers.emplace_back(std::string(line.substr(0, colon)),
                                          trimmedOWS(line.substr(colon + 1)));
        }
    } catch (...) {
        // No exception may pass through libcurl's C frames. Returning fewer bytes than were given
        // makes it fail the transfer, and the flag tells perform() why.
        exchange.failedToStore = true;
        return 0;
    }
    return length;
}

// The body's room, made once from the announced length so it is not grown chunk by chunk; never past
// the cap, whatever the peer announces.
void reserveAnnouncedLength(Exchange& exchange) {
    const auto announced = headerValue(exchange.headers, "Content-Length");
    if (!announced)
        return;
    std::size_t length = 0;
    const char* end = announced->data() + announced->size();
    const auto parsed = std::from_chars(announced->data(), end, length);
    // Reserves only when the whole value is a number that fits: "12x" leaves characters over and
    // an overflowing number sets an error code, and both leave the body to grow as it comes. The
    // announced length is a hint; onBody() does the counting.
    if (parsed.ec == std::errc() && parsed.ptr == end)
        exchange.body.reserve(std::min(length, exchange.maxBodyBytes));
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const size_t length = size * count;
    exchange.lastActivity = SteadyClock::now();
    // Written as a subtraction so that nothing can overflow; the body never holds more than the
    // cap, so the difference can't wrap either. With a cap of 100 and 90 bytes held, a chunk of 10
    // is taken and one of 11 ends the transfer.
    if (length > exchange.maxBodyBytes - exchange.body.size()) {
        exchange.tooLarge = true;
        return 0;
    }
    try {
        // By the first chunk the response headers are in, so the announced length can be read.
        if (exchange.body.empty())
            reserveAnnouncedLength(exchange);
        exchange.body.append(data, length);
    } catch (...) {
        exchange.failedToStore = true;
        return 0;
    }
    return length;
}

int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& exchange = *static_cast<Exchange*>(user);
    // A result other than 0 makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which
    // perform() reports as cancelled.
    if (exchange.stop.stop_requested())
        return 1;
    // libcurl also calls this while nothing moves, so only changed counters count as activity.
    // This is what keeps a long upload, which brings no header or body callbacks, from looking
    // idle.
    if (downloaded != exchange.seenDown || uploaded != exchange.seenUp) {
        exchange.seenDown = downloaded;
        exchange.seenUp = uploaded;
        exchange.lastActivity = SteadyClock::now();
    }
    return 0;
}

// libcurl uses the list without copying it, so this object has to outlive the transfer.
struct HeaderList {
    ~HeaderList() {
        if (list)
            curl().slist_free_all(list);
    }
    void add(const std::string& line) {
        // A failed append returns null and leaves the old list as it was. Keeping the result apart
        // until it is checked lets the destructor still free that list.
        auto* grown = curl().slist_append(list, line.c_str());
        if (!grown)
            throw std::bad_alloc();
        list = grown;
    }
    curl_slist* list = nullptr;
};

struct Outcome {
    int status = 0;
    std::string effectiveURL;
    std::optional<std::string> location;
};

template <class T>
void set(CURL* easy, CURLoption option, T value) {
    if (curl().easy_setopt(easy, option, value) != CURLE_OK) {
        throw ASCError::networkFailure(curl().easy_strerror(CURLE_BAD_FUNCTION_ARGUMENT));
    }
}

// Runs one request without following redirects. Throws ASCError for transport failures.
Outcome perform(Channel& channel, const CurlURL& url, const ParsedURL& parsed, const Hop& hop,
                std::chrono::milliseconds timeout, Exchange& exchange) {
    CURL* easy = channel.easy;
    curl().easy_reset(easy);

    // Declared before resetOnExit, as the header list is, so destruction in reverse order resets
    // the handle while the buffer and the list it points to still exist.
    std::array<char, CURL_ERROR_SIZE> errorText{};
    HeaderList headers;
    // The pooled handle must not keep pointers to this call's buffers; connections survive a reset.
    struct ResetOnExit {
        CURL* easy;
        ~ResetOnExit() { curl().easy_reset(easy); }
    } resetOnExit{easy};
    // POST, PUT and PATCH send a body even when it is empty, so the request states a length of 0.
    const bool sendsBody =
        !hop.body.empty() || hop.method == "POST" || hop.method == "PUT" || hop.method == "PATCH";
    for (const auto& [name, value] : hop.headers) {
        // An empty value needs libcurl's "Name;" form; "Name:" would remove the header instead.
        headers.add(value.empty() ? name + ";" : name + ": " + value);
    }
    // libcurl would otherwise add fields of its own to the request.
    if (!headerValue(hop.headers, "Expect"))
        headers.add("Expect:");
    // With a body set, libcurl would add its form content type; a name with nothing after the
    // colon removes the field.
    if (sendsBody && !headerValue(hop.headers, "Content-Type"))
        headers.add("Content-Type:");

    set(easy, CURLOPT_CURLU, url.handle);
    set(easy, CURLOPT_PROTOCOLS_STR, parsed.scheme == "https" ? "https" : "http");
    set(easy, CURLOPT_FOLLOWLOCATION, 0L);
    set(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    set(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    set(easy, CURLOPT_NOSIGNAL, 1L);
    set(easy, CURLOPT_SHARE, curlState().caches.share());
    set(easy, CURLOPT_ERRORBUFFER, errorText.data());
    set(easy, CURLOPT_HTTPHEADER, headers.list);
    if (isLoopbackHost(parsed.host))
        set(easy, CURLOPT_PROXY, "");  // loopback never goes through a proxy
    // Without a timeout libcurl's own limit for connecting stays in force.
    if (timeout.count() > 0)
        set(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));

    // POST needs no option here because setting the body fields below already makes the request a
    // POST. A GET with a body goes through the custom method, as those same fields would otherwise
    // turn it into a POST.
    if (hop.method == "HEAD") {
        set(easy, CURLOPT_NOBODY, 1L);
    } else if (hop.method == "GET" && hop.body.empty()) {
        set(easy, CURLOPT_HTTPGET, 1L);
    } else if (hop.method != "POST") {
        set(easy, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
    }
    // The body is not copied, so hop.body must stay untouched until the transfer ends. The
    // explicit size lets it contain NUL bytes.
    if (sendsBody && hop.method != "HEAD") {
        set(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body.size()));
        set(easy, CURLOPT_POSTFIELDS, hop.body.data());
    }

    set(easy, CURLOPT_HEADERFUNCTION, &onHeader);
    set(easy, CURLOPT_HEADERDATA, &exchange);
    set(easy, CURLOPT_WRITEFUNCTION, &onBody);
    set(easy, CURLOPT_WRITEDATA, &exchange);
    set(easy, CURLOPT_XFERINFOFUNCTION, &onProgress);
    set(easy, CURLOPT_XFERINFODATA, &exchange);
    set(easy, CURLOPT_NOPROGRESS, 0L);

    if (curl().multi_add_handle(channel.multi, easy) != CURLM_OK) {
        throw ASCError::networkFailure(curl().multi_strerror(CURLM_INTERNAL_ERROR));
    }
    enum class Ending { running, done, cancelled, timedOut, multiFailed } ending = Ending::running;
    CURLcode result = CURLE_OK;
    CURLMcode multiResult = CURLM_OK;
    {
        // A stop request wakes the wait below at once.
        std::stop_callback wake(exchange.stop, [multi = channel.multi] { curl().multi_wakeup(multi); });
        // Idle time counts from here, not from when the Exchange was made. The enclosing block
        // also ends the stop callback before the handle is removed: its destructor waits for a
        // call running on another thread, so no late wake-up reaches a channel that has gone back
        // to the pool.
        exchange.lastActivity = SteadyClock::now();
        while (ending == Ending::running) {
            int running = 0;
            multiResult = curl().multi_perform(channel.multi, &running);
            if (multiResult != CURLM_OK) {
                ending = Ending::multiFailed;
                break;
            }
            int queued = 0;
            // Finished transfers are told through this queue, which is read until it is empty; the
            // transfer's own result is in the message, not in what multi_perform returned.
            while (CURLMsg* message = curl().multi_info_read(channel.multi, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                    result = message->data.result;
                    ending = Ending::done;
                }
            }
            if (ending == Ending::done)
                break;
            if (exchange.stop.stop_requested()) {
                ending = Ending::cancelled;
                break;
            }
            // The timeout is the longest the exchange may stay idle, as with the platform's requests.
            auto wait = std::chrono::milliseconds(1000);
            // The wait shrinks to the idle time left: with a timeout of 30 s and 29.6 s idle it is
            // 400 ms instead of the full second, so the limit is noticed on time. A timeout of 0
            // sets no idle limit.
            if (timeout.count() > 0) {
                const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(
                    SteadyClock::now() - exchange.lastActivity);
                if (idle >= timeout) {
                    ending = Ending::timedOut;
                    break;
                }
                wait = std::min(wait, timeout - idle);
            }
            if (exchange.deadline) {
                // Rounded up, so that 0.4 ms left waits 1 ms; rounded down it would be 0 and would
                // end the exchange before its deadline.
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(*exchange.deadline - SteadyClock::now());
                if (left.count() <= 0) {
                    ending = Ending::timedOut;
                    break;
                }
                wait = std::min(wait, left);
            }
            multiResult =
                curl().multi_poll(channel.multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
            if (multiResult != CURLM_OK)
                ending = Ending::multiFailed;
        }
    }
    // Removing an unfinished transfer aborts it and closes its connection.
    curl().multi_remove_handle(channel.multi, easy);

    // The stop request is asked for once more, so it wins even over a transfer that finished in
    // the meantime.
    if (ending == Ending::cancelled || exchange.stop.stop_requested() ||
        result == CURLE_ABORTED_BY_CALLBACK) {
        throw ASCError::cancelled();
    }
    if (ending == Ending::timedOut)
        throw ASCError::networkFailure(curl().easy_strerror(CURLE_OPERATION_TIMEDOUT));
    if (ending == Ending::multiFailed)
        throw ASCError::networkFailure(curl().multi_strerror(multiResult));
    // The two flags are checked before the result, because a callback that returned 0 shows up
    // there only as a write error, which would hide the real cause.
    if (exchange.tooLarge) {
        throw ASCError::answerTooLarge(exchange.maxBodyBytes);
    }
    if (exchange.failedToStore)
        throw ASCError::networkFailure("Out of memory");
    if (result != CURLE_OK) {
        // The error buffer has the more exact text, but libcurl does not fill it for each failure;
        // the general text for the code stands in then.
        throw ASCError::networkFailure(errorText[0] != '\0' ? std::string(errorText.data())
                                                            : std::string(curl().easy_strerror(result)));
    }

    Outcome outcome;
    long status = 0;
    curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    outcome.status = static_cast<int>(status);
    char* effective = nullptr;
    // Both addresses belong to the handle and are copied here, before resetOnExit resets it.
    if (curl().easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) {
        outcome.effectiveURL = effective;
    }
    // With following switched off, libcurl still works out where the answer points and gives it as
    // an absolute address, so a relative Location needs no handling in data().
    char* location = nullptr;
    if (curl().easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) {
        outcome.location = std::string(location);
    }
    return outcome;
}

bool isRedirect(int status) {
    // Other 3xx answers, such as 304, go back to the caller as they are.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Returns the channel on each way out of data(), a thrown error included.
struct ChannelLease {
    ChannelLease() : channel(curlState().pool.take()) {}
    ~ChannelLease() { curlState().pool.give(std::move(channel)); }
    ChannelLease(const ChannelLease&) = delete;
    ChannelLease& operator=(const ChannelLease&) = delete;
    std::unique_ptr<Channel> channel;
};

}  // namespace

bool isPermittedURL(std::string_view url) {
    // Makes sure that the library is loaded, so its absence surfaces as an ASCError here too.
    curlState();
    CurlURL handle;
    return judge(parseURL(handle, url)) == Verdict::permitted;
}

std::shared_ptr<const CurlHTTPClient> CurlHTTPClient::shared() {
    static const auto client = std::make_shared<const CurlHTTPClient>();
    return client;
}

std::pair<std::string, HTTPResponse> CurlHTTPClient::data(const HTTPRequest& request,
                                                          std::stop_token stop) const {
    if (stop.stop_requested())
        throw ASCError::cancelled();
    if (!isToken(request.method))
        throw ASCError::networkFailure("The request has a malformed method");
    for (const auto& [name, value] : request.headers) {
        if (!isToken(name) || !isFieldValue(value)) {
            throw ASCError::networkFailure("The request has a malformed header field");
        }
    }

    // Fixed once before the loop, so it bounds the whole chain of redirects, whereas
    // request.timeout limits the idle time of each hop anew. Zero means no deadline.
    std::optional<SteadyClock::time_point> deadline;
    if (request.deadline.count() > 0)
        deadline = SteadyClock::now() + request.deadline;
    Hop hop{request.method, request.url, request.headers, request.body};
    std::optional<ParsedURL> origin;
    // One channel serves the whole chain, so a redirect to the same host can reuse the open
    // connection.
    ChannelLease lease;
    for (int redirects = 0;; ++redirects) {
        CurlURL url;
        const auto parsed = parseURL(url, hop.url);
        if (const auto verdict = judge(parsed); verdict != Verdict::permitted) {
            // parsed holds a value here, because judge() gives notHTTP only for an address that
            // parsed. The first address is the caller's own and is refused the ordinary way.
            if (redirects > 0 && verdict == Verdict::notHTTP)
                refuseRedirect(*parsed);
            refuse(verdict);
        }
        // Later hops are compared with the first address, not with the one before. The fields are
        // removed from the hop itself, so a chain that returns to the first host goes on without
        // them.
        if (!origin) {
            origin = parsed;
        } else if (parsed->scheme != origin->scheme || parsed->host != origin->host ||
                   parsed->port != origin->port) {
            // Credentials never follow a redirect to another host; once dropped they stay dropped.
            removeHeader(hop.headers, "Authorization");
            removeHeader(hop.headers, "Cookie");
        }

        // Fresh for each hop, so the headers and body of a redirect answer don't reach the final
        // response, and the byte cap counts each answer on its own.
        Exchange exchange;
        exchange.stop = stop;
        exchange.deadline = deadline;
        exchange.maxBodyBytes = request.maxResponseBytes;
        const auto outcome = perform(*lease.channel, url, *parsed, hop, request.timeout, exchange);
        if (outcome.status <= 0)
            throw ASCError::invalidResponse();

        // A redirect status without a usable Location is handed to the caller like any other
        // answer.
        if (!isRedirect(outcome.status) || !outcome.location) {
            HTTPResponse response;
            response.statusCode = outcome.status;
            response.headers = std::move(exchange.headers);
            response.url = outcome.effectiveURL;
            return {std::move(exchange.body), std::move(response)};
        }
        // Checked only after an answer that redirects again, so the response to the tenth redirect
        // is still returned if it is a final one.
        if (redirects == kMaxRedirects) {
            throw ASCError::networkFailure(curl().easy_strerror(CURLE_TOO_MANY_REDIRECTS));
        }
        // 303 turns everything but HEAD into GET; 301 and 302 turn POST into GET, as browsers do.
        const bool toGet = (outcome.status == 303 && hop.method != "HEAD") ||
                           ((outcome.status == 301 || outcome.status == 302) && hop.method == "POST");
        // 307 and 308 are not in this rule and repeat the method and body unchanged, as does a 301
        // or 302 to a PATCH.
        if (toGet) {
            hop.method = "GET";
            // The body has to go with the method, since perform() would otherwise send it along
            // with the GET. The two fields that described it go too.
            hop.body.clear();
            removeHeader(hop.headers, "Content-Type");
            removeHeader(hop.headers, "Content-Length");
        }
        hop.url = *outcome.location;
    }
}

}  // namespace vantrel
