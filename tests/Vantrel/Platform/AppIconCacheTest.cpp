/*
 * Checks how icon downloads are rationed: a bounded number run at once, a living row hears back,
 * and rows that went cost no request. The first test drives a scripted client through a lane whose
 * jobs run on demand, so order and counts are exact. The second sends the real HTTP client to a
 * loopback server that holds icon answers back while a search goes through. In both, a row is a
 * plain QObject given with the request, and deleting it withdraws the request.
 */
#include "Vantrel/Platform/AppIconCache.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Core/Client/CurlHTTPClient.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/support/LoopbackServer.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"

namespace vantrel::app {
namespace {

using testing::processUntil;
using vantrel::testing::LoopbackServer;
using vantrel::testing::ManualTaskPool;
using vantrel::testing::RecordedRequest;
using vantrel::testing::ScriptedAnswer;
using vantrel::testing::ScriptedHTTPClient;

QString iconAddress(const std::string& base, int index) {
    return QString::fromStdString(base + "/icons/" + std::to_string(index) + ".png");
}

// With downloadsAtOnce + 3 rows, the first goes while its job sits on the lane and the last while
// it waits behind the bound, so downloadsAtOnce + 1 requests remain, in the order they were made.
TEST(AppIconCacheTest, DownloadsTakeTurnsAndThoseOfRowsThatWentNeverStart) {
    ManualTaskPool lane;
    auto http = std::make_shared<ScriptedHTTPClient>(
        std::vector<vantrel::testing::ScriptedExchange>{{200, "png", {}, {}}});
    AppIconCache cache(http, lane);
    constexpr int rowCount = AppIconCache::downloadsAtOnce + 3;
    std::vector<std::unique_ptr<QObject>> rows;
    std::vector<int> delivered(rowCount, 0);
    for (int index = 0; index < rowCount; ++index) {
        rows.push_back(std::make_unique<QObject>());
        cache.requestData(iconAddress("https://icons.example", index), rows.back().get(),
                          [&delivered, index](const std::optional<QByteArray>& data) {
                              EXPECT_EQ(data, QByteArray("png"));
                              ++delivered[index];
                          });
    }
    EXPECT_EQ(lane.queued(), std::size_t(AppIconCache::downloadsAtOnce)) << "downloads past the bound";

    rows[0].reset();             // a started download's row goes
    rows[rowCount - 1].reset();  // and a queued one's
    // Jobs run on the lane and callbacks arrive through the event loop, so the two take turns
    // until the waiting rows are served too.
    for (int round = 0; round < 4; ++round) {
        lane.runAll();
        QCoreApplication::processEvents();
    }

    std::vector<std::string> asked;
    for (const auto& request : http->requests()) {
        asked.push_back(request.url);
        EXPECT_GT(request.deadline.count(), 0) << "a download without a deadline";
    }
    std::vector<std::string> expected;
    for (int index = 1; index < rowCount - 1; ++index)
        expected.push_back(iconAddress("https://icons.example", index).toStdString());
    EXPECT_EQ(asked, expected);
    for (int index = 1; index < rowCount - 1; ++index)
        EXPECT_EQ(delivered[index], 1) << index;
}

// An icon host that holds every icon request until the test lets it answer.
class HeldIconHost {
public:
    HeldIconHost() {
        server_.on("GET", "/icons/*", [this](const RecordedRequest&) {
            // The wait gives up the lock while it sleeps, so several requests can be held together
            // and held() can still read the count. held_ is not lowered again: it counts arrivals,
            // not those still waiting.
            std::unique_lock guard(lock_);
            ++held_;
            released_.wait(guard, [this] { return open_; });
            ScriptedAnswer missing;
            missing.status = 404;
            return missing;
        });
        server_.on("GET", "/search", ScriptedAnswer{200, {}, "{}"});
    }
    // A handler still asleep would outlive its gate, so the gate opens before any member is
    // destroyed, even when a failed assertion ends the test early.
    ~HeldIconHost() { open(); }
    void open() {
        {
            std::lock_guard guard(lock_);
            open_ = true;
        }
        released_.notify_all();
    }
    int held() const {
        std::lock_guard guard(lock_);
        return held_;
    }
    int iconRequests() const {
        int count = 0;
        for (const auto& request : server_.requests())
            count += request.path.starts_with("/icons/") ? 1 : 0;
        return count;
    }
    std::string baseURL() const { return server_.baseURL(); }

private:
    mutable std::mutex lock_;
    std::condition_variable released_;
    bool open_ = false;
    int held_ = 0;
    LoopbackServer server_;  // last, so it stops before the gate goes
};

TEST(AppIconCacheTest, SlowIconHostsNeverHoldUpASearch) {
    vantrel::testing::ScopedEnvironment loopback{"VANTREL_ALLOW_LOOPBACK_HTTP", "1"};
    HeldIconHost host;
    auto cache = std::make_unique<AppIconCache>(CurlHTTPClient::shared());
    auto rows = std::make_unique<QObject>();
    int delivered = 0;
    // Each context object is a child of rows, so one reset later deletes all fifty.
    for (int index = 0; index < 50; ++index)
        cache->requestData(iconAddress(host.baseURL(), index), new QObject(rows.get()),
                           [&delivered](const std::optional<QByteArray>&) { ++delivered; });
    ASSERT_TRUE(processUntil([&] { return host.held() == AppIconCache::downloadsAtOnce; }))
        << host.held() << " held";

    // The user's search, on the pool their work shares, while every icon download is held.
    auto status = std::make_shared<std::atomic<int>>(0);
    // The job shares ownership of status and holds its own copy of the address, so neither dangles
    // if the test gives up before the search returns.
    WorkerPool::shared().run([status, url = host.baseURL() + "/search"] {
        HTTPRequest request;
        request.url = url;
        *status = CurlHTTPClient::shared()->data(request).second.statusCode;
    });
    ASSERT_TRUE(processUntil([&] { return status->load() != 0; })) << "the search waited for the icons";
    EXPECT_EQ(*status, 200);
    EXPECT_EQ(host.iconRequests(), AppIconCache::downloadsAtOnce);

    // The rows go while their downloads are still held; opening the host first could let answers
    // through and raise delivered.
    rows.reset();  // the result rows go
    host.open();
    // The next search's row, queued behind whatever is left.
    QObject next;
    bool answered = false;
    // Index 50 lies past the rows' 0 to 49, so it needs a request of its own. The host's 404 is
    // enough, as the callback sets the flag whatever it is given.
    cache->requestData(iconAddress(host.baseURL(), 50), &next,
                       [&answered](const std::optional<QByteArray>&) { answered = true; });
    ASSERT_TRUE(processUntil([&] { return answered; }));
    EXPECT_EQ(host.iconRequests(), AppIconCache::downloadsAtOnce + 1) << "downloads of rows that went";
    EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace vantrel::app
