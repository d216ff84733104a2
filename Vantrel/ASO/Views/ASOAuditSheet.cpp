/*
 * Shows an AI review of one app's listing in a dialog that follows the phase of its model. The
 * constructor wires the buttons and the model's changed() signal to refresh(), the first show
 * starts the run, and refresh() then switches the frame's page to match the phase. Once a report
 * is ready, a fresh widget tree is built from it: the score card first, then a heading and cards
 * for each severity group. The ways of closing the dialog meet in done(), which closes the model
 * before the dialog finishes.
 */
#include "Vantrel/ASO/Views/ASOAuditSheet.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vantrel/ASO/Views/ListingViewParts.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace {

using DesignTokens::Palette;
using Model = ASOAuditModel;

// AbsoluteSpacing makes the value a distance in pixels added after each letter, so 0.5 is half a
// pixel and not half a percent.
QFont spacedFont(double points, QFont::Weight weight, double spacing) {
    QFont font = designFont(points, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

// A filled circle in a palette colour.
class Dot : public QWidget {
public:
    // The fixed 8 by 8 size keeps the layout from stretching the widget, which would turn the
    // circle into an oval.
    Dot(DesignTokens::ColorRole role, QWidget* parent) : QWidget(parent), role_(role) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The role is a pointer to a palette member, resolved at each paint. The dot therefore
        // takes the colour of the palette in force at that moment and stores none itself.
        painter.setBrush((paletteFor(*this).*role_).qcolor());
        painter.drawEllipse(QRectF(rect()));
    }

private:
    DesignTokens::ColorRole role_;
};

}  // namespace

// The model is a child of the sheet and goes with it. The frame gets its icon name, the title, and
// the texts for the preparing, asking and failed pages, in that order.
ASOAuditSheet::ASOAuditSheet(ManagedApp app, ASOAuditModel::Services services, QWidget* parent)
    : QDialog(parent),
      model_(new ASOAuditModel(std::move(app), std::move(services), this)),
      frame_(*this, {QStringLiteral("stethoscope"), QStringLiteral("Honest ASO review"),
                     QStringLiteral("Gathering app metadata + competitor signals…"),
                     QStringLiteral("Asking Kestrio for an honest review…"),
                     QStringLiteral("Couldn't generate audit")}) {
    setWindowTitle(QStringLiteral("Honest ASO review"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(720, 600);
    frame_.subtitle()->setText(model_->subtitleText());
    connect(frame_.retryButton(), &QPushButton::clicked, this, [this] { model_->retry(); });
    done_ = new QPushButton(QStringLiteral("Done"), this);
    setButtonStyle(*done_, ButtonStyleKind::ship);
    // As the default button, Done also answers Enter.
    done_->setDefault(true);
    // accept() ends in done(), so this button also closes the model and needs no call of its own.
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    frame_.footerRow()->addWidget(done_);

    connect(model_, &ASOAuditModel::changed, this, &ASOAuditSheet::refresh);
    // The signal only reports later changes, so this call puts the starting phase and the footer
    // text on screen.
    refresh();
}

// Qt sends a show event again when a hidden sheet is shown once more, so the model's start() must
// tolerate repeated calls.
void ASOAuditSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    model_->start();
}

// QDialog routes accept(), reject(), Escape and the window's close button through here. The model
// is closed first, so the run has been told to stop before finished() reaches any listener.
void ASOAuditSheet::done(int result) {
    model_->close();
    QDialog::done(result);
}

// Runs at each changed() of the model. In the ready phase every call rebuilds the whole report, so
// widgets inside it must not be kept by pointer across a change.
void ASOAuditSheet::refresh() {
    using Page = AdvisorSheetFrame::Page;
    switch (model_->phase()) {
        case Model::Phase::preparing:
            frame_.show(Page::preparing);
            break;
        case Model::Phase::asking:
            frame_.show(Page::asking);
            break;
        case Model::Phase::failed:
            frame_.show(Page::failed, model_->failureMessage());
            break;
        case Model::Phase::ready:
            // Deleting the widget also takes it out of the layout, so reports never pile up after
            // a retry. On the first report the pointer is null and the delete does nothing. The
            // ready phase must come with a report, because the next line dereferences it.
            delete report_;
            report_ = reportView(*model_->report());
            frame_.readyLayout()->addWidget(report_);
            frame_.show(Page::ready);
            break;
    }
    frame_.footerText()->setText(model_->findingsText());
}

// The view is made without a parent; refresh() gives it one by adding it to the frame's layout.
// Everything inside is parented to the view, so one delete frees the whole report.
QWidget* ASOAuditSheet::reportView(const AuditReport& report) {
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addWidget(scoreCard(report, view));
    for (const auto& group : Model::findingGroups(report.findings)) {
        const auto role = toneRole(Model::severityTone(group.severity));
        auto* heading = new QHBoxLayout;
        // The 8 pixels on top add to the column's spacing of 16, so a heading stands 24 below the
        // card before it but 16 above its own first card. That ties it to the group it names.
        heading->setContentsMargins(0, 8, 0, 0);
        heading->setSpacing(8);
        heading->addWidget(new Dot(role, view));
        heading->addWidget(new TokenLabel(Model::severityLabel(group.severity).toUpper(),
                                          spacedFont(11, QFont::Bold, 0.5), role, view));
        heading->addStretch(1);
        column->addLayout(heading);
        for (const auto& finding : group.findings)
            column->addWidget(findingCard(finding, view));
    }
    // Takes up the spare height, so a short report stays at the top and its cards are not pulled
    // apart.
    column->addStretch(1);
    return view;
}

// Puts the score on the left at its natural width and gives the verdict the rest of the row.
QWidget* ASOAuditSheet::scoreCard(const AuditReport& report, QWidget* parent) {
    auto* card =
        new RoundedPanel(&Palette::panel, 0.4, RoundedPanel::Outline{&Palette::border, 0.5, 1}, 12, parent);
    card->setObjectName(QStringLiteral("scoreCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(16);
    const QFont label = spacedFont(11, QFont::DemiBold, 0.4);
    auto* score = new QVBoxLayout;
    score->setSpacing(4);
    score->addWidget(
        new TokenLabel(QStringLiteral("CLAUDE'S HEALTH SCORE"), label, &Palette::textFaint, card));
    // The number's colour comes from the score itself through scoreTone(), independent of the
    // severities of the findings.
    auto* number = new TokenLabel(QString::number(report.healthScore), designFont(28, QFont::Bold),
                                  toneRole(Model::scoreTone(report.healthScore)), card);
    number->setObjectName(QStringLiteral("healthScore"));
    score->addWidget(number);
    score->addStretch(1);
    row->addLayout(score);
    auto* divider = hairline(card, true);
    divider->setFixedHeight(60);
    // A long verdict can make the row taller than the 60 pixel line. Aligned to the top, the line
    // starts level with the two captions; without the flag Qt would centre it.
    row->addWidget(divider, 0, Qt::AlignTop);
    auto* verdict = new QVBoxLayout;
    verdict->setSpacing(4);
    verdict->addWidget(new TokenLabel(QStringLiteral("VERDICT"), label, &Palette::textFaint, card));
    auto* summary =
        plainLabel(QString::fromStdString(report.summary), designFont(calloutPoints), &Palette::text, card);
    // With wrapping on, a long summary grows downwards and does not force the sheet wider.
    summary->setWordWrap(true);
    verdict->addWidget(summary);
    verdict->addStretch(1);
    row->addLayout(verdict, 1);
    return card;
}

// The outline uses the same severity role as the group's dot and heading, so a card still shows
// its severity when the heading has scrolled away.
QWidget* ASOAuditSheet::findingCard(const AuditFinding& finding, QWidget* parent) {
    const auto role = toneRole(Model::severityTone(finding.severity));
    auto* card = new RoundedPanel(&Palette::panel, 0.3, RoundedPanel::Outline{role, 0.4, 1}, 10, parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);
    column->addWidget(plainLabel(QString::fromStdString(finding.title), designFont(13, QFont::DemiBold),
                                 &Palette::text, card));
    auto* detail = plainLabel(QString::fromStdString(finding.detail), designFont(calloutPoints),
                              &Palette::textDim, card);
    detail->setWordWrap(true);
    column->addWidget(detail);
    auto* action = new QHBoxLayout;
    action->setSpacing(6);
    auto* arrow = new SymbolView(QStringLiteral("arrow.right.circle.fill"), 12, &Palette::ship, card);
    // One pixel of top margin lowers the arrow towards the middle of the first text line; the top
    // alignment keeps it there when the action wraps.
    arrow->setContentsMargins(0, 1, 0, 0);
    action->addWidget(arrow, 0, Qt::AlignTop);
    auto* step = plainLabel(QString::fromStdString(finding.action), designFont(calloutPoints, QFont::Medium),
                            &Palette::text, card);
    step->setWordWrap(true);
    action->addWidget(step, 1);
    column->addLayout(action);
    return card;
}

}  // namespace vantrel::app
