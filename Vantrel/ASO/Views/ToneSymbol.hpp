// Vantrel/ASO/Views/ToneSymbol.hpp
//
// A symbol drawn in a palette colour, taken anew in the scheme in force; symbol and colour may change.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include "Vantrel/Design/DesignTokens.hpp"

namespace vantrel::app {

class ToneSymbol : public QWidget {
    Q_OBJECT
public:
    ToneSymbol(const char* name, DesignTokens::ColorRole role, int size, QWidget* parent = nullptr);

    void set(const char* name, DesignTokens::ColorRole role);
    const char* name() const { return name_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const char* name_;
    DesignTokens::ColorRole role_;
};

}  // namespace vantrel::app
