// Vantrel/Release/Views/PipelineChecklistRow.hpp
//
// One item of the release pipeline's checklist: its mark as a small badge, its title and, wrapping
// under it as far as it needs, its finding. The texts are plain; colours follow the scheme.
//
// Thread-safety: main thread only.
#pragma once

#include <QWidget>

#include "Vantrel/Release/ReleasePipeline.hpp"

namespace vantrel::app {

class TokenLabel;

class PipelineChecklistRow : public QWidget {
    Q_OBJECT
public:
    PipelineChecklistRow(const ReleasePipeline::Item& item, QWidget* parent = nullptr);

    ReleasePipeline::Item::Mark mark() const { return mark_; }
    TokenLabel* title() const { return title_; }
    TokenLabel* detail() const { return detail_; }
    // Where the badge is drawn, in this row's coordinates.
    QRect badgeRect() const;

private:
    ReleasePipeline::Item::Mark mark_;
    QWidget* badge_;
    TokenLabel* title_;
    TokenLabel* detail_;
};

}  // namespace vantrel::app
