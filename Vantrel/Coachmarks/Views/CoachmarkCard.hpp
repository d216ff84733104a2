// Vantrel/Coachmarks/Views/CoachmarkCard.hpp
//
// The card of the coach-mark overlay, exactly 340 × 200, on a speech bubble whose arrow points at the
// target: "STEP n OF 9" and a close button ("Close tour (Esc)"), the step's title and body wrapped onto
// as many lines as they need, then "Skip", nine progress dots (the active one in the accent colour) and
// "Next", which reads "Done" on the last step. Close and Skip (and Esc) dismiss the tour, Next (and
// Return) advances it; the two keys are shortcuts of the window only while the card shows.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>

#include <QWidget>

#include "Vantrel/Coachmarks/CoachmarkController.hpp"
#include "Vantrel/Coachmarks/CoachmarkGeometry.hpp"

class QLabel;
class QPushButton;
class QShortcut;
class QVBoxLayout;

namespace vantrel::app {

class SymbolButton;

class CoachmarkCard : public QWidget {
    Q_OBJECT
public:
    explicit CoachmarkCard(CoachmarkController& controller, QWidget* parent = nullptr);

    void showStep(CoachmarkStep step, const CoachmarkPlacement& placement);

    QLabel* counter() const { return counter_; }
    QLabel* title() const { return title_; }
    QLabel* body() const { return body_; }
    SymbolButton* closeButton() const { return close_; }
    QPushButton* skipButton() const { return skip_; }
    QPushButton* nextButton() const { return next_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CoachmarkController& controller_;
    CoachmarkStep step_ = CoachmarkStep::tabs;
    CoachmarkPlacement placement_;
    QVBoxLayout* layout_;
    QLabel* counter_;
    SymbolButton* close_;
    QLabel* title_;
    QLabel* body_;
    QWidget* dots_;
    QPushButton* skip_;
    QPushButton* next_;
    QShortcut* escape_;
    QShortcut* enter_;
};

}  // namespace vantrel::app
