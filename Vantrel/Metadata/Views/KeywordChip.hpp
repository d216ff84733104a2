// Vantrel/Metadata/Views/KeywordChip.hpp
//
// One tracked keyword in the field editor's coverage section: a capsule with a check (covered) or an
// empty circle, the term in monospace and, above the fold, the "ATF" badge with its own tooltip. Green
// when covered, grey otherwise.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include "Vantrel/Metadata/KeywordCoverage.hpp"

namespace vantrel::app {

class KeywordChip : public QWidget {
    Q_OBJECT
public:
    explicit KeywordChip(KeywordCoverage::Chip chip, QWidget* parent = nullptr);

    const KeywordCoverage::Chip& chip() const { return chip_; }
    QSize sizeHint() const override;
    QRect badgeRect() const;

    static QString badgeHelpText();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    KeywordCoverage::Chip chip_;
};

}  // namespace vantrel::app
