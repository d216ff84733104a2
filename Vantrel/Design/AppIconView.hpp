// Vantrel/Design/AppIconView.hpp
//
// An app's icon from its remote address, filling the view's square (cropped, never letter-boxed),
// clipped to a rounded rectangle of `cornerRadius` with a hairline outline. Whenever there is no image
// to show (no usable address, still loading, the download failed) it draws the placeholder: an accent
// gradient with the "app.fill" symbol, or, as the plain placeholder, grey at 20 % with "app.badge" in
// the faint text colour. The caller sets its size. Images come from AppIconCache.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QImage>
#include <QWidget>

namespace vantrel::app {

class AppIconCache;

class AppIconView : public QWidget {
    Q_OBJECT
public:
    enum class Placeholder { accent, plain };

    AppIconView(const QString& urlString, double cornerRadius, AppIconCache& cache,
                QWidget* parent = nullptr);

    void setURLString(const QString& urlString);
    const QString& urlString() const { return urlString_; }
    bool showsImage() const { return !image_.isNull(); }
    void setPlaceholder(Placeholder placeholder);
    Placeholder placeholder() const { return placeholder_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load();

    QString urlString_;
    double cornerRadius_;
    AppIconCache& cache_;
    QImage image_;
    quint64 request_ = 0;
    Placeholder placeholder_ = Placeholder::accent;
};

}  // namespace vantrel::app
