// Vantrel/Onboarding/Views/WorkspaceVisual.hpp
//
// The welcome page's picture: three mock app cards fanned out, the front one ready to ship, on a
// softly tinted rounded panel. Fixed sample texts; it shows no data and takes no input.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

namespace vantrel::app {

class WorkspaceVisual : public QWidget {
    Q_OBJECT
public:
    explicit WorkspaceVisual(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {280, 320}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vantrel::app
