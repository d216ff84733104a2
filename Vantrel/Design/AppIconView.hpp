// Vantrel/Design/AppIconView.hpp
//
// An app's icon from its remote address, filling the view's square (cropped, never letter-boxed),
// clipped to a rounded rectangle of `cornerRadius` with a hairline outline. Whenever there is no image
// to show (no usable address, still loading, the download failed) it draws the placeholder: an accent
// gradient with the "app.fill" symbol, or, as the plain placeholder, grey at 20 % with "app.badge" in
// the faint text colour. The caller sets its size. Images come from the view's AppIconSource at the size
// the view shows them (with the screen's pixel ratio); the first is asked for once the event loop
// runs, after the caller has sized the view, and an answer to an older address or size is dropped.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QImage>
#include <QWidget>

namespace vantrel::app {

class AppIconSource;

class AppIconView : public QWidget {
    Q_OBJECT
public:
    enum class Placeholder { accent, plain };

    AppIconView(const QString& urlString, double cornerRadius, AppIconSource& source,
                QWidget* parent = nullptr);

    void setURLString(const QString& urlString);
    const QString& urlString() const { return urlString_; }
    bool showsImage() const { return !image_.isNull(); }
    // The image shown, decoded for the view's size in pixels; null while the placeholder shows.
    const QImage& image() const { return image_; }
    void setPlaceholder(Placeholder placeholder);
    Placeholder placeholder() const { return placeholder_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    void requestImage();
    QSize pixelSize() const;

    QString urlString_;
    double cornerRadius_;
    AppIconSource& source_;
    QImage image_;
    QSize requested_;
    quint64 request_ = 0;
    Placeholder placeholder_ = Placeholder::accent;
};

}  // namespace vantrel::app
