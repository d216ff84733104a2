// Vantrel/Competitors/Views/CompetitorComparisonView.hpp
//
// One competitor beside the user's app: the header, the comparison table of eight rows with length
// counters on title and subtitle and the opening of both descriptions (or the notice that the
// competitor was never refreshed), and the collapsible full texts. While our public data loads a
// spinner shows; a load problem shows as a warning under the header. Texts from the store are plain
// and selectable. While it is shown, the caption's "competitor refreshed …" is read anew each minute.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include "Vantrel/Competitors/ComparisonModel.hpp"

class QVBoxLayout;

namespace vantrel::app {

class TokenLabel;

class CompetitorComparisonView : public QWidget {
    Q_OBJECT
public:
    CompetitorComparisonView(CompetitorsController& controller, TrackedCompetitor competitor,
                             QWidget* parent = nullptr);

    ComparisonModel& model() { return model_; }
    QString title() const;

private:
    void rebuild();
    void showCaption();
    QWidget* makeHeader(const CompetitorEntry& entry, QWidget* parent);
    QWidget* makeTable(const CompetitorSnapshot& snapshot, const CompetitorEntry& entry, QWidget* parent);
    QWidget* makeDescriptions(const CompetitorEntry& entry, QWidget* parent);
    QWidget* makeFullTexts(const CompetitorEntry& entry, QWidget* parent);

    ComparisonModel model_;
    QVBoxLayout* column_;
    bool showsFullTexts_ = false;
    QPointer<TokenLabel> caption_;
};

}  // namespace vantrel::app
