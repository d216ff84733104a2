// Vantrel/Design/DesignStyle.hpp
//
// The application's one widget style: Fusion with the design laid over it. Every QPushButton draws in
// one of the four button looks (ButtonStyles.hpp), chosen by the button-style property and sized by
// the control-size property, each read from the button or else from its nearest ancestor that has it,
// so a container can set them for every button inside. A button with neither property draws in the
// primary look, a flat one in the ghost look and the default button of a dialog in the ship look, so
// QDialogButtonBox and QMessageBox match the rest. A checkable button (a segment, a toggle) that is on
// draws in the solid look, so the selected side is the marked one. Keyboard focus shows a ring; icons and
// menus draw in the label's colour. Native controls take their colours from the palette (schemePalette) and
// Fusion's metrics. A button of any kind that shows only an icon takes its tooltip as its accessible
// name.
//
// The ship look's shadow is a graphics effect installed once when the style polishes a button; it
// reads the button's look when it draws and never changes anything while painting.
//
// Thread-safety: main thread only.
#pragma once

#include <optional>

#include <QProxyStyle>

#include "Vantrel/Design/ButtonStyles.hpp"

class QPushButton;

namespace vantrel::app {

enum class ButtonStyleKind { ship, primaryGradient, ghost, solid };

inline constexpr const char* buttonStyleProperty = "buttonStyle";
inline constexpr const char* controlSizeProperty = "controlSize";

// The property values: "ship", "primaryGradient", "ghost", "solid"; "mini", "small", "regular",
// "large", "extraLarge".
QString buttonStyleName(ButtonStyleKind kind);
std::optional<ButtonStyleKind> buttonStyleKindFrom(const QString& name);
QString controlSizeName(ControlSize size);
std::optional<ControlSize> controlSizeFrom(const QString& name);

// Sets the property on a button or a container and brings every button inside up to date.
void setButtonStyle(QWidget& widget, ButtonStyleKind kind);
void setControlSize(QWidget& widget, ControlSize size);

// What a button draws with: the nearest property, else the defaults above.
ButtonStyleKind buttonStyleKindFor(const QPushButton& button);
ControlSize controlSizeFor(const QWidget& widget);
const ButtonStyle& buttonStyle(ButtonStyleKind kind);
// The look of a button as it stands now.
ButtonLook buttonLookFor(const QPushButton& button);

class DesignStyle : public QProxyStyle {
    Q_OBJECT
public:
    DesignStyle();

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vantrel::app
