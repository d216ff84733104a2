// Vantrel/Design/CardSurface.hpp
//
// The surface of a card: the panel colour in a rounded rectangle of radius 12, a hairline border and
// the palette's card shadow, following the scheme. It is a sibling behind the card's content, never the
// content's ancestor: Qt draws a widget with an effect of its own (every push button has one) wrongly
// inside another effect. The card keeps it lowered and at its own size. It takes no input.
//
// Thread-safety: main thread only.
#pragma once

#include <QWidget>

class QGraphicsDropShadowEffect;

namespace vantrel::app {

class CardSurface final : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 12;

    explicit CardSurface(QWidget* parent);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyShadow();
    QGraphicsDropShadowEffect* shadow_;
};

}  // namespace vantrel::app
