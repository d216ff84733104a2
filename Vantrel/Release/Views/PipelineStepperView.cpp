/*
 * Turns a pipeline value into the card's widgets and hands the user's button press to the handler.
 * setPipeline() stores the value first, passes its steps to the step row, then runs
 * showChecklist() and showNext(), which both read pipeline_ instead of taking arguments. A change
 * of the open step comes the other way: the row's expandedChanged signal runs showChecklist()
 * alone. The fixed widgets are built once in the constructor; later updates change their texts and
 * visibility and replace the checklist's rows.
 */
#include "Vantrel/Release/Views/PipelineStepperView.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vantrel/Design/CardSurface.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Release/Views/PipelineChecklistRow.hpp"
#include "Vantrel/Release/Views/PipelineStepRow.hpp"

namespace vantrel::app {

namespace {

using Action = SidebarHint::Action;

// A band in one palette colour, for the checklist and the separator.
class Band final : public QWidget {
public:
    Band(DesignTokens::ColorRole role, QWidget* parent) : QWidget(parent), role_(role) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // The role is a pointer to a palette member, resolved at each paint, so a repaint after a
        // scheme change picks up the new colour without the band being told.
        QPainter(this).fillRect(rect(), (paletteFor(*this).*role_).qcolor());
    }

private:
    DesignTokens::ColorRole role_;
};

}  // namespace

QString PipelineStepperView::buttonTitle(Action action) {
    switch (action) {
        case Action::release:
            return QStringLiteral("Release…");
        case Action::push:
            return QStringLiteral("Push changes");
        case Action::submit:
            return QStringLiteral("Submit for review");
        case Action::bump:
            return QStringLiteral("Bump version…");
        case Action::pull:
            return QStringLiteral("Pull");
        case Action::openHistory:
            return QStringLiteral("Open History");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new action has no title.
    return {};
}

ButtonStyleKind PipelineStepperView::buttonStyleFor(Action action) {
    return action == Action::release || action == Action::submit ? ButtonStyleKind::ship
                                                                 : ButtonStyleKind::primaryGradient;
}

PipelineStepperView::PipelineStepperView(ActionHandler onPrimaryAction, QWidget* parent)
    : QWidget(parent), onPrimaryAction_(std::move(onPrimaryAction)) {
    setObjectName(QStringLiteral("pipelineStepper"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The surface is in no layout: resizeEvent() gives it its size, and lower() keeps it behind
    // the content.
    surface_ = new CardSurface(this);
    surface_->lower();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    steps_ = new PipelineStepRow(this);
    layout->addWidget(steps_);
    connect(steps_, &PipelineStepRow::expandedChanged, this, &PipelineStepperView::showChecklist);

    checklist_ = new Band(&DesignTokens::Palette::chip, this);
    checklist_->setObjectName(QStringLiteral("pipelineChecklist"));
    checklistRows_ = new QVBoxLayout(checklist_);
    checklistRows_->setContentsMargins(0, 4, 0, 4);
    checklistRows_->setSpacing(0);
    // A hidden widget takes no room in the layout, so the separator then sits directly under the
    // steps.
    checklist_->hide();
    layout->addWidget(checklist_);

    auto* separatorRow = new QHBoxLayout;
    separatorRow->setContentsMargins(16, 0, 16, 0);
    auto* separator = new Band(&DesignTokens::Palette::border, this);
    separator->setFixedHeight(1);
    separatorRow->addWidget(separator);
    layout->addLayout(separatorRow);

    auto* next = new QHBoxLayout;
    next->setContentsMargins(16, 10, 16, 10);
    next->setSpacing(10);
    QFont nextFont = designFont(10.5, QFont::Bold);
    nextFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    auto* nextLabel =
        new TokenLabel(QStringLiteral("NEXT"), nextFont, &DesignTokens::Palette::textFaint, this);
    next->addWidget(nextLabel, 0, Qt::AlignVCenter);
    body_ = new TokenLabel(QString(), designFont(12.5), &DesignTokens::Palette::text, this);
    body_->setObjectName(QStringLiteral("pipelineNextBody"));
    body_->setMaximumLines(2);
    body_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    next->addWidget(body_, 1, Qt::AlignVCenter);
    next->addSpacing(8);
    button_ = new QPushButton(this);
    button_->setObjectName(QStringLiteral("pipelineAction"));
    setControlSize(*button_, ControlSize::small);
    button_->hide();
    next->addWidget(button_, 0, Qt::AlignVCenter);
    layout->addLayout(next);
    // Connected once; the action is read at the moment of the click, so the button follows the
    // pipeline last set.
    connect(button_, &QPushButton::clicked, this, [this] {
        if (onPrimaryAction_ && pipeline_.next.action)
            onPrimaryAction_(*pipeline_.next.action);
    });
    showNext();
}

void PipelineStepperView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    surface_->setGeometry(rect());
    surface_->lower();
}

void PipelineStepperView::setPipeline(const ReleasePipeline& pipeline) {
    // An equal pipeline is skipped, but not while there are no steps, so a first call with an
    // empty pipeline still runs through the whole update.
    if (pipeline == pipeline_ && !pipeline_.steps.empty())
        return;
    pipeline_ = pipeline;
    steps_->setSteps(pipeline_.steps);
    // Needed even when the open step stays the same, because its items may have changed with the
    // new pipeline.
    showChecklist();
    showNext();
}

void PipelineStepperView::showChecklist() {
    const auto open = steps_->expanded();
    const std::vector<ReleasePipeline::Item> items =
        open ? pipeline_.itemsFor(*open) : std::vector<ReleasePipeline::Item>{};
    // Rows are rebuilt only when the items differ, so an update that leaves them equal keeps the
    // existing row widgets.
    if (items != shownItems_) {
        shownItems_ = items;
        // takeAt() hands over the layout item, which does not own its widget, so both are deleted;
        // it returns null once the layout is empty, which ends the loop.
        while (auto* entry = checklistRows_->takeAt(0)) {
            delete entry->widget();
            delete entry;
        }
        for (const auto& item : shownItems_)
            checklistRows_->addWidget(new PipelineChecklistRow(item, checklist_));
    }
    // Empty covers both no open step and an open step without items.
    checklist_->setVisible(!shownItems_.empty());
}

void PipelineStepperView::showNext() {
    body_->setText(QString::fromStdString(pipeline_.next.body));
    const auto& action = pipeline_.next.action;
    button_->setVisible(action && onPrimaryAction_);
    // The old title and style stay on the button, which is hidden by now.
    if (!action)
        return;
    button_->setText(buttonTitle(*action));
    setButtonStyle(*button_, buttonStyleFor(*action));
}

}  // namespace vantrel::app
