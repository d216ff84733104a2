// Vantrel/Foundation/DesktopColorScheme.hpp
//
// The desktop's own colour scheme, as a seam: PortalColorScheme asks the freedesktop settings portal;
// tests give a fake. current() is none while the desktop states no preference or cannot be asked;
// changed() fires whenever what current() returns may have changed.
//
// Thread-safety: main thread only.
#pragma once

#include <optional>

#include <QObject>

#include "Vantrel/Foundation/LightOrDark.hpp"

namespace vantrel::app {

class DesktopColorScheme : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DesktopColorScheme() override = default;

    virtual std::optional<LightOrDark> current() const = 0;

signals:
    void changed();
};

}  // namespace vantrel::app
