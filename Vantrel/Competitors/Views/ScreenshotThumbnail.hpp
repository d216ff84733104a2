// Vantrel/Competitors/Views/ScreenshotThumbnail.hpp
//
// One screenshot of a stacked card in a 100 by 215 box: a local file or a web address (https, or
// loopback http where allowed), fetched through Core's HTTP client and decoded at box size on the
// pool, never on the GUI thread. Until it is there, and when it fails, a placeholder with the "photo"
// symbol shows. A click asks for the enlarged view.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>

#include <QImage>
#include <QString>
#include <QWidget>

#include "Core/Client/HTTPClient.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"

namespace vantrel::app {

class ScreenshotThumbnail : public QWidget {
    Q_OBJECT
public:
    static constexpr int boxWidth = 100;
    static constexpr int boxHeight = 215;

    ScreenshotThumbnail(QString address, std::shared_ptr<const HTTPClient> http, TaskPool& pool,
                        QWidget* parent = nullptr);

    const QString& address() const { return address_; }
    bool showsImage() const { return !image_.isNull(); }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString address_;
    QImage image_;
};

}  // namespace vantrel::app
