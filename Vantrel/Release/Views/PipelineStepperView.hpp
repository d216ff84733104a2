// Vantrel/Release/Views/PipelineStepperView.hpp
//
// The release pipeline as a card on the app screen: the row of steps, the checklist of the step the
// user opened (only while that step has items; the open step stays marked when its items go), a
// separator, and the "NEXT" row with the hint's body on at most two lines and one button carrying out
// the hint's action. The button's title and look are fixed by the action (the ship look for release
// and submit, the neutral one otherwise); there is no button without an action or without a handler.
// The card follows the scheme; its only state is which step is open, kept while the pipeline changes.
//
// Thread-safety: main thread only.
#pragma once

#include <functional>

#include <QWidget>

#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Release/ReleasePipeline.hpp"

class QPushButton;
class QVBoxLayout;

namespace vantrel::app {

class CardSurface;
class PipelineStepRow;
class TokenLabel;

class PipelineStepperView : public QWidget {
    Q_OBJECT
public:
    using ActionHandler = std::function<void(SidebarHint::Action)>;

    static QString buttonTitle(SidebarHint::Action action);
    static ButtonStyleKind buttonStyleFor(SidebarHint::Action action);

    // Without a handler no button is shown.
    explicit PipelineStepperView(ActionHandler onPrimaryAction, QWidget* parent = nullptr);

    void setPipeline(const ReleasePipeline& pipeline);
    const ReleasePipeline& pipeline() const { return pipeline_; }

    PipelineStepRow* stepRow() const { return steps_; }
    // Shown only while a step with items is open.
    QWidget* checklist() const { return checklist_; }
    TokenLabel* body() const { return body_; }
    QPushButton* actionButton() const { return button_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showChecklist();
    void showNext();

    ActionHandler onPrimaryAction_;
    ReleasePipeline pipeline_;
    CardSurface* surface_;
    PipelineStepRow* steps_;
    QWidget* checklist_;
    QVBoxLayout* checklistRows_;
    std::vector<ReleasePipeline::Item> shownItems_;
    TokenLabel* body_;
    QPushButton* button_;
};

}  // namespace vantrel::app
