/*
 * Attaches an event filter to a widget that writes token colours into its palette. The filter
 * object is the widget's child, so it is destroyed with it, and it holds the list of roles. It
 * applies them at once, then again on each palette or parent change, reading the scheme from
 * outside the widget.
 */
#include "Vantrel/Design/SchemeColors.hpp"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace vantrel::app {

namespace {

class SchemeColorsKeeper final : public QObject {
public:
    SchemeColorsKeeper(QWidget& widget, SchemeColorRoles roles) : QObject(&widget), roles_(std::move(roles)) {
        widget.installEventFilter(this);
        apply(widget);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::PaletteChange:
            case QEvent::ParentChange:
                apply(*static_cast<QWidget*>(watched));
                break;
            default:
                break;
        }
        return false;
    }

private:
    void apply(QWidget& widget) const {
        const auto& tokens = DesignTokens::palette(surroundingScheme(widget));
        // Only these roles are the widget's own; the others stay inherited.
        QPalette own;
        bool same = true;
        for (const auto& [role, token] : roles_) {
            const QColor wanted = (tokens.*token).qcolor();
            own.setColor(role, wanted);
            same = same && widget.palette().color(role) == wanted;
        }
        // setPalette raises PaletteChange and so runs this again through the filter; the second
        // pass finds the colours equal and stops there.
        if (!same)
            widget.setPalette(own);
    }

    SchemeColorRoles roles_;
};

}  // namespace

void keepSchemeColors(QWidget& widget, SchemeColorRoles roles) {
    new SchemeColorsKeeper(widget, std::move(roles));
}

ColorScheme surroundingScheme(const QWidget& widget) {
    // A dialog can have a parent and still be a window, so isWindow is tested first.
    const QWidget* parent = widget.isWindow() ? nullptr : widget.parentWidget();
    return colorScheme(parent ? parent->palette() : QApplication::palette());
}

}  // namespace vantrel::app
