// Vantrel/Design/StyledButton.hpp
//
// A push button drawn in one of the shared button styles. Its environment is its own state: enabled
// (which follows disabled parents as usual), the control size set on it, and the colour scheme of the
// palette it inherits. The style is asked for a look at every paint, so pressing, disabling, resizing
// or a change of scheme show at once, without animation. The shadow of a look is drawn around the
// button by a drop-shadow effect and takes no room in the layout.
//
// Thread-safety: main thread only.
#pragma once

#include <memory>

#include <QAbstractButton>

#include "Design/ButtonStyles.hpp"

class QGraphicsDropShadowEffect;

namespace vantrel::app {

class StyledButton : public QAbstractButton {
    Q_OBJECT
public:
    StyledButton(const QString& text, std::shared_ptr<const ButtonStyle> style, QWidget* parent = nullptr);

    void setButtonStyle(std::shared_ptr<const ButtonStyle> style);
    void setControlSize(ControlSize size);
    ControlSize controlSize() const { return controlSize_; }

    ButtonEnvironment environment() const;
    // The look of the button as it stands now.
    ButtonLook currentLook() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateShadow(const ButtonLook& look);

    std::shared_ptr<const ButtonStyle> style_;
    ControlSize controlSize_ = ControlSize::regular;
    QGraphicsDropShadowEffect* shadow_ = nullptr;
};

}  // namespace vantrel::app
