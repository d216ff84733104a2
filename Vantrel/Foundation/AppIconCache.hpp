// Vantrel/Foundation/AppIconCache.hpp
//
// The icon images of app icon views, fetched through Core's HTTP client on the task pool and kept in
// memory by address for the life of the process (in place of a platform URL cache). One download per
// address at a time; every view that asks meanwhile is answered when it ends. An address that is empty,
// is no absolute http(s) URL, answers with a non-2xx status or fails in transport gives no image; a
// failed address is not tried again.
//
// Thread-safety: GUI thread only; the downloads run on the pool.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include "Core/Client/HTTPClient.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"

namespace vantrel::app {

class AppIconCache : public QObject {
    Q_OBJECT
public:
    using Delivery = std::function<void(const std::optional<QByteArray>& imageData)>;

    explicit AppIconCache(std::shared_ptr<const HTTPClient> http, TaskPool& pool, QObject* parent = nullptr);
    // The process's cache over libcurl.
    static AppIconCache& shared();

    static bool isLoadableAddress(const QString& urlString);
    // The cached result for the address: an image's bytes, none for a failed one, or absent when
    // nothing is known yet.
    std::optional<std::optional<QByteArray>> cached(const QString& urlString) const;
    // Delivers the address's bytes (or none) to `receiver` once known, on the GUI thread; at once when
    // cached. Nothing is delivered once the receiver is gone.
    void request(const QString& urlString, QObject* receiver, Delivery delivery);

private:
    struct Waiter {
        QPointer<QObject> receiver;
        Delivery delivery;
    };
    void finished(const QString& urlString, const std::optional<QByteArray>& data);

    std::shared_ptr<const HTTPClient> http_;
    TaskPool& pool_;
    std::map<QString, std::optional<QByteArray>> done_;
    std::map<QString, std::vector<Waiter>> waiting_;
};

}  // namespace vantrel::app
