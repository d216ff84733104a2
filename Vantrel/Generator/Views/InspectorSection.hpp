// Vantrel/Generator/Views/InspectorSection.hpp
//
// One card of the inspector: its title upper-cased in the caption font over the section's rows, on
// the panel colour in a rounded rectangle with a faint outline.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace vantrel::app {

class InspectorSection : public QWidget {
    Q_OBJECT
public:
    explicit InspectorSection(const QString& title, QWidget* parent = nullptr);
    QVBoxLayout* rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* rows_;
};

}  // namespace vantrel::app
