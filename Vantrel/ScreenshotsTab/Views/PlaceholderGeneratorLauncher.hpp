// Vantrel/ScreenshotsTab/Views/PlaceholderGeneratorLauncher.hpp
//
// The generator's stand-in: a dialog titled "Screenshot Generator" that names the device size asked
// for, window-modal over the window it is given (none until setWindow).
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include "Vantrel/ScreenshotsTab/GeneratorLauncher.hpp"

namespace vantrel::app {

class PlaceholderGeneratorLauncher final : public GeneratorLauncher {
public:
    explicit PlaceholderGeneratorLauncher(QWidget* window = nullptr) : window_(window) {}
    void setWindow(QWidget* window) { window_ = window; }
    void open(const std::string& appID, CanvasKind kind) override;

private:
    QPointer<QWidget> window_;
};

}  // namespace vantrel::app
