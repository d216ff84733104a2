/*
 * Presents suggested keywords in a dialog where the user ticks terms and adds them. Showing the
 * sheet starts the model, each changed signal runs refresh(), and refresh() maps the phase to a
 * page of frame_ and syncs rows, ticks, footer and save notice. Ticks go to the model and come
 * back through refresh(), so the model holds the selection and the checkboxes mirror it. Whichever
 * way the dialog finishes, done() closes the model first.
 */
#include "Vantrel/ASO/Views/SuggestKeywordsSheet.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vantrel/ASO/Views/ListingViewParts.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Design/SheetNotice.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace {

using DesignTokens::Palette;
using Model = SuggestKeywordsModel;

// Serves both as the scale given to relevanceFill() and as the drawn track's length, so fill and
// track stay comparable.
constexpr double trackWidth = 80;

// The relevance track with its fill, which may run past the track's end.
class RelevanceBar : public QWidget {
public:
    // Painting is clipped to the widget, so it has to grow with a long fill: a fill of 90 makes it
    // 90 wide while the track stays 80. A shorter fill leaves it at 80.
    RelevanceBar(std::int64_t relevance, QWidget* parent) : QWidget(parent), relevance_(relevance) {
        setFixedSize(static_cast<int>(std::max(trackWidth, Model::relevanceFill(relevance, trackWidth))), 6);
    }

protected:
    // Draws the track first and the fill over it. The palette is fetched on each paint, and
    // toneRole() names the member to read from it, so a repaint uses the current colours.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const auto& colors = paletteFor(*this);
        painter.setBrush(colors.chip.qcolor());
        painter.drawRoundedRect(QRectF(0, 0, trackWidth, 6), 2, 2);
        const double fill = Model::relevanceFill(relevance_, trackWidth);
        // A fill of zero or less leaves the bare track.
        if (fill > 0) {
            painter.setBrush((colors.*toneRole(Model::relevanceTone(relevance_))).qcolor());
            painter.drawRoundedRect(QRectF(0, 0, fill, 6), 2, 2);
        }
    }

private:
    std::int64_t relevance_;
};

}  // namespace

SuggestKeywordsSheet::SuggestKeywordsSheet(ManagedApp app, std::string country,
                                           SuggestKeywordsModel::Services services, QWidget* parent)
    : QDialog(parent),
      model_(new SuggestKeywordsModel(std::move(app), std::move(country), std::move(services), this)),
      frame_(*this, {QStringLiteral("sparkles"), QStringLiteral("AI keyword suggestions"),
                     QStringLiteral("Gathering context for the prompt…"),
                     QStringLiteral("Asking Kestrio — this usually takes 5–15s."),
                     QStringLiteral("Couldn't get suggestions")}) {
    setWindowTitle(QStringLiteral("AI keyword suggestions"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(640, 540);
    frame_.subtitle()->setObjectName(QStringLiteral("contextSummary"));
    connect(frame_.retryButton(), &QPushButton::clicked, this, [this] { model_->retry(); });
    rowsLayout_ = frame_.readyLayout();
    rowsLayout_->setContentsMargins(0, 4, 0, 4);
    rowsLayout_->setSpacing(0);
    // rebuildRows() relies on this stretch being the last item: it clears down to one item and
    // inserts rows in front of it.
    rowsLayout_->addStretch(1);

    notice_ = new SheetNotice(SheetNotice::Kind::danger, QString(), std::nullopt, this);
    notice_->setObjectName(QStringLiteral("saveNotice"));
    // The box carries the notice's margins, so hiding the box instead of the notice leaves no
    // empty strip above the footer.
    auto* noticeBox = new QWidget(this);
    auto* noticeRow = new QVBoxLayout(noticeBox);
    noticeRow->setContentsMargins(16, 8, 16, 8);
    noticeRow->addWidget(notice_);
    frame_.addAboveFooter(noticeBox);
    noticeBox->setVisible(false);

    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    frame_.footerRow()->addWidget(cancel_);
    add_ = new QPushButton(QStringLiteral("Add selected"), this);
    setButtonStyle(*add_, ButtonStyleKind::ship);
    add_->setDefault(true);
    connect(add_, &QPushButton::clicked, this, &SuggestKeywordsSheet::addSelected);
    frame_.footerRow()->addWidget(add_);

    connect(model_, &SuggestKeywordsModel::changed, this, &SuggestKeywordsSheet::refresh);
    // Sets the initial page and button state; it comes last because it uses the widgets made
    // above.
    refresh();
}

// Starting here and not in the constructor means a sheet that is built but not shown does not
// start the model.
void SuggestKeywordsSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    model_->start();
}

// accept(), reject() and Escape all end in this virtual call, so closing the model here covers
// each of them.
void SuggestKeywordsSheet::done(int result) {
    model_->close();
    QDialog::done(result);
}

std::vector<QCheckBox*> SuggestKeywordsSheet::checkBoxes() const {
    std::vector<QCheckBox*> boxes;
    for (const auto& row : rows_)
        boxes.push_back(row.box);
    return boxes;
}

// Closes the sheet only if the model reports success. Otherwise it stays open with the selection
// on screen, and refresh() shows any saveError() in the notice.
void SuggestKeywordsSheet::addSelected() {
    if (model_->selected().empty())
        return;
    if (model_->addSelected())
        accept();
}

// Brings the page, rows, footer and notice in line with the model. The rows are rebuilt before the
// loop below, so that it ticks the current checkboxes.
void SuggestKeywordsSheet::refresh() {
    using Phase = Model::Phase;
    using Page = AdvisorSheetFrame::Page;
    frame_.subtitle()->setText(model_->contextSummary());
    frame_.subtitle()->setVisible(!model_->contextSummary().isEmpty());
    switch (model_->phase()) {
        case Phase::preparingContext:
            frame_.show(Page::preparing);
            break;
        case Phase::asking:
            frame_.show(Page::asking);
            break;
        case Phase::failed:
            frame_.show(Page::failed, model_->failureMessage());
            break;
        case Phase::ready:
            frame_.show(Page::ready);
            break;
    }
    rebuildRows();
    for (const auto& row : rows_) {
        const bool on = model_->selected().contains(row.term);
        // toggle() is given the term but no on or off value, so a signal from setChecked() would
        // change the selection that is being displayed. The blocker prevents that.
        const QSignalBlocker quiet(row.box);
        row.box->setChecked(on);
        row.panel->setFill(&Palette::ship, on ? 0.06 : 0);
    }
    const bool ready = model_->phase() == Phase::ready;
    frame_.footerText()->setVisible(ready);
    frame_.footerText()->setText(model_->selectedText());
    add_->setEnabled(!model_->selected().empty());
    notice_->setText(model_->saveError());
    notice_->parentWidget()->setVisible(!model_->saveError().isEmpty());
}

// Rebuilds the list when the ordered terms or their tracked flags differ from those last shown.
// Outside the ready phase the list counts as empty, which clears old rows.
void SuggestKeywordsSheet::rebuildRows() {
    const auto suggestions =
        model_->phase() == Model::Phase::ready ? model_->displayOrder() : std::vector<KeywordSuggestion>{};
    std::vector<std::pair<std::string, bool>> shown;
    for (const auto& suggestion : suggestions)
        shown.emplace_back(suggestion.term, model_->isAlreadyTracked(suggestion.term));
    // A term whose flag goes from false to true counts as a difference, because its badge and
    // disabled checkbox are set during the build. A changed tick does not, and refresh() handles
    // it in place.
    if (shown == shownRows_)
        return;
    shownRows_ = shown;
    // Stops at one item to keep the trailing stretch.
    while (rowsLayout_->count() > 1) {
        QLayoutItem* item = rowsLayout_->takeAt(0);
        // Deletion is deferred because this can run inside a signal from a checkbox in one of
        // these rows, which must outlive that call.
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    rows_.clear();
    QWidget* list = rowsLayout_->parentWidget();
    int at = 0;
    for (const auto& suggestion : suggestions) {
        const bool tracked = model_->isAlreadyTracked(suggestion.term);
        auto* panel = new RoundedPanel(&Palette::ship, 0, std::nullopt, 0, list);
        auto* line = new QHBoxLayout(panel);
        line->setContentsMargins(16, 10, 16, 10);
        line->setSpacing(12);
        auto* box = new QCheckBox(panel);
        box->setAccessibleName(QString::fromStdString(suggestion.term));
        // A term that is already tracked stays listed but cannot be ticked.
        box->setEnabled(!tracked);
        // The connection outlives the local suggestions list, so the lambda needs its own copy of
        // the term.
        const std::string term = suggestion.term;
        connect(box, &QCheckBox::toggled, this, [this, term] { model_->toggle(term); });
        line->addWidget(box, 0, Qt::AlignTop);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        top->addWidget(plainLabel(QString::fromStdString(suggestion.term),
                                  designFont(calloutPoints, QFont::Medium), &Palette::text, panel));
        if (tracked)
            top->addWidget(capsuleBadge(QStringLiteral("already tracked"),
                                        designFont(10, QFont::Normal, FontDesign::monospaced),
                                        &Palette::textDim, 0.2, panel));
        top->addStretch(1);
        texts->addLayout(top);
        auto* rationale = plainLabel(QString::fromStdString(suggestion.rationale), designFont(11),
                                     &Palette::textDim, panel);
        rationale->setWordWrap(true);
        texts->addWidget(rationale);
        line->addLayout(texts, 1);

        auto* relevance = new QWidget(panel);
        relevance->setFixedWidth(96);
        auto* column = new QVBoxLayout(relevance);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        QFont label = designFont(10, QFont::DemiBold);
        label.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        column->addWidget(new TokenLabel(QStringLiteral("REL"), label, &Palette::textFaint, relevance), 0,
                          Qt::AlignRight);
        column->addWidget(new RelevanceBar(suggestion.relevance, relevance), 0, Qt::AlignRight);
        column->addWidget(new TokenLabel(QString::number(suggestion.relevance),
                                         designFont(11, QFont::Normal, FontDesign::monospaced),
                                         toneRole(Model::relevanceTone(suggestion.relevance)), relevance),
                          0, Qt::AlignRight);
        line->addWidget(relevance, 0, Qt::AlignTop);

        // Each suggestion takes two places, its panel and a hairline: two suggestions fill
        // positions 0 to 3 and the stretch ends up at 4.
        rowsLayout_->insertWidget(at++, panel);
        rowsLayout_->insertWidget(at++, hairline(list));
        rows_.push_back({suggestion.term, box, panel});
    }
}

}  // namespace vantrel::app
