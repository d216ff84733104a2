// Vantrel/Home/Views/HomePanel.hpp
//
// The home page's panel: the panel colour in a rectangle with 12-point corners outlined in the border
// colour (or nothing drawn, for a row inside a panel). With an action, a left click anywhere on it
// runs the action.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>

#include <QWidget>

namespace vantrel::app {

class HomePanel : public QWidget {
    Q_OBJECT
public:
    HomePanel(std::function<void()> onClick, bool outlined, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onClick_;
    bool outlined_;
};

}  // namespace vantrel::app
