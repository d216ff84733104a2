// Vantrel/Platform/AppIconCache.hpp
//
// The images of app icon views, fetched through Core's HTTP client and kept in memory by address for
// the life of the process (in place of a platform URL cache): the real AppIconSource. One download per
// address at a time; every view that asks meanwhile is answered when it ends. An address that is
// empty, is no absolute http(s) URL, answers with a non-2xx status, fails in transport or outlasts the
// deadline gives no image; a failed address is not tried again. The views' images are decoded from
// the downloaded bytes by the cache's AppIconImages; a view that shows a remote picture at its full
// size (the screenshot lightbox) asks for the bytes themselves.
//
// The downloads run in a lane of their own, never on the worker pool the user's searches and loads
// use: at most `downloadsAtOnce` at a time, the rest queued oldest first, each ended after
// `downloadDeadline`. A download whose every receiver is gone is dropped from the queue, or stopped
// when running; a later request for the address starts it afresh.
//
// Thread-safety: GUI thread only; the downloads run on the lane.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include "Core/Client/HTTPClient.hpp"
#include "Vantrel/Design/AppIconSource.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"

namespace vantrel::app {

class AppIconImages;

class AppIconCache : public QObject, public AppIconSource {
    Q_OBJECT
public:
    using DataDelivery = std::function<void(const std::optional<QByteArray>& imageData)>;

    static constexpr int downloadsAtOnce = 4;
    static constexpr std::chrono::seconds downloadDeadline{15};

    // Downloads on a lane the cache owns: a pool of threads for the downloads, and two more for the
    // work its views do with the bytes (decoding), which so never waits behind a slow host.
    explicit AppIconCache(std::shared_ptr<const HTTPClient> http, QObject* parent = nullptr);
    // Downloads on `lane` (tests hand in one they run by hand).
    AppIconCache(std::shared_ptr<const HTTPClient> http, TaskPool& lane, QObject* parent = nullptr);
    ~AppIconCache() override;
    // The process's cache over libcurl.
    static AppIconCache& shared();

    static bool isLoadableAddress(const QString& urlString);
    // The lane the downloads run on, for work on their bytes that must stay off the GUI thread.
    TaskPool& lane() const { return lane_; }
    // The cached result for the address: an image's bytes, none for a failed one, or absent when
    // nothing is known yet.
    std::optional<std::optional<QByteArray>> cached(const QString& urlString) const;
    // Delivers the address's bytes (or none) to `receiver` once known, on the GUI thread; at once when
    // cached. Nothing is delivered once the receiver is gone.
    void requestData(const QString& urlString, QObject* receiver, DataDelivery delivery);
    // The address's image for a view, decoded from its bytes by the cache's images.
    void request(const QString& urlString, QSize pixels, QObject* receiver, Delivery delivery) override;

private:
    struct Waiter {
        QPointer<QObject> receiver;
        DataDelivery delivery;
    };
    struct Pending {
        std::uint64_t id = 0;
        std::vector<Waiter> waiters;
        std::stop_source stop;
        bool started = false;
    };
    struct Outcome {
        std::optional<QByteArray> data;
        bool stopped = false;
    };
    void watch(QObject* receiver);
    void forget(const QObject* receiver);
    void startQueued();
    void download(const QString& urlString, const Pending& pending);
    void finished(const QString& urlString, std::uint64_t id, const Outcome& outcome);

    std::shared_ptr<const HTTPClient> http_;
    std::unique_ptr<WorkerPool> ownLane_;
    TaskPool& lane_;
    std::map<QString, std::optional<QByteArray>> done_;
    std::map<QString, Pending> pending_;
    std::deque<QString> queue_;
    std::set<const QObject*> watched_;
    std::uint64_t nextID_ = 0;
    int running_ = 0;
    AppIconImages* images_;  // a child: deleted after the members, so after an own lane has ended
};

}  // namespace vantrel::app
