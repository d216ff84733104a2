// Vantrel/Design/SheetStat.hpp
//
// A statistic: the value in the tone's colour (a neutral value in primary text) over its label in
// secondary text. Setters change a shown statistic in place.
//
// Thread-safety: main thread only.
#pragma once

#include <QWidget>

#include "Vantrel/Design/StateTone.hpp"

namespace vantrel::app {

class TokenLabel;

class SheetStat : public QWidget {
    Q_OBJECT
public:
    SheetStat(const QString& label, const QString& value, StateTone tone, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setValue(const QString& value);
    void setTone(StateTone tone);
    StateTone tone() const { return tone_; }

    TokenLabel* valueLabel() const { return value_; }
    TokenLabel* label() const { return label_; }

private:
    StateTone tone_;
    TokenLabel* value_;
    TokenLabel* label_;
};

}  // namespace vantrel::app
