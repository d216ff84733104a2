// Vantrel/Design/AppIconSource.hpp
//
// Where app icon views get their images, as a seam: the design library downloads and decodes nothing
// itself. The real source (AppIconCache) fetches an address once and decodes it off the GUI thread at
// the size asked for; tests give a fake.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

namespace vantrel::app {

class AppIconSource {
public:
    using Delivery = std::function<void(const QImage& image)>;

    virtual ~AppIconSource() = default;

    // Delivers the address's image, just large enough to fill `pixels`, to `receiver` on the GUI
    // thread: a null image when there is none (an unusable address, a failed download, a picture
    // that can't be decoded); at once when known already. Nothing is delivered once the receiver is
    // gone.
    virtual void request(const QString& urlString, QSize pixels, QObject* receiver, Delivery delivery) = 0;
};

}  // namespace vantrel::app
