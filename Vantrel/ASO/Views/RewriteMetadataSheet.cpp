/*
 * Shows the metadata rewrite as a dialog whose visible state is read from the model. Buttons and
 * checkboxes call the model, its changed signal runs refresh(), and refresh() picks the page, the
 * footer buttons and their enabled state from the current step. Target rows, variant cards and the
 * apply banner are each compared with a remembered copy of what was last shown and rebuilt when it
 * differs, while ticks, fills and pick labels are updated in place. The constructor has to create
 * all the pages before the first refresh(), which uses them without null checks.
 */
#include "Vantrel/ASO/Views/RewriteMetadataSheet.hpp"

#include <cmath>

#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Core/Foundation/Text.hpp"
#include "Vantrel/ASO/Views/FieldValueView.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Design/ScrollingPage.hpp"
#include "Vantrel/Design/SymbolButton.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace {

using DesignTokens::ColorRole;
using DesignTokens::Palette;
using Model = RewriteMetadataModel;
using ApplyKind = Model::ApplyState::Kind;

// Turns the model's count tone into a palette member for the character counter. The return after
// the switch covers a value outside the enumerators, which gets the ordinary dim colour.
ColorRole countRole(Model::CountTone tone) {
    switch (tone) {
        case Model::CountTone::secondary:
            return &Palette::textDim;
        case Model::CountTone::warning:
            return &Palette::warning;
        case Model::CountTone::danger:
            return &Palette::danger;
    }
    return &Palette::textDim;
}

// The plain shadow gives one flat line instead of a sunken or raised edge.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// Outside text (keyword terms, AI replies) shown as it is.
TokenLabel* plain(const QString& text, const QFont& font, ColorRole role, QWidget* parent) {
    // A label left on automatic format would render text that looks like markup as rich text;
    // plain format shows the characters themselves.
    auto* label = new TokenLabel(text, font, role, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A small monospaced pill: a label in the tertiary colour, then its value in `valueRole`.
QWidget* statPill(const QString& label, const QString& value, ColorRole valueRole, QWidget* parent) {
    auto* pill = new RoundedPanel(&Palette::chip, 1, std::nullopt, 8, parent);
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(6, 1, 6, 1);
    row->setSpacing(4);
    const QFont font = designFont(10, QFont::Normal, FontDesign::monospaced);
    row->addWidget(new TokenLabel(label, font, &Palette::textFaint, pill));
    row->addWidget(new TokenLabel(value, font, valueRole, pill));
    // Keeps the pill at its size hint, so spare width goes to the row's stretch and not to the
    // chip background.
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pill;
}

}  // namespace

// Builds the header, the four step pages and the footer once, then leaves it to refresh() to
// choose what is visible. The model is a child of the dialog, so the button lambdas can use model_
// for as long as the dialog exists.
RewriteMetadataSheet::RewriteMetadataSheet(ManagedApp app, std::string country,
                                           RewriteMetadataModel::Services services, QWidget* parent)
    : QDialog(parent),
      model_(new RewriteMetadataModel(std::move(app), std::move(country), std::move(services), this)) {
    setWindowTitle(QStringLiteral("AI metadata rewrite"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(720, 540);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header.
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 16, 16, 16);
    headerRow->setSpacing(10);
    headerRow->addWidget(new SymbolView(QStringLiteral("wand.and.stars"), 18, &Palette::ship, header));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new TokenLabel(QStringLiteral("AI metadata rewrite"), designFont(15, QFont::DemiBold),
                                     &Palette::text, header));
    caption_ = new TokenLabel(QString(), designFont(11), &Palette::textDim, header);
    caption_->setObjectName(QStringLiteral("caption"));
    titles->addWidget(caption_);
    headerRow->addLayout(titles, 1);
    close_ = new QPushButton(QStringLiteral("Close"), header);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one by focus or order. Turning that off lets setDefault() in refresh() decide what Enter
    // does.
    close_->setAutoDefault(false);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);  // Escape rejects too
    headerRow->addWidget(close_);
    layout->addWidget(header);
    layout->addWidget(divider(this));

    // Content by step.
    pages_ = new QStackedWidget(this);
    auto* targets = new QWidget;
    // Kept so that buildTargets() can fill the page later. The margins are zero because each row
    // brings its own padding, which lets a ticked row's tint span the full width.
    targetsLayout_ = new QVBoxLayout(targets);
    targetsLayout_->setContentsMargins(0, 0, 0, 0);
    targetsLayout_->setSpacing(0);
    targetsPage_ = scrollingPage(targets, pages_);
    pages_->addWidget(targetsPage_);

    generatingPage_ = new QWidget(pages_);
    auto* generating = new QVBoxLayout(generatingPage_);
    generating->setContentsMargins(40, 40, 40, 40);
    generating->addStretch(1);
    auto* progress = new QProgressBar(generatingPage_);
    // A range of 0 to 0 puts QProgressBar in busy mode, as there is no percentage to show.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(240);
    generating->addWidget(progress, 0, Qt::AlignHCenter);
    generating->addWidget(new TokenLabel(QStringLiteral("Generating variants…"), designFont(calloutPoints),
                                         &Palette::textDim, generatingPage_),
                          0, Qt::AlignHCenter);
    generating->addStretch(1);
    pages_->addWidget(generatingPage_);

    auto* variants = new QWidget;
    variantsLayout_ = new QVBoxLayout(variants);
    variantsLayout_->setContentsMargins(16, 16, 16, 16);
    variantsLayout_->setSpacing(16);
    // This stretch must stay the last item: it pushes the cards to the top, and buildVariants()
    // inserts in front of it by using count() - 1.
    variantsLayout_->addStretch(1);
    variantsPage_ = scrollingPage(variants, pages_);
    pages_->addWidget(variantsPage_);

    failedPage_ = new QWidget(pages_);
    auto* failed = new QVBoxLayout(failedPage_);
    failed->setContentsMargins(40, 40, 40, 40);
    failed->setSpacing(10);
    failed->addStretch(1);
    failed->addWidget(
        new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 36, &Palette::warning, failedPage_),
        0, Qt::AlignHCenter);
    failed->addWidget(new TokenLabel(QStringLiteral("Generation failed"), designFont(14, QFont::DemiBold),
                                     &Palette::text, failedPage_),
                      0, Qt::AlignHCenter);
    failureText_ = plain(QString(), designFont(calloutPoints), &Palette::textDim, failedPage_);
    failureText_->setObjectName(QStringLiteral("failureText"));
    // Wrapping together with the width cap breaks a long message into lines instead of widening
    // the dialog.
    failureText_->setWordWrap(true);
    failureText_->setAlignment(Qt::AlignHCenter);
    failureText_->setMaximumWidth(480);
    failed->addWidget(failureText_, 0, Qt::AlignHCenter);
    auto* backToTargets = new QPushButton(QStringLiteral("Back to targets"), failedPage_);
    backToTargets->setAutoDefault(false);
    // Going back is a model call, not a page switch. The page follows when refresh() reads the new
    // step, so pages_ has one place that sets it.
    connect(backToTargets, &QPushButton::clicked, this, [this] { model_->backToTargets(); });
    failed->addWidget(backToTargets, 0, Qt::AlignHCenter);
    failed->addStretch(1);
    pages_->addWidget(failedPage_);
    layout->addWidget(pages_, 1);
    layout->addWidget(divider(this));

    // Footer.
    auto* footer = new QWidget(this);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(16, 16, 16, 16);
    footerRow->setSpacing(8);
    footerText_ = new TokenLabel(QString(), designFont(calloutPoints), &Palette::textDim, footer);
    footerText_->setObjectName(QStringLiteral("footerText"));
    footerRow->addWidget(footerText_);
    footerRow->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), footer);
    generate_ = new QPushButton(QStringLiteral("Generate variants"), footer);
    back_ = new QPushButton(QStringLiteral("Back"), footer);
    apply_ = new QPushButton(QStringLiteral("Apply to draft"), footer);
    done_ = new QPushButton(QStringLiteral("Done"), footer);
    // All five buttons exist from the start and refresh() shows a subset for each step. Hidden
    // ones take no room in the row, so the rest stay together at the right.
    for (auto* button : {cancel_, generate_, back_, apply_, done_}) {
        button->setAutoDefault(false);
        footerRow->addWidget(button);
    }
    setButtonStyle(*generate_, ButtonStyleKind::ship);
    setButtonStyle(*done_, ButtonStyleKind::ship);
    // Cancel and Done only close the dialog. Applying a variant is a separate action through the
    // model, not a consequence of accepting.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    connect(generate_, &QPushButton::clicked, this, [this] { model_->generateVariants(); });
    connect(back_, &QPushButton::clicked, this, [this] { model_->backToTargets(); });
    connect(apply_, &QPushButton::clicked, this, [this] { model_->applyPickedVariant(); });
    layout->addWidget(footer);

    // The first refresh() is called directly, without waiting for a change, and comes last because
    // it touches widgets from every section above.
    connect(model_, &RewriteMetadataModel::changed, this, &RewriteMetadataSheet::refresh);
    refresh();
}

// Brings the sheet in line with the model; repeating it with an unchanged model rebuilds nothing.
// While generating, no footer button is visible and Close or Escape is the way out. After a
// failure, Cancel is shown and the page has its own button back to the targets.
void RewriteMetadataSheet::refresh() {
    using Step = RewriteMetadataModel::Step;
    const Step step = model_->step();
    caption_->setText(model_->caption());
    // Runs on every step, not just pickTargets, so the rows and ticks are already current when
    // that page comes back.
    buildTargets();
    switch (step) {
        case Step::pickTargets:
            pages_->setCurrentWidget(targetsPage_);
            break;
        case Step::generating:
            pages_->setCurrentWidget(generatingPage_);
            break;
        case Step::pickVariant:
            // The cards are brought up to date before the page is raised, so the switch does not
            // show a previous set.
            buildVariants();
            pages_->setCurrentWidget(variantsPage_);
            break;
        case Step::failed:
            failureText_->setText(model_->failureMessage());
            pages_->setCurrentWidget(failedPage_);
            break;
    }

    footerText_->setVisible(step == Step::pickTargets || step == Step::pickVariant);
    // The generating and failed steps also get pickedText() here, but the label is hidden on both.
    footerText_->setText(step == Step::pickTargets ? model_->selectionText() : model_->pickedText());
    cancel_->setVisible(step == Step::pickTargets || step == Step::failed);
    generate_->setVisible(step == Step::pickTargets);
    generate_->setEnabled(model_->canGenerate());
    // Generate is the default while picking targets, Done while picking a variant, and the other
    // two steps have none. Apply is left out, so Enter on the variants page closes the sheet
    // instead of applying.
    generate_->setDefault(step == Step::pickTargets);
    back_->setVisible(step == Step::pickVariant);
    apply_->setVisible(step == Step::pickVariant);
    apply_->setEnabled(model_->canApply());
    apply_->setToolTip(model_->applyTooltip());
    done_->setVisible(step == Step::pickVariant);
    done_->setDefault(step == Step::pickVariant);
}

// Works in two parts: rows are rebuilt when the ordered keyword ids differ from those last shown,
// then ticks and tints are copied from the model on every call. A changed tick alone keeps the
// widgets, which matters because this can run from inside the toggled signal of one of those
// checkboxes.
void RewriteMetadataSheet::buildTargets() {
    std::vector<std::string> ids;
    for (const auto& target : model_->targets())
        ids.push_back(target.keyword.id);
    // The empty() test covers a first call without targets: ids and shownTargetIds_ are then both
    // empty and equal, yet the hint label must still be made. Once that label is in targetRows_,
    // later calls skip the rebuild.
    if (ids != shownTargetIds_ || targetRows_.empty()) {
        shownTargetIds_ = ids;
        // Empties the layout including its final stretch, whose item has no widget, so the first
        // delete gets null and does nothing. takeAt() gives up the item, which is why it is
        // deleted here too.
        while (QLayoutItem* item = targetsLayout_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // Both vectors point at widgets that have just been deleted, so they are cleared before
        // new ones go in.
        targetRows_.clear();
        targetBoxes_.clear();
        QWidget* list = targetsLayout_->parentWidget();
        if (model_->targets().empty()) {
            auto* empty =
                new TokenLabel(QStringLiteral("This app has no tracked keywords yet — add a few in the "
                                              "Keywords sub-tab first, then come back here."),
                               designFont(calloutPoints), &Palette::textDim, list);
            empty->setWordWrap(true);
            empty->setAlignment(Qt::AlignHCenter);
            empty->setContentsMargins(40, 40, 40, 40);
            targetsLayout_->addWidget(empty);
            targetRows_.push_back(empty);
        }
        for (const auto& target : model_->targets()) {
            // Starts fully transparent; the loop at the end sets 0.06 for a ticked row. The
            // checkbox must stay a direct child of this panel, because that loop reaches the panel
            // through parentWidget().
            auto* row = new RoundedPanel(&Palette::ship, 0, std::nullopt, 0, list);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(16, 8, 16, 8);
            line->setSpacing(10);
            auto* box = new QCheckBox(row);
            box->setAccessibleName(QString::fromStdString(target.keyword.term));
            // The lambda needs its own copy of the id, since target is a loop reference and the
            // connection lasts as long as the checkbox.
            const std::string id = target.keyword.id;
            connect(box, &QCheckBox::toggled, this, [this, id](bool on) { model_->toggleTarget(id, on); });
            line->addWidget(box, 0, Qt::AlignTop);
            auto* column = new QVBoxLayout;
            column->setSpacing(4);
            auto* top = new QHBoxLayout;
            top->setSpacing(6);
            top->addWidget(plain(QString::fromStdString(target.keyword.term),
                                 designFont(calloutPoints, QFont::Medium), &Palette::text, row));
            auto* country = new RoundedPanel(&Palette::chip, 1, std::nullopt, 7, row);
            auto* countryRow = new QHBoxLayout(country);
            countryRow->setContentsMargins(6, 1, 6, 1);
            countryRow->addWidget(plain(QString::fromStdString(text::uppercased(target.keyword.country)),
                                        designFont(10, QFont::Normal, FontDesign::monospaced),
                                        &Palette::textDim, country));
            top->addWidget(country);
            top->addStretch(1);
            column->addLayout(top);
            // A keyword with no latest reading gets no pills at all.
            if (target.latest) {
                auto* pills = new QHBoxLayout;
                pills->setSpacing(6);
                pills->addWidget(
                    statPill(QStringLiteral("Pop"), Model::popText(*target.latest), &Palette::ship, row));
                pills->addWidget(statPill(QStringLiteral("Rank"), Model::rankText(*target.latest),
                                          &Palette::success, row));
                pills->addStretch(1);
                column->addLayout(pills);
            }
            line->addLayout(column, 1);
            targetsLayout_->addWidget(row);
            targetRows_.push_back(row);
            targetBoxes_.push_back(box);
            auto* rule = divider(list);
            targetsLayout_->addWidget(rule);
            // targetRows_ holds the rules as well as the rows: two keywords give four entries but
            // two checkboxes. Use targetBoxes_ to index by target.
            targetRows_.push_back(rule);
        }
        targetsLayout_->addStretch(1);
    }
    // The boxes were added in targets() order and the ids have just been compared, so the same
    // index means the same keyword. With no targets the loop does not run and the hint label is
    // left alone.
    std::size_t index = 0;
    for (const auto& target : model_->targets()) {
        const bool ticked = model_->isSelected(target.keyword.id);
        QCheckBox* box = targetBoxes_[index];
        // Without the blocker, setChecked() would emit toggled and send the model's own state back
        // to it through toggleTarget().
        const QSignalBlocker quiet(box);
        box->setChecked(ticked);
        static_cast<RoundedPanel*>(box->parentWidget())->setFill(&Palette::ship, ticked ? 0.06 : 0);
        ++index;
    }
}

// Shows the apply state above the cards: nothing when idle, a busy bar while applying, otherwise a
// symbol, the model's message and a dismiss button. shownBanner_ remembers the state last handled.
void RewriteMetadataSheet::buildBanner() {
    const auto& state = model_->applyState();
    // An unchanged banner is kept, so an unrelated refresh does not restart its busy bar. When
    // idle there is no banner to keep, and the call goes on to the second return with banner_
    // still null.
    if (banner_ && state == shownBanner_)
        return;
    delete banner_;
    banner_ = nullptr;
    shownBanner_ = state;
    if (state.kind == ApplyKind::idle)
        return;
    QWidget* page = variantsLayout_->parentWidget();
    // Idle has already returned, so whatever is neither applying nor success takes the warning
    // tint.
    const ColorRole tint = state.kind == ApplyKind::applying  ? &Palette::ship
                           : state.kind == ApplyKind::success ? &Palette::success
                                                              : &Palette::warning;
    auto* banner = new RoundedPanel(tint, 0.1, std::nullopt, 8, page);
    banner->setObjectName(QStringLiteral("applyBanner"));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);
    if (state.kind == ApplyKind::applying) {
        auto* progress = new QProgressBar(banner);
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedWidth(60);
        row->addWidget(progress);
        row->addWidget(new TokenLabel(QStringLiteral("Applying to App Store Connect…"),
                                      designFont(calloutPoints), &Palette::text, banner));
        row->addStretch(1);
    } else {
        const bool success = state.kind == ApplyKind::success;
        row->setAlignment(Qt::AlignTop);
        row->addWidget(new SymbolView(success ? QStringLiteral("checkmark.circle.fill")
                                              : QStringLiteral("exclamationmark.triangle.fill"),
                                      13, success ? &Palette::success : &Palette::warning, banner),
                       0, Qt::AlignTop);
        auto* message = plain(state.message, designFont(calloutPoints), &Palette::text, banner);
        message->setObjectName(QStringLiteral("bannerMessage"));
        message->setWordWrap(true);
        row->addWidget(message, 1);
        auto* dismiss = new SymbolButton(
            QStringLiteral("xmark.circle.fill"), 13, QSize(20, 20),
            [](const QWidget& w) { return paletteFor(w).textDim.qcolor(); }, banner);
        dismiss->setObjectName(QStringLiteral("dismissBanner"));
        dismiss->setToolTip(QStringLiteral("Dismiss"));
        connect(dismiss, &QAbstractButton::clicked, this, [this] { model_->dismissApplyBanner(); });
        row->addWidget(dismiss, 0, Qt::AlignTop);
    }
    // Position 0 puts the banner above the cards and leaves the stretch last, so count() - 1 still
    // works for inserting cards.
    variantsLayout_->insertWidget(0, banner);
    banner_ = banner;
}

// Updates the banner, replaces the cards if the variants differ, then restyles each card for the
// picked index. While the variants stay the same, a pick changes only fills, outlines and button
// labels, and the clicked button survives its own click.
void RewriteMetadataSheet::buildVariants() {
    buildBanner();
    if (model_->variants() != shownVariants_ || cards_.size() != model_->variants().size()) {
        // Copied before the loop because variantCard() reads shownVariants_, not the model.
        shownVariants_ = model_->variants();
        // Deleting a card also removes it from the layout and destroys its pick and copy buttons,
        // so all three vectors are cleared together. The banner and the stretch stay.
        for (auto* card : cards_)
            delete card;
        cards_.clear();
        pickButtons_.clear();
        copyButtons_.clear();
        for (std::size_t i = 0; i < shownVariants_.size(); ++i) {
            QWidget* card = variantCard(i);
            // Inserts in front of the stretch. Without a banner the first card sees a count of 1
            // and goes to position 0, the second sees 2 and goes to 1; a banner shifts each by
            // one.
            variantsLayout_->insertWidget(variantsLayout_->count() - 1, card);
            cards_.push_back(card);
        }
    }
    const auto picked = model_->pickedVariantIndex();
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        const bool isPicked = picked == i;
        // The cast holds because variantCard() creates a RoundedPanel. It also adds one pick
        // button per card in the same order, so i serves both vectors.
        auto* card = static_cast<RoundedPanel*>(cards_[i]);
        card->setFill(&Palette::chip, isPicked ? 0.6 : 0.4);
        card->setOutline(isPicked ? RoundedPanel::Outline{&Palette::ship, 1, 2}
                                  : RoundedPanel::Outline{&Palette::borderStrong, 0.3, 1});
        pickButtons_[i]->setText(isPicked ? QStringLiteral("Picked") : QStringLiteral("Pick this"));
        setButtonStyle(*pickButtons_[i], isPicked ? ButtonStyleKind::ship : ButtonStyleKind::primaryGradient);
    }
}

// Builds the card for one entry of shownVariants_ and appends to pickButtons_ and copyButtons_ on
// the way. Call it once per index, in ascending order, after those vectors are cleared; the caller
// inserts the card and records it in cards_.
QWidget* RewriteMetadataSheet::variantCard(std::size_t index) {
    const MetadataRewrite& variant = shownVariants_[index];
    QWidget* page = variantsLayout_->parentWidget();
    auto* card = new RoundedPanel(&Palette::chip, 0.4, RoundedPanel::Outline{&Palette::borderStrong, 0.3, 1},
                                  12, page);
    card->setObjectName(QStringLiteral("variantCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new TokenLabel(QStringLiteral("Variant %1").arg(index + 1),
                                  designFont(14, QFont::DemiBold), &Palette::text, card));
    // This is a notice only: the pick button stays enabled for such a variant, and canApply()
    // decides about Apply.
    if (Model::isOverLimits(variant)) {
        auto* warning = new QWidget(card);
        warning->setObjectName(QStringLiteral("overLimits"));
        auto* warningRow = new QHBoxLayout(warning);
        warningRow->setContentsMargins(0, 0, 0, 0);
        warningRow->setSpacing(4);
        warningRow->addWidget(
            new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 11, &Palette::warning, warning));
        warningRow->addWidget(new TokenLabel(QStringLiteral("Over Apple's 30/30/100 limits"), designFont(11),
                                             &Palette::warning, warning));
        top->addWidget(warning);
    }
    top->addStretch(1);
    auto* pick = new QPushButton(QStringLiteral("Pick this"), card);
    pick->setAutoDefault(false);
    // The index can be captured because a changed variant list replaces the cards together with
    // these connections.
    connect(pick, &QPushButton::clicked, this, [this, index] { model_->selectVariant(index); });
    top->addWidget(pick);
    pickButtons_.push_back(pick);
    column->addLayout(top);

    // The three calls below fill this in title, subtitle, keywords order, so copyButtons_[1][2] is
    // the keywords copy button of the second card.
    std::vector<QWidget*> copies;
    column->addWidget(fieldRow(QStringLiteral("Title"), Model::titleLimit, variant.title, false, copies));
    column->addWidget(
        fieldRow(QStringLiteral("Subtitle"), Model::subtitleLimit, variant.subtitle, false, copies));
    column->addWidget(fieldRow(QStringLiteral("Keywords field"), Model::keywordsLimit, variant.keywordsField,
                               true, copies));
    copyButtons_.push_back(copies);
    auto* rationale =
        plain(QString::fromStdString(variant.rationale), designFont(11), &Palette::textDim, card);
    rationale->setWordWrap(true);
    column->addWidget(rationale);
    return card;
}

// Lays out one field as label over counter, then the value, then a copy button, which is appended
// to copies. The order of calls therefore sets the order of the buttons.
QWidget* RewriteMetadataSheet::fieldRow(const QString& label, std::size_t limit, const std::string& value,
                                        bool monospaced, std::vector<QWidget*>& copies) {
    // Has no parent yet; the card takes ownership when variantCard() adds the row to its layout.
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* labels = new QWidget(row);
    labels->setMinimumWidth(100);  // wider when the label needs it in the desktop font
    auto* stack = new QVBoxLayout(labels);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    QFont labelFont = designFont(9.5, QFont::DemiBold);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    stack->addWidget(new TokenLabel(label.toUpper(), labelFont, &Palette::textFaint, labels));
    // Counts graphemes, not bytes: an e followed by a combining acute accent counts as one, though
    // it takes three bytes in UTF-8. charCount() supplies both the text and the tone that
    // countRole() turns into a colour.
    const auto count = Model::charCount(text::graphemeCount(value), limit);
    auto* counter = new TokenLabel(count.text, designFont(10, QFont::Normal, FontDesign::monospaced),
                                   countRole(count.tone), labels);
    counter->setObjectName(QStringLiteral("charCount"));
    stack->addWidget(counter);
    line->addWidget(labels, 0, Qt::AlignTop);
    auto* text = new FieldValueView(
        QString::fromStdString(value),
        designFont(calloutPoints, QFont::Normal, monospaced ? FontDesign::monospaced : FontDesign::standard),
        row);
    line->addWidget(text, 1, Qt::AlignTop);
    auto* copy = new SymbolButton(
        QStringLiteral("doc.on.doc"), 13, QSize(22, 22),
        [](const QWidget& w) { return paletteFor(w).textDim.qcolor(); }, row);
    copy->setToolTip(QStringLiteral("Copy to clipboard"));
    // value refers into shownVariants_, which is overwritten when new variants arrive, so the
    // click handler captures its own copy. The whole field is copied, even when it is over the
    // limit.
    const QString copied = QString::fromStdString(value);
    connect(copy, &QAbstractButton::clicked, this,
            [copied] { QGuiApplication::clipboard()->setText(copied); });
    line->addWidget(copy, 0, Qt::AlignTop);
    copies.push_back(copy);
    return row;
}

}  // namespace vantrel::app
