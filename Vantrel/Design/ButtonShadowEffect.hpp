// Vantrel/Design/ButtonShadowEffect.hpp
//
// The soft shadow under a push button whose look has one (the ship look while enabled and not
// pressed). The effect is installed once by DesignStyle and stays for the button's life: it asks for
// the button's look each time it draws and draws no shadow when the look has none, so switching a
// shown button to another style or pressing it changes nothing but what is drawn. The blurred shadow
// is kept for the last size and colour. It takes no room in the layout.
//
// Thread-safety: main thread only.
#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QImage>

class QPushButton;

namespace vantrel::app {

class ButtonShadowEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit ButtonShadowEffect(QPushButton* button);

    QRectF boundingRectFor(const QRectF& sourceRect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    const QImage& shadowImage(QSize buttonSize, const QColor& color, double radius);

    QPushButton* button_;
    QImage cache_;
    QSize cacheSize_;
    QColor cacheColor_;
    double cacheRadius_ = -1;
};

}  // namespace vantrel::app
