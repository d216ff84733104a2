/*
 * Lays out the tour card once in the constructor and refills it on each call of showStep. Buttons
 * and shortcuts call the controller directly, so the card never changes the step itself: it shows
 * whatever it is next given. The placement passed to showStep is kept because painting happens
 * later and needs the arrow's side and position. The progress dots instead ask the controller for
 * the active step each time they paint.
 */
#include "Vantrel/Coachmarks/Views/CoachmarkCard.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "Vantrel/Coachmarks/Views/CoachmarkBubble.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/SymbolButton.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace {

constexpr double captionPoints = 10;
constexpr double title3Points = 15;

// Nine dots, 6 points wide and 5 apart, with 4 points on either side.
class ProgressDots : public QWidget {
public:
    ProgressDots(CoachmarkController& controller, QWidget* parent)
        : QWidget(parent), controller_(controller) {
        // With nine steps this is 4 + 54 + 40 + 4 = 102 points; paintEvent places the dots by the
        // same figures, so the two must change together.
        setFixedSize(4 + coachmarkStepCount * 6 + (coachmarkStepCount - 1) * 5 + 4, 6);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const auto& palette = paletteFor(*this);
        const auto active = controller_.activeStep();
        for (const auto step : allCoachmarkSteps) {
            const int raw = coachmarkRawValue(step);
            // With no active step the comparison is false for each dot, and the whole row is drawn
            // dim.
            painter.setBrush(step == active ? palette.ship.qcolor()
                                            : palette.textDim.withOpacity(0.3).qcolor());
            // A dot and its gap take 6 + 5 = 11 points: the last dot, raw value 8, starts at 4 +
            // 88 = 92 and ends at 98, which leaves the 4 points on the right.
            painter.drawEllipse(QRectF(4 + raw * 11, 0, 6, 6));
        }
    }

private:
    CoachmarkController& controller_;
};

QLabel* wrapped(const QString& objectName, const QFont& font, DesignTokens::ColorRole role, QWidget* parent) {
    auto* label = new TokenLabel({}, font, role, parent);
    label->setObjectName(objectName);
    // Plain text keeps Qt from reading anything in a title or body as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

}  // namespace

CoachmarkCard::CoachmarkCard(CoachmarkController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("coachmarkCard"));
    setFixedSize(static_cast<int>(CoachmarkMetrics::cardWidth),
                 static_cast<int>(CoachmarkMetrics::cardHeight));
    // The corners and the strip beside the arrow lie outside the bubble, and the dimming below has
    // to show through there.
    setAttribute(Qt::WA_TranslucentBackground);

    layout_ = new QVBoxLayout(this);
    layout_->setSpacing(10);
    // This stretch and the one at the end share the spare height, so a short text sits in the
    // middle of the fixed-size card.
    layout_->addStretch(1);

    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    QFont counterFont = designFont(captionPoints, QFont::Bold);
    counterFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    counter_ = new TokenLabel({}, counterFont, &DesignTokens::Palette::ship, this);
    counter_->setObjectName(QStringLiteral("coachmarkCounter"));
    header->addWidget(counter_);
    header->addStretch(1);
    close_ = new SymbolButton(
        QStringLiteral("xmark"), 11, QSize(19, 19),
        [](const QWidget& widget) { return paletteFor(widget).textDim.qcolor(); }, this);
    close_->setToolTip(QStringLiteral("Close tour (Esc)"));
    connect(close_, &QAbstractButton::clicked, &controller_, &CoachmarkController::dismiss);
    header->addWidget(close_);
    layout_->addLayout(header);

    title_ = wrapped(QStringLiteral("coachmarkTitle"), designFont(title3Points, QFont::DemiBold),
                     &DesignTokens::Palette::text, this);
    layout_->addWidget(title_);
    body_ = wrapped(QStringLiteral("coachmarkBody"), designFont(calloutPoints),
                    &DesignTokens::Palette::textDim, this);
    layout_->addWidget(body_);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(0);
    skip_ = new QPushButton(QStringLiteral("Skip"), this);
    skip_->setFlat(true);
    setButtonStyle(*skip_, ButtonStyleKind::ghost);
    // Neither Skip nor Next takes keyboard focus, so a click on them leaves it where it was in the
    // content.
    skip_->setFocusPolicy(Qt::NoFocus);
    connect(skip_, &QPushButton::clicked, &controller_, &CoachmarkController::dismiss);
    footer->addWidget(skip_);
    footer->addStretch(1);
    dots_ = new ProgressDots(controller_, this);
    footer->addWidget(dots_);
    footer->addStretch(1);
    next_ = new QPushButton(QStringLiteral("Next"), this);
    next_->setMinimumWidth(60);
    setButtonStyle(*next_, ButtonStyleKind::ship);
    setControlSize(*next_, ControlSize::regular);
    next_->setFocusPolicy(Qt::NoFocus);
    connect(next_, &QPushButton::clicked, &controller_, &CoachmarkController::advance);
    footer->addWidget(next_);
    layout_->addLayout(footer);
    layout_->addStretch(1);

    // Shortcuts of the whole window, but only while the card is up.
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The window context makes the keys work while the focus is in the content, outside the card.
    escape_->setContext(Qt::WindowShortcut);
    connect(escape_, &QShortcut::activated, &controller_, &CoachmarkController::dismiss);
    enter_ = new QShortcut(QKeySequence(Qt::Key_Return), this);
    enter_->setContext(Qt::WindowShortcut);
    connect(enter_, &QShortcut::activated, &controller_, &CoachmarkController::advance);
    // Both start disabled and follow the card's show and hide events, which leaves Esc and Return
    // to the content while no card is up.
    escape_->setEnabled(false);
    enter_->setEnabled(false);
}

// May be called again while the card is up, for a new step or just a new position, since it sets
// everything that depends on either. The placement's origin is taken in the parent's coordinates.
void CoachmarkCard::showStep(CoachmarkStep step, const CoachmarkPlacement& placement) {
    step_ = step;
    placement_ = placement;
    // Raw values start at 0 and the counter at 1, so history, with raw value 6, reads "STEP 7 OF
    // 9".
    counter_->setText(
        QStringLiteral("STEP %1 OF %2").arg(coachmarkRawValue(step) + 1).arg(coachmarkStepCount));
    title_->setText(coachmarkTitle(step));
    body_->setText(coachmarkBody(step));
    next_->setText(step == CoachmarkStep::ship ? QStringLiteral("Done") : QStringLiteral("Next"));
    // The arrow is drawn in 10 more points of padding on its side.
    const int padding = static_cast<int>(CoachmarkMetrics::cardPadding);
    const int arrowSide = padding + 10;
    const bool top = placement.side == CoachmarkBubbleSide::top;
    layout_->setContentsMargins(padding, top ? arrowSide : padding, padding, top ? padding : arrowSide);
    move(placement.cardOrigin.toPoint());
    // The dots hold no copy of the step, so they need a repaint to notice that it changed.
    dots_->update();
    QWidget::show();
    // The host raises the dimming just before this call, so the card has to come to the front
    // again after it.
    raise();
    update();
}

void CoachmarkCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A quarter point is half the width of the outline's pen, which keeps the whole stroke inside
    // the widget.
    const QPainterPath bubble = coachmarkBubblePath(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25),
                                                    placement_.side, placement_.arrowPosition);
    painter.fillPath(bubble, palette().color(QPalette::Window));
    painter.setPen(QPen(paletteFor(*this).text.withOpacity(0.1).qcolor(), 0.5));
    painter.drawPath(bubble);
}

// Qt also sends show and hide events when an ancestor is shown or hidden, so the keys go quiet
// along with the whole host and not just on a direct hide.
void CoachmarkCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    escape_->setEnabled(true);
    enter_->setEnabled(true);
}

void CoachmarkCard::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    escape_->setEnabled(false);
    enter_->setEnabled(false);
}

}  // namespace vantrel::app
