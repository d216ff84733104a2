#include "Vantrel/Screenshots/Views/ScreenshotThumbnails.hpp"

#include <system_error>

namespace vantrel::app {

namespace fs = std::filesystem;

ScreenshotThumbnails::ScreenshotThumbnails(TaskPool& pool, QObject* parent) : QObject(parent), pool_(pool) {}

void ScreenshotThumbnails::request(const fs::path& file, QSize cardSize, QObject* receiver,
                                   ImageDelivery deliver) {
    std::error_code error;
    const auto written = fs::last_write_time(file, error);
    const auto bytes = error ? 0 : fs::file_size(file, error);
    if (error) {
        deliver(QImage());
        return;
    }
    const Key key{file.string(), written.time_since_epoch().count(), bytes, cardSize.width(),
                  cardSize.height()};
    if (const auto found = done_.find(key); found != done_.end()) {
        deliver(found->second);
        return;
    }
    auto& waiters = waiting_[key];
    waiters.push_back({receiver, std::move(deliver)});
    if (waiters.size() > 1)
        return;
    ++decodes_;
    // Twice the card's points, for sharp cards on high-density screens.
    decodeFileInBackground(
        pool_, QString::fromStdString(file.string()), cardSize * 2, this,
        [this, key](const QImage& image) {
            done_[key] = image;
            auto waiters = std::move(waiting_[key]);
            waiting_.erase(key);
            for (auto& waiter : waiters)
                if (waiter.receiver)
                    waiter.deliver(image);
        },
        true);
}

}  // namespace vantrel::app
