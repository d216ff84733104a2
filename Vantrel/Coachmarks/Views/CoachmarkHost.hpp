// Vantrel/Coachmarks/Views/CoachmarkHost.hpp
//
// The coach-mark tour over a window's content: a widget that holds the content (margins 0, so its
// layout is the content's own) and draws the tour above it. While the controller has a step whose
// target (CoachmarkAnchors) lies visibly inside the host, the dimming covers the host and the card
// points at the target; both follow the target as it or anything around it moves, resizes, shows or
// hides. A step without such a target shows nothing and is passed over 0.5 s later through the
// scheduler; a change of step cancels that wait, and so does the target turning up in time.
//
// While a modal sheet blocks the host's window the tour pauses: nothing shows and no step is passed
// over; it shows again once the sheet has gone.
//
// Whenever the step becomes none, by any route, the host sets the setting `seenKey` to true.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Vantrel/Coachmarks/CoachmarkController.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/Scheduler.hpp"

namespace vantrel::app {

class CoachmarkCard;
class CoachmarkDimming;

class CoachmarkHost : public QWidget {
    Q_OBJECT
public:
    CoachmarkHost(QWidget* content, CoachmarkController& controller, AppSettings& settings, QString seenKey,
                  Scheduler& scheduler, QWidget* parent = nullptr);
    ~CoachmarkHost() override;

    QWidget* content() const { return content_; }
    CoachmarkController& controller() const { return controller_; }
    const QString& seenKey() const { return seenKey_; }
    CoachmarkDimming* dimming() const { return dimming_; }
    CoachmarkCard* card() const { return card_; }
    // The shown target in host coordinates; none while nothing is shown.
    std::optional<QRectF> shownTarget() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void stepChanged();
    void watchCandidates();
    void refresh();
    void hideOverlay();

    QWidget* content_;
    CoachmarkController& controller_;
    AppSettings& settings_;
    QString seenKey_;
    Scheduler& scheduler_;
    CoachmarkDimming* dimming_;
    CoachmarkCard* card_;
    std::vector<QPointer<QObject>> watched_;
    std::optional<Scheduler::Token> passOver_;
    std::optional<QRectF> shown_;
    QPointer<QWidget> window_;  // watched for the sheets that block it
    bool blocked_ = false;
};

}  // namespace vantrel::app
