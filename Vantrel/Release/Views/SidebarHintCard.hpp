// Vantrel/Release/Views/SidebarHintCard.hpp
//
// The next-step hint as the sidebar shows it for the selected app: the hint's symbol and title in its
// tint (accent in the ship colour, the others in the success, warning and info colours) over its body
// as plain text on at most three lines, on a rounded chip. It offers no button: the app screen's
// stepper carries the action.
//
// Thread-safety: main thread only.
#pragma once

#include <QWidget>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Release/SidebarHint.hpp"

namespace vantrel::app {

class SymbolView;
class TokenLabel;

class SidebarHintCard : public QWidget {
    Q_OBJECT
public:
    static DesignTokens::ColorRole tintRole(SidebarHint::Tint tint);

    explicit SidebarHintCard(QWidget* parent = nullptr);

    void setHint(const SidebarHint& hint);
    const SidebarHint& hint() const { return hint_; }
    SymbolView* symbol() const { return symbol_; }
    TokenLabel* title() const { return title_; }
    TokenLabel* body() const { return body_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SidebarHint hint_;
    SymbolView* symbol_;
    TokenLabel* title_;
    TokenLabel* body_;
};

}  // namespace vantrel::app
