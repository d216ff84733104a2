// Vantrel/AppDetail/Views/ContextSwitcher.hpp
//
// The version-context picker of the app header: the selected context's platform symbol (in the accent
// colour for an editable context, else dimmed; none without a selection) and a drop-down of every
// context by its display name, on a rounded chip. It shows what the view model says and hands a choice
// to it; showing the first context for no selection selects nothing.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

class QComboBox;

namespace vantrel::app {

class AppDetailViewModel;
class SymbolView;

class ContextSwitcher : public QWidget {
    Q_OBJECT
public:
    explicit ContextSwitcher(AppDetailViewModel& model, QWidget* parent = nullptr);
    void refresh();
    QComboBox* picker() const { return picker_; }
    // The symbol shown, or empty when none is.
    QString symbol() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppDetailViewModel& model_;
    SymbolView* symbol_;
    QComboBox* picker_;
    bool updating_ = false;
};

}  // namespace vantrel::app
