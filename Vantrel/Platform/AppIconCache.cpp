/*
 * Downloads image bytes once per address and answers the views waiting for them. requestData
 * answers from done_ or adds a waiter to pending_ and the address to queue_; startQueued hands
 * queued addresses to the lane while fewer than downloadsAtOnce run. A finished job is posted back
 * to finished, which records the result, answers the waiters and starts the next. The maps, the
 * queue and the running count are touched only outside the lane job, so they need no lock.
 */
#include "Vantrel/Platform/AppIconCache.hpp"

#include <QUrl>

#include "Core/Client/CurlHTTPClient.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Platform/AppIconImages.hpp"

namespace vantrel::app {

namespace {

constexpr int decodeThreads = 2;

// Every std::exception and every status outside 200 to 299 ends as no data. A stopped transfer
// looks the same here, so the caller asks the stop token to tell it from a real failure.
std::optional<QByteArray> fetch(const HTTPClient& http, const QString& urlString, std::stop_token stop) {
    try {
        HTTPRequest request;
        request.url = urlString.toStdString();
        request.deadline = AppIconCache::downloadDeadline;
        const auto [body, response] = http.data(request, stop);
        if (response.statusCode >= 200 && response.statusCode < 300)
            return QByteArray(body.data(), static_cast<qsizetype>(body.size()));
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace

// lane_ binds to *ownLane_, which works only because ownLane_ is declared, and so initialised,
// before it.
AppIconCache::AppIconCache(std::shared_ptr<const HTTPClient> http, QObject* parent)
    : QObject(parent),
      http_(std::move(http)),
      ownLane_(std::make_unique<WorkerPool>(downloadsAtOnce + decodeThreads)),
      lane_(*ownLane_),
      images_(new AppIconImages(*this)) {}

AppIconCache::AppIconCache(std::shared_ptr<const HTTPClient> http, TaskPool& lane, QObject* parent)
    : QObject(parent), http_(std::move(http)), lane_(lane), images_(new AppIconImages(*this)) {}

AppIconCache::~AppIconCache() {
    // Running transfers end at once; the owned lane then waits for them.
    for (auto& [url, pending] : pending_)
        pending.stop.request_stop();
}

// Allocated once and never deleted, so its destructor does not run at program exit.
AppIconCache& AppIconCache::shared() {
    static AppIconCache* cache = new AppIconCache(CurlHTTPClient::shared());
    return *cache;
}

bool AppIconCache::isLoadableAddress(const QString& urlString) {
    if (urlString.isEmpty())
        return false;
    const QUrl url(urlString, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

std::optional<std::optional<QByteArray>> AppIconCache::cached(const QString& urlString) const {
    // The outer optional is filled and the inner one empty: a known failure, so requestData
    // answers at once and queues nothing. The nullopt further down means the opposite, nothing
    // known yet.
    if (!isLoadableAddress(urlString))
        return std::optional<QByteArray>{};
    const auto found = done_.find(urlString);
    if (found == done_.end())
        return std::nullopt;
    return found->second;
}

void AppIconCache::requestData(const QString& urlString, QObject* receiver, DataDelivery delivery) {
    if (const auto known = cached(urlString)) {
        delivery(*known);
        return;
    }
    if (!receiver)
        return;
    watch(receiver);
    // Creates the entry for the first waiter. A later waiter finds the download already queued or
    // running and only joins it.
    auto& pending = pending_[urlString];
    pending.waiters.push_back({receiver, std::move(delivery)});
    if (pending.waiters.size() > 1)
        return;
    // A fresh number for each download lets finished tell it from an earlier, abandoned one for
    // the same address.
    pending.id = ++nextID_;
    queue_.push_back(urlString);
    startQueued();
}

void AppIconCache::request(const QString& urlString, QSize pixels, QObject* receiver, Delivery delivery) {
    images_->request(urlString, pixels, receiver, std::move(delivery));
}

void AppIconCache::watch(QObject* receiver) {
    // One connection per receiver is enough, however many addresses it asks for.
    if (!watched_.insert(receiver).second)
        return;
    connect(receiver, &QObject::destroyed, this, [this, receiver] { forget(receiver); });
}

void AppIconCache::forget(const QObject* receiver) {
    // Without this, a new object at the same memory address would count as watched and its end
    // would go unnoticed.
    watched_.erase(receiver);
    for (auto entry = pending_.begin(); entry != pending_.end();) {
        auto& waiters = entry->second.waiters;
        std::erase_if(waiters, [receiver](const Waiter& waiter) {
            // The QPointer is already null when destroyed is emitted, so comparing pointers alone
            // would miss the waiter.
            return !waiter.receiver || waiter.receiver.data() == receiver;
        });
        if (!waiters.empty()) {
            ++entry;
            continue;
        }
        // No one wants it any more: a queued download is skipped, a running one ends.
        entry->second.stop.request_stop();
        entry = pending_.erase(entry);
    }
}

void AppIconCache::startQueued() {
    while (running_ < downloadsAtOnce && !queue_.empty()) {
        const QString urlString = queue_.front();
        queue_.pop_front();
        const auto found = pending_.find(urlString);
        // forget leaves the address in queue_. It may therefore have no entry any more, or stand
        // there twice after a new request, in which case the second one finds the download
        // started.
        if (found == pending_.end() || found->second.started)
            continue;
        found->second.started = true;
        ++running_;
        download(urlString, found->second);
    }
}

void AppIconCache::download(const QString& urlString, const Pending& pending) {
    QPointer<QObject> self(this);
    // The job copies all it needs, including the client's shared pointer, because the pending
    // entry may be erased while it runs.
    lane_.run([self, http = http_, urlString, id = pending.id, stop = pending.stop.get_token()] {
        Outcome outcome;
        if (!stop.stop_requested())
            outcome.data = fetch(*http, urlString, stop);
        // Read after the transfer, so a stop that came midway is not recorded as a failed address.
        outcome.stopped = stop.stop_requested();
        BackgroundOperation::deliverTo(self, [self, urlString, id, outcome] {
            static_cast<AppIconCache*>(self.data())->finished(urlString, id, outcome);
        });
    });
}

void AppIconCache::finished(const QString& urlString, std::uint64_t id, const Outcome& outcome) {
    // Counts down for stopped and outdated jobs too, since each of them held one of the slots.
    --running_;
    const auto found = pending_.find(urlString);
    // If the address was dropped and requested again, the entry carries a newer id and this late
    // result must not answer it.
    if (!outcome.stopped && found != pending_.end() && found->second.id == id) {
        done_[urlString] = outcome.data;
        // The result is stored and the entry removed before any delivery, since a delivery may
        // request again or destroy a receiver and so change pending_.
        auto waiters = std::move(found->second.waiters);
        pending_.erase(found);
        for (auto& waiter : waiters) {
            if (waiter.receiver)
                waiter.delivery(outcome.data);
        }
    }
    startQueued();
}

}  // namespace vantrel::app
