/*
 * Ties the controller's active step to what is drawn over the content. Changes of step, new
 * registrations, and events of watched widgets and of the window all end in refresh, which works
 * out the overlay afresh from the current state. With a visible target it places the dimming and
 * the card; without one it starts a single wait that advances the controller. Event filters sit on
 * the candidates' ancestor chains and are rebuilt whenever the step or a chain changes.
 */
#include "Vantrel/Coachmarks/Views/CoachmarkHost.hpp"

#include <QEvent>
#include <QVBoxLayout>

#include "Vantrel/Coachmarks/CoachmarkGeometry.hpp"
#include "Vantrel/Coachmarks/Views/CoachmarkAnchors.hpp"
#include "Vantrel/Coachmarks/Views/CoachmarkCard.hpp"
#include "Vantrel/Coachmarks/Views/CoachmarkDimming.hpp"

namespace vantrel::app {

namespace {

constexpr int passOverMs = 500;

}  // namespace

CoachmarkHost::CoachmarkHost(QWidget* content, CoachmarkController& controller, AppSettings& settings,
                             QString seenKey, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent),
      content_(content),
      controller_(controller),
      settings_(settings),
      seenKey_(std::move(seenKey)),
      scheduler_(scheduler) {
    setObjectName(QStringLiteral("coachmarkHost"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content_);
    // Created after the content was added, so both overlay widgets stack above it.
    dimming_ = new CoachmarkDimming(this);
    dimming_->hide();
    card_ = new CoachmarkCard(controller_, this);
    card_->hide();
    connect(&controller_, &CoachmarkController::activeStepChanged, this, &CoachmarkHost::stepChanged);
    // A target may be registered after its step became active; only then do the watched chains
    // need another look.
    connect(&CoachmarkAnchors::shared(), &CoachmarkAnchors::registered, this, [this](CoachmarkStep step) {
        if (controller_.activeStep() == step) {
            watchCandidates();
            refresh();
        }
    });
    // A step already active sends no signal to a new host. The test matters: stepChanged without a
    // step would mark the tour as seen before it had run.
    if (controller_.activeStep())
        stepChanged();
}

CoachmarkHost::~CoachmarkHost() {
    // The callback uses this host's members, so it must not outlive the host.
    if (passOver_)
        scheduler_.cancel(*passOver_);
    if (window_)
        window_->removeEventFilter(this);
    for (const auto& object : watched_) {
        if (object)
            object->removeEventFilter(this);
    }
}

std::optional<QRectF> CoachmarkHost::shownTarget() const {
    return shown_;
}

void CoachmarkHost::stepChanged() {
    // A wait left from the previous step would advance past the new one too early.
    if (passOver_) {
        scheduler_.cancel(*passOver_);
        passOver_.reset();
    }
    if (!controller_.activeStep())
        settings_.setValue(seenKey_, true);
    watchCandidates();
    refresh();
}

// Every widget registered for the step and each of its ancestors up to the host: a move, resize, show
// or hide of any of them can move the target or hide it. A widget outside the host gets a show or a
// parent change once it comes in.
void CoachmarkHost::watchCandidates() {
    for (const auto& object : watched_) {
        if (object)
            object->removeEventFilter(this);
    }
    watched_.clear();
    const auto step = controller_.activeStep();
    if (!step)
        return;
    for (QWidget* widget : CoachmarkAnchors::shared().widgets(*step)) {
        // For a widget outside the host the walk never meets the host and ends above its top-level
        // window, when the parent is null.
        for (QWidget* link = widget; link && link != this; link = link->parentWidget()) {
            link->installEventFilter(this);
            // An ancestor shared by two candidates is listed twice, which does no harm: Qt keeps
            // one filter per object, and removing it again does nothing.
            watched_.emplace_back(link);
        }
        // Queued, so refresh runs after the widget's destruction has finished; unique, so repeated
        // calls for the same widget don't stack up connections.
        connect(widget, &QObject::destroyed, this, &CoachmarkHost::refresh,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    }
}

void CoachmarkHost::refresh() {
    const auto step = controller_.activeStep();
    if (!step) {
        hideOverlay();
        return;
    }
    if (blocked_) {
        hideOverlay();
        // The wait is dropped, not paused: after the sheet closes, a step without a target gets
        // the full 500 ms again.
        if (passOver_) {
            scheduler_.cancel(*passOver_);
            passOver_.reset();
        }
        return;
    }
    std::optional<QRectF> target;
    if (QWidget* widget = CoachmarkAnchors::shared().target(*step, *this)) {
        const QRectF rect(QPointF(widget->mapTo(this, QPoint(0, 0))), QSizeF(widget->size()));
        if (coachmarkTargetVisible(rect, QSizeF(size())))
            target = rect;
    }
    if (!target) {
        hideOverlay();
        // Refresh can run many times during one wait. Starting the wait anew each time would let
        // steady layout changes put off the advance for ever.
        if (!passOver_) {
            passOver_ = scheduler_.after(passOverMs, this, [this] {
                // Cleared before advancing, because the change of step can lead straight back into
                // stepChanged, which would otherwise cancel a wait that has already fired.
                passOver_.reset();
                controller_.advance();
            });
        }
        return;
    }
    if (passOver_) {
        scheduler_.cancel(*passOver_);
        passOver_.reset();
    }
    shown_ = target;
    const auto placement = coachmarkPlacement(*target, QSizeF(size()));
    dimming_->setGeometry(rect());
    dimming_->showHole(*target, placement);
    dimming_->raise();
    card_->showStep(*step, placement);
}

void CoachmarkHost::hideOverlay() {
    shown_.reset();
    dimming_->hide();
    card_->hide();
}

// Only observes: each path returns the base class's answer, so no event is withheld from its
// widget.
bool CoachmarkHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ &&
        (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked)) {
        blocked_ = event->type() == QEvent::WindowBlocked;
        refresh();
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::ParentChange:
            // The chain of ancestors changed; filters are not touched while one runs.
            QMetaObject::invokeMethod(
                this, [this] { watchCandidates(); }, Qt::QueuedConnection);
            // The overlay is updated at once, while the new chain is picked up by the queued call.
            refresh();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            refresh();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

// The window is looked up on show because the host may be built without a parent and put into a
// window later, or moved to another one.
void CoachmarkHost::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (window_ == window())
        return;
    if (window_)
        window_->removeEventFilter(this);
    window_ = window();
    window_->installEventFilter(this);
    blocked_ = false;
}

void CoachmarkHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (controller_.activeStep())
        refresh();
}

}  // namespace vantrel::app
