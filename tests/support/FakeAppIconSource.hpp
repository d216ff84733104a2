// tests/support/FakeAppIconSource.hpp
//
// An AppIconSource that keeps every request, in order, until the test answers it; an answer to a
// request whose receiver is gone is dropped, as the real source drops it.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include <QPointer>

#include "Vantrel/Design/AppIconSource.hpp"

namespace vantrel::testing {

class FakeAppIconSource final : public app::AppIconSource {
public:
    struct Request {
        QString urlString;
        QSize pixels;
        QPointer<QObject> receiver;
        Delivery delivery;
    };

    void request(const QString& urlString, QSize pixels, QObject* receiver, Delivery delivery) override {
        requests.push_back({urlString, pixels, receiver, std::move(delivery)});
    }

    void answer(std::size_t index, const QImage& image) {
        if (requests.at(index).receiver)
            requests.at(index).delivery(image);
    }

    std::vector<Request> requests;
};

}  // namespace vantrel::testing
