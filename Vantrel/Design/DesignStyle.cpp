/*
 * Draws push buttons entirely by itself, and frames, focus rings, check boxes and radio buttons in
 * the palette's colours, leaving the rest to Fusion. A button's kind and size are names stored as
 * dynamic properties on it or on an ancestor, looked up afresh for each measurement and paint.
 * These, together with the button's state and colour scheme, give a ButtonLook, from which both
 * sizeFromContents and paintButton work, so a button is measured with the font it is drawn in.
 * Changing a property through the setters refreshes the buttons below; polish adds the shadow
 * effect and the event filter.
 */
#include "Vantrel/Design/DesignStyle.hpp"

#include <cmath>

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

#include "Vantrel/Design/ButtonShadowEffect.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"

namespace vantrel::app {

namespace {

// The first three lengths are summed in LabelParts::width() and stepped through again in
// paintButton; the two must agree or the label would sit off centre.
constexpr double iconSpacing = 4;
constexpr double menuIndicatorWidth = 7;
constexpr double menuIndicatorSpacing = 5;
constexpr double focusRingWidth = 2;
constexpr double frameRadius = 4;

// The table is read in both directions, to write a kind into a property and to read it back. A
// kind without an entry would be stored as an empty name, and the button would fall back to its
// default kind.
struct KindName {
    ButtonStyleKind kind;
    const char* name;
};
constexpr KindName kindNames[] = {{ButtonStyleKind::ship, "ship"},
                                  {ButtonStyleKind::primaryGradient, "primaryGradient"},
                                  {ButtonStyleKind::ghost, "ghost"},
                                  {ButtonStyleKind::solid, "solid"}};

// Works like the kind table; a size without an entry would be read back as regular.
struct SizeName {
    ControlSize size;
    const char* name;
};
constexpr SizeName sizeNames[] = {{ControlSize::mini, "mini"},
                                  {ControlSize::small, "small"},
                                  {ControlSize::regular, "regular"},
                                  {ControlSize::large, "large"},
                                  {ControlSize::extraLarge, "extraLarge"}};

// The value of a property on the widget or its nearest ancestor inside the same window.
QString inheritedProperty(const QWidget& widget, const char* name) {
    // The nearest valid value wins, even one that names nothing known. The window itself is still
    // asked before the walk stops, so a dialog does not pick up the style of the window that owns
    // it.
    for (const QWidget* current = &widget; current != nullptr; current = current->parentWidget()) {
        const QVariant value = current->property(name);
        if (value.isValid()) {
            return value.toString();
        }
        if (current->isWindow()) {
            break;
        }
    }
    return {};
}

void refreshButton(QPushButton& button) {
    // A style change makes the button forget its cached size hint and lay out again.
    QEvent change(QEvent::StyleChange);
    // sendEvent() delivers before it returns, so the event can live on the stack.
    QCoreApplication::sendEvent(&button, &change);
    button.updateGeometry();
    button.update();
}

void refreshButtons(QWidget& widget) {
    // findChildren() returns descendants only, so the widget itself is tested first.
    if (auto* button = qobject_cast<QPushButton*>(&widget)) {
        refreshButton(*button);
    }
    for (QPushButton* button : widget.findChildren<QPushButton*>()) {
        refreshButton(*button);
    }
}

// A button that shows only an icon is known to assistive technologies by its tooltip.
void nameIconOnlyButton(QAbstractButton& button) {
    // A button with text is left alone.
    if (button.text().isEmpty() && !button.toolTip().isEmpty()) {
        button.setAccessibleName(button.toolTip());
    }
}

// The weight depends on the look, so measuring and painting both take their font from here.
QFont lookFont(const ButtonLook& look) {
    return designFont(ButtonLook::fontPoints, look.weight);
}

// The label's parts: icon, text and menu indicator side by side.
struct LabelParts {
    QSizeF icon;
    double textWidth = 0;
    bool menu = false;
    double height = 0;

    // The gap between icon and text counts only when both are there. An icon 16 wide, text 40 wide
    // and a menu make 16 + 40 + 4 + 5 + 7 = 72.
    double width() const {
        double width = icon.width() + textWidth;
        if (icon.width() > 0 && textWidth > 0) {
            width += iconSpacing;
        }
        if (menu) {
            width += menuIndicatorSpacing + menuIndicatorWidth;
        }
        return width;
    }
};

LabelParts labelParts(const QStyleOptionButton& option, const QFont& font) {
    const QFontMetricsF metrics(font);
    LabelParts parts;
    if (!option.icon.isNull()) {
        parts.icon = QSizeF(option.iconSize);
    }
    if (!option.text.isEmpty()) {
        // Measured with the mnemonic flag that the drawing uses, so the ampersand of "&Save" takes
        // no width.
        parts.textWidth = metrics.size(Qt::TextShowMnemonic, option.text).width();
    }
    parts.menu = (option.features & QStyleOptionButton::HasMenu) != 0;
    // The height is at least one line of the font, so a button with only a small icon is as tall
    // as one with text.
    parts.height = std::max(metrics.height(), parts.icon.height());
    return parts;
}

// A checkable button that is on (a segment, a toggle) is drawn selected, in the solid look, so it never
// reads as the side beside it; held down it is pressed, like any other.
ButtonLook bodyFor(const QPushButton& button, const ButtonEnvironment& environment, bool down, bool on) {
    if (button.isCheckable())
        return buttonStyle(on ? ButtonStyleKind::solid : buttonStyleKindFor(button))
            .makeBody(environment, down);
    // A button that is not checkable has no selected look; if its option says it is on, it is
    // drawn pressed.
    return buttonStyle(buttonStyleKindFor(button)).makeBody(environment, down || on);
}

// Reads the state from the option and not from the widget, which lets sizeFromContents ask for the
// look of a state the button is not in.
ButtonLook lookFromOption(const QStyleOptionButton& option, const QPushButton& button) {
    const ButtonEnvironment environment{(option.state & QStyle::State_Enabled) != 0, controlSizeFor(button),
                                        colorScheme(option.palette)};
    return bodyFor(button, environment, (option.state & QStyle::State_Sunken) != 0,
                   (option.state & QStyle::State_On) != 0);
}

QPixmap tinted(const QIcon& icon, QSize size, qreal ratio, const QColor& color) {
    QPixmap pixmap = icon.pixmap(size, ratio);
    QPainter painter(&pixmap);
    // SourceIn keeps the icon's transparency and replaces its colours, so the icon takes the
    // label's colour whatever it was drawn in.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}

void paintButton(const QStyleOptionButton& option, QPainter& painter, const QPushButton& button) {
    const ButtonLook look = lookFromOption(option, button);
    const auto& palette = DesignTokens::palette(colorScheme(option.palette));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplied rather than set, so an opacity already on the painter is kept: 0.5 outside and
    // 0.5 in the look give 0.25.
    painter.setOpacity(painter.opacity() * look.opacity);
    const QRectF box(option.rect);
    QPainterPath shape;
    shape.addRoundedRect(box, ButtonLook::cornerRadius, ButtonLook::cornerRadius);
    painter.fillPath(shape, look.fill.qcolor());
    if (look.border) {
        // Inset by half the line so the whole line shows inside the button.
        const double inset = ButtonLook::borderWidth / 2;
        QPainterPath line;
        line.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), ButtonLook::cornerRadius - inset,
                            ButtonLook::cornerRadius - inset);
        painter.setPen(QPen(look.border->qcolor(), ButtonLook::borderWidth));
        painter.drawPath(line);
    }

    const QFont font = lookFont(look);
    const LabelParts parts = labelParts(option, font);
    const QColor label = look.label.qcolor();
    // Icon, text and menu mark are centred as one group, and x then moves along from part to part.
    // In a box from 0 to 100 a label 72 wide starts at 14.
    double x = box.center().x() - parts.width() / 2;
    const double middle = box.center().y();
    if (parts.icon.width() > 0) {
        // The pixmap is made for the density of the device painted on, so it is not scaled up on a
        // dense screen.
        const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
        const QPixmap pixmap = tinted(option.icon, option.iconSize, ratio, label);
        // Whole pixels keep the icon sharp.
        painter.drawPixmap(QPointF(std::round(x), std::round(middle - parts.icon.height() / 2)), pixmap);
        x += parts.icon.width() + (parts.textWidth > 0 ? iconSpacing : 0);
    }
    if (parts.textWidth > 0) {
        painter.setFont(font);
        painter.setPen(label);
        // The extra unit keeps rounding from clipping the last letter. It is not added to x, so
        // the menu mark stays where the measured width puts it.
        const QRectF textBox(x, box.top(), parts.textWidth + 1, box.height());
        painter.drawText(textBox,
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine,
                         option.text);
        x += parts.textWidth;
    }
    if (parts.menu) {
        x += menuIndicatorSpacing;
        QPainterPath chevron;
        // A shallow V of the indicator's full width, its point at half of it; 1.5 above and 2
        // below the middle make it look centred on the text.
        chevron.moveTo(x, middle - 1.5);
        chevron.lineTo(x + menuIndicatorWidth / 2, middle + 2);
        chevron.lineTo(x + menuIndicatorWidth, middle - 1.5);
        painter.setPen(QPen(label, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(chevron);
    }

    // Both flags are needed: the ring shows once focus has been moved by keyboard, not after a
    // plain mouse click.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange)) {
        // On a filled button the ring goes inside, in the label's colour; elsewhere on the edge, in the
        // accent.
        const bool filled = look.fill.opacity > 0 && !look.border;
        // The pen covers half its width on either side of the path. At 1 the ring spans 0 to 2
        // from the edge and lies flush with it; at 2.5 it spans 1.5 to 3.5 and leaves a strip of
        // the fill outside.
        const double inset = filled ? focusRingWidth + 0.5 : focusRingWidth / 2;
        QColor ring = filled ? label : palette.ship.qcolor();
        ring.setAlphaF(filled ? 0.8f : 0.7f);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ring, focusRingWidth));
        const double radius = ButtonLook::cornerRadius - inset / 2;
        painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), radius, radius);
    }
    painter.restore();
}

}  // namespace

QString buttonStyleName(ButtonStyleKind kind) {
    for (const auto& entry : kindNames) {
        if (entry.kind == kind) {
            return QString::fromLatin1(entry.name);
        }
    }
    return {};
}

// The match is exact, including case. An unknown or empty name gives no kind, which
// buttonStyleKindFor treats like a missing property.
std::optional<ButtonStyleKind> buttonStyleKindFrom(const QString& name) {
    for (const auto& entry : kindNames) {
        if (name == QLatin1String(entry.name)) {
            return entry.kind;
        }
    }
    return std::nullopt;
}

QString controlSizeName(ControlSize size) {
    for (const auto& entry : sizeNames) {
        if (entry.size == size) {
            return QString::fromLatin1(entry.name);
        }
    }
    return {};
}

std::optional<ControlSize> controlSizeFrom(const QString& name) {
    for (const auto& entry : sizeNames) {
        if (name == QLatin1String(entry.name)) {
            return entry.size;
        }
    }
    return std::nullopt;
}

void setButtonStyle(QWidget& widget, ButtonStyleKind kind) {
    // The name is stored rather than the enum value, since the lookup reads the property as a
    // string. Buttons added under the widget later find it too, because the lookup happens when
    // they are measured or drawn.
    widget.setProperty(buttonStyleProperty, buttonStyleName(kind));
    // The property change event reaches only the widget that was changed, so the buttons inside it
    // have to be refreshed here.
    refreshButtons(widget);
}

void setControlSize(QWidget& widget, ControlSize size) {
    widget.setProperty(controlSizeProperty, controlSizeName(size));
    refreshButtons(widget);
}

ButtonStyleKind buttonStyleKindFor(const QPushButton& button) {
    // A name found on the button or an ancestor goes before the button's own flags. Without one,
    // flat is tested before default, so a flat default button is a ghost.
    if (const auto kind = buttonStyleKindFrom(inheritedProperty(button, buttonStyleProperty))) {
        return *kind;
    }
    if (button.isFlat()) {
        return ButtonStyleKind::ghost;
    }
    return button.isDefault() ? ButtonStyleKind::ship : ButtonStyleKind::primaryGradient;
}

ControlSize controlSizeFor(const QWidget& widget) {
    // A missing property and an unknown name both end in the regular size.
    return controlSizeFrom(inheritedProperty(widget, controlSizeProperty)).value_or(ControlSize::regular);
}

const ButtonStyle& buttonStyle(ButtonStyleKind kind) {
    // One shared object per kind, made on the first call and kept until the program ends, so the
    // returned reference can be held.
    static const ShipButtonStyle ship;
    static const PrimaryGradientButtonStyle primary;
    static const GhostButtonStyle ghost;
    static const SolidButtonStyle solid;
    switch (kind) {
        case ButtonStyleKind::ship:
            return ship;
        case ButtonStyleKind::primaryGradient:
            return primary;
        case ButtonStyleKind::ghost:
            return ghost;
        case ButtonStyleKind::solid:
            // Solid leaves the switch and is returned below it, so there is a result on every
            // path.
            break;
    }
    return solid;
}

// The look the button has now, read from the live widget; painting gets the same from its style
// option through the shared bodyFor.
ButtonLook buttonLookFor(const QPushButton& button) {
    const ButtonEnvironment environment{button.isEnabled(), controlSizeFor(button), colorScheme(button)};
    return bodyFor(button, environment, button.isDown(), button.isChecked());
}

// The proxy takes ownership of the Fusion style it is given.
DesignStyle::DesignStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
    setObjectName(QStringLiteral("vantrel"));
}

void DesignStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        // A widget holds one graphics effect, and setting another deletes the first. The test
        // keeps an effect the button already has and makes a second polish harmless.
        if (button->graphicsEffect() == nullptr) {
            button->setGraphicsEffect(new ButtonShadowEffect(button));
        }
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        nameIconOnlyButton(*button);
        // Installing the same filter again does not make it run twice, so repeated polishing is
        // fine here too.
        button->installEventFilter(this);
    }
}

void DesignStyle::unpolish(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->removeEventFilter(this);
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        // Only the shadow added by polish is taken away, and clearing it deletes it; an effect of
        // another type stays.
        if (qobject_cast<ButtonShadowEffect*>(button->graphicsEffect()) != nullptr) {
            button->setGraphicsEffect(nullptr);
        }
    }
    QProxyStyle::unpolish(widget);
}

bool DesignStyle::eventFilter(QObject* watched, QEvent* event) {
    // Tooltips are often set after the button is polished, so the accessible name is brought up to
    // date with each change.
    if (event->type() == QEvent::ToolTipChange) {
        if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
            nameIconOnlyButton(*button);
        }
    } else if (event->type() == QEvent::DynamicPropertyChange) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
        if (name == buttonStyleProperty || name == controlSizeProperty) {
            // Covers a property set directly on the button, without setButtonStyle or
            // setControlSize. One set directly on an ancestor does not arrive here.
            if (auto* button = qobject_cast<QPushButton*>(watched)) {
                refreshButton(*button);
            }
        }
    }
    // The filter only watches; the event still goes on to the button unless the base style takes
    // it.
    return QProxyStyle::eventFilter(watched, event);
}

void DesignStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    // This element stands for the whole button, so background, label and focus ring are all drawn
    // here and Fusion's separate steps are not reached. Anything that is not a QPushButton with a
    // matching option goes to the base style.
    if (element == CE_PushButton) {
        const auto* button = qobject_cast<const QPushButton*>(widget);
        const auto* buttonOption = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (button != nullptr && buttonOption != nullptr) {
            paintButton(*buttonOption, *painter, *button);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void DesignStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    // The palette and state below are read from the option, so without one only the base style can
    // answer.
    if (option == nullptr) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const auto& palette = DesignTokens::palette(colorScheme(option->palette));
    const bool enabled = (option->state & State_Enabled) != 0;
    // Half a unit inwards puts a line of width 1 on the centre of the pixels, where it is sharp: a
    // frame 20 wide is stroked from 0.5 to 19.5.
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    switch (element) {
        case PE_FrameFocusRect: {
            // Fusion's dotted focus frame gives way to the accent ring of the buttons.
            QColor ring = palette.ship.qcolor();
            ring.setAlphaF(0.7f);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(ring, focusRingWidth));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(option->rect).adjusted(1, 1, -1, -1), 4, 4);
            painter->restore();
            return;
        }
        case PE_FrameLineEdit:
        case PE_Frame: {
            // Fusion darkens the window colour for its frames, which vanishes on a dark window; the
            // design's strong border shows in both schemes, the accent while the field has focus.
            const bool focused = element == PE_FrameLineEdit && (option->state & State_HasFocus) && enabled;
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen((focused ? palette.ship : palette.borderStrong).qcolor(), 1));
            painter->drawRoundedRect(box, frameRadius, frameRadius);
            painter->restore();
            return;
        }
        case PE_IndicatorCheckBox:
        case PE_IndicatorRadioButton: {
            const bool on = (option->state & State_On) != 0;
            // State_NoChange marks a box of three states that is partly checked; it is filled like
            // a checked one but gets a dash in place of the tick.
            const bool partial = (option->state & State_NoChange) != 0;
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setOpacity(painter->opacity() * (enabled ? 1.0 : 0.45));
            const QRectF mark = box.adjusted(1, 1, -1, -1);
            const bool filled = on || partial;
            // A filled mark has no outline; an empty one needs the border to be seen.
            painter->setPen(filled ? Qt::NoPen : QPen(palette.borderStrong.qcolor(), 1));
            painter->setBrush((filled ? palette.ship : palette.panel).qcolor());
            if (element == PE_IndicatorRadioButton) {
                painter->drawEllipse(mark);
                if (on) {
                    painter->setBrush(palette.textOnShip.qcolor());
                    // This is a radius: a mark 15 wide gets a dot of radius 3, 6 across.
                    const double dot = mark.width() / 5;
                    painter->drawEllipse(mark.center(), dot, dot);
                }
            } else {
                painter->drawRoundedRect(mark, 3, 3);
                // Set after the box is drawn, so this thicker pen strokes only the dash or the
                // tick.
                painter->setPen(
                    QPen(palette.textOnShip.qcolor(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                // The dash and tick are placed by fractions of the width in both directions, so
                // they scale with the mark and expect it to be square.
                const double w = mark.width();
                const QPointF o = mark.topLeft();
                if (partial) {
                    painter->drawLine(o + QPointF(w * 0.28, w * 0.5), o + QPointF(w * 0.72, w * 0.5));
                } else if (on) {
                    QPainterPath check;
                    check.moveTo(o + QPointF(w * 0.25, w * 0.52));
                    check.lineTo(o + QPointF(w * 0.43, w * 0.7));
                    check.lineTo(o + QPointF(w * 0.76, w * 0.32));
                    painter->setBrush(Qt::NoBrush);
                    painter->drawPath(check);
                }
            }
            painter->restore();
            return;
        }
        default:
            // Each case above returns once it has drawn; everything else falls through to Fusion.
            break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QSize DesignStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                    const QWidget* widget) const {
    if (type == CT_PushButton) {
        const auto* button = qobject_cast<const QPushButton*>(widget);
        const auto* buttonOption = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (button != nullptr && buttonOption != nullptr) {
            // The contents size passed in is not used for these buttons: the label is measured
            // again in the look's font, which may be wider than the widget's own.
            const auto sizeIn = [&](const ButtonLook& look) {
                const LabelParts parts = labelParts(*buttonOption, lookFont(look));
                return buttonSize(look, {parts.width(), parts.height});
            };
            QSizeF size = sizeIn(lookFromOption(*buttonOption, *button));
            // Sized for both of its looks, so turning a segment on or off never moves its neighbours.
            if (button->isCheckable()) {
                // The flip is made on a copy, so the caller's option is unchanged. Each direction
                // keeps its larger value: 80 by 24 and 76 by 26 give 80 by 26.
                QStyleOptionButton flipped = *buttonOption;
                flipped.state ^= QStyle::State_On;
                size = size.expandedTo(sizeIn(lookFromOption(flipped, *button)));
            }
            // Rounded up, since a width of 71.2 cut to 71 would be too narrow for the label.
            return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
        }
    }
    return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
}

int DesignStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const {
    // Zero turns off the icons that dialog button boxes would otherwise put on their standard
    // buttons.
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) {
        return 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QIcon DesignStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                const QWidget* widget) const {
    // The base style's arrow is a PNG, and the first picture Qt reads loads every image-format plugin;
    // every menu bar and tool bar asks for it while it is made, so the start would pay for them.
    if (icon == SP_ToolBarHorizontalExtensionButton)
        return symbolIcon(QStringLiteral("chevron.forward.2"));
    return QProxyStyle::standardIcon(icon, option, widget);
}

}  // namespace vantrel::app
