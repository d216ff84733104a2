/*
 * Answers icon requests from a map of finished addresses, or adds them to a list of waiters while
 * one download runs. The worker uses only copies of what it needs and queues its bytes back to the
 * GUI thread, where the result is recorded and the waiters are called. The two maps therefore need
 * no lock.
 */
#include "Vantrel/Foundation/AppIconCache.hpp"

#include <QUrl>

#include "Core/Client/CurlHTTPClient.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

AppIconCache::AppIconCache(std::shared_ptr<const HTTPClient> http, TaskPool& pool, QObject* parent)
    : QObject(parent), http_(std::move(http)), pool_(pool) {}

AppIconCache& AppIconCache::shared() {
    static AppIconCache* cache = new AppIconCache(std::make_shared<CurlHTTPClient>(), WorkerPool::shared());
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
    // An unusable address counts as a known failure, a result holding no bytes, so request()
    // answers it at once and starts no download.
    if (!isLoadableAddress(urlString))
        return std::optional<QByteArray>{};
    const auto found = done_.find(urlString);
    if (found == done_.end())
        return std::nullopt;
    return found->second;
}

void AppIconCache::request(const QString& urlString, QObject* receiver, Delivery delivery) {
    if (const auto known = cached(urlString)) {
        delivery(*known);
        return;
    }
    auto& waiters = waiting_[urlString];
    waiters.push_back({receiver, std::move(delivery)});
    // The first waiter starts the download; a later one only joins its list.
    if (waiters.size() > 1)
        return;
    QPointer<QObject> self(this);
    auto http = http_;
    const std::string url = urlString.toStdString();
    pool_.run([self, http, url, urlString] {
        std::optional<QByteArray> data;
        try {
            HTTPRequest request;
            request.url = url;
            const auto [body, response] = http->data(request);
            if (response.statusCode >= 200 && response.statusCode < 300)
                data = QByteArray(body.data(), static_cast<qsizetype>(body.size()));
        } catch (const std::exception&) {
        }
        BackgroundOperation::deliverTo(self, [self, urlString, data] {
            static_cast<AppIconCache*>(self.data())->finished(urlString, data);
        });
    });
}

void AppIconCache::finished(const QString& urlString, const std::optional<QByteArray>& data) {
    // Recorded first, and the list taken out of the map before the calls: a delivery that requests
    // the same address again is answered from done_ and cannot change the list being walked.
    done_[urlString] = data;
    auto waiters = std::move(waiting_[urlString]);
    waiting_.erase(urlString);
    for (auto& waiter : waiters) {
        if (waiter.receiver)
            waiter.delivery(data);
    }
}

}  // namespace vantrel::app
