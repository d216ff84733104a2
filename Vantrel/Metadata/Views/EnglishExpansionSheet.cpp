/*
 * Builds a dialog with a fixed header, four stacked pages and a footer, then keeps it in step with
 * a model that owns the state. The widgets are made once in build(); from then on refresh() copies
 * the model's values into them each time the model reports a change, and refreshApplyBlock()
 * rebuilds the one part whose rows vary. Edits and button presses travel the other way, from the
 * widgets into the model, and come back to the screen through the same change signal. The widgets
 * must exist before the first refresh(), which uses their pointers without checking them.
 */
#include "Vantrel/Metadata/Views/EnglishExpansionSheet.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Core/Metadata/EnglishLocaleExpansion.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/SheetSectionLabel.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Metadata/Views/SheetParts.hpp"

namespace vantrel::app {

using DesignTokens::Palette;

namespace {

// The values double as page indexes of content_, so their order must match the order in which
// build() adds the pages: input is 0, generating 1, review 2 and failed 3. Moving a page in one
// place but not in the other would show the wrong page for a step.
enum Page { inputPage, generatingPage, reviewPage, failedPage };

// Gives back a pointer to a palette member, not a colour, so the label is told which role to use
// rather than a fixed value.
DesignTokens::ColorRole counterRole(EnglishExpansionModel::CounterTone tone) {
    switch (tone) {
        case EnglishExpansionModel::CounterTone::danger:
            return &Palette::danger;
        case EnglishExpansionModel::CounterTone::warning:
            return &Palette::warning;
        case EnglishExpansionModel::CounterTone::secondary:
            return &Palette::textDim;
    }
    // Reached when the tone matches none of the cases. With no default label in the switch, a
    // compiler can still point out a newly added tone that has no case.
    return &Palette::textDim;
}

// Text and tone come from one counterFor() result, so the number and its colour cannot disagree.
// The base field and the locale cards both use it.
void showCounter(TokenLabel& label, const std::string& text) {
    const auto counter = EnglishExpansionModel::counterFor(text);
    label.setText(counter.text);
    label.setColorRole(counterRole(counter.tone));
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// The content is built without a parent because setWidget() hands its ownership to the scroll
// area. The resizable setting makes the page follow the width of the viewport, which the
// word-wrapped labels need in order to wrap; otherwise the page would stay at its own size.
QScrollArea* scrolling(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

QProgressBar* spinner(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    // An equal minimum and maximum of 0 puts a QProgressBar into its busy mode, which shows
    // movement and no percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    return bar;
}

// The change handlers and the comparison in refresh() both read a field through this, so what is
// compared there is read in the same way as what the model was given.
std::string plain(const TokenTextEdit& edit) {
    return editedText(edit).toStdString();
}

}  // namespace

// Only makes the standard services and delegates, so both constructors share one path of setup.
EnglishExpansionSheet::EnglishExpansionSheet(const ManagedApp& app, std::optional<std::string> prefilledBase,
                                             std::shared_ptr<CoreStore> store, TaskPool& pool,
                                             QWidget* parent)
    : EnglishExpansionSheet(app, std::move(prefilledBase),
                            EnglishExpansionModel::Services::standard(app, store, pool), parent) {}

// The order matters: model_ is constructed before the body runs, because build() reads the
// prefilled keywords from it, and the change signal is connected once the widgets exist. The
// closing refresh() shows the starting state without waiting for the model to report a change.
EnglishExpansionSheet::EnglishExpansionSheet(const ManagedApp& app, std::optional<std::string> prefilledBase,
                                             EnglishExpansionModel::Services services, QWidget* parent)
    : QDialog(parent), model_(app, std::move(prefilledBase), std::move(services)) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("English locale expansion"));
    setMinimumSize(720, 600);
    build();
    connect(&model_, &EnglishExpansionModel::changed, this, &EnglishExpansionSheet::refresh);
    refresh();
}

// Uses find() so that an unknown locale yields nullptr. The subscript operator would insert an
// empty pair, and refresh() would then follow its null pointers.
TokenTextEdit* EnglishExpansionSheet::localeField(const std::string& locale) const {
    const auto found = cards_.find(locale);
    return found == cards_.end() ? nullptr : found->second.first;
}

// Creates each page once, whatever the current step is; a change of step only switches the visible
// page and buttons. Pages have no parent when made, since the stacked widget or a scroll area
// takes them over.
void EnglishExpansionSheet::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 16, 16, 16);
    headerLayout->setSpacing(10);
    headerLayout->addWidget(
        new SymbolView(QStringLiteral("globe.europe.africa.fill"), 20, &Palette::info, header));
    auto* titles = new QWidget(header);
    auto* titlesLayout = new QVBoxLayout(titles);
    titlesLayout->setContentsMargins(0, 0, 0, 0);
    titlesLayout->setSpacing(1);
    titlesLayout->addWidget(new TokenLabel(QStringLiteral("English locale expansion"),
                                           designFont(16, QFont::DemiBold), &Palette::text, titles));
    titlesLayout->addWidget(new TokenLabel(
        QStringLiteral("Fill en-US + en-GB + en-AU + en-CA with non-overlapping keywords for ~4× indexing."),
        designFont(10.5), &Palette::textDim, titles));
    headerLayout->addWidget(titles, 1);
    auto* close = new QPushButton(QStringLiteral("Close"), header);
    // Buttons in a QDialog are auto-default unless told otherwise, so Return could press Close. It
    // is turned off for each button of the sheet, which leaves refresh() to name the default one.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    headerLayout->addWidget(close);
    layout->addWidget(header);
    layout->addWidget(divider(this));

    content_ = new QStackedWidget(this);
    // Input.
    auto* input = new QWidget;
    auto* inputLayout = new QVBoxLayout(input);
    inputLayout->setContentsMargins(20, 20, 20, 20);
    inputLayout->setSpacing(16);
    auto* how = new TintedBox(&Palette::chip, 0.4, 14, input);
    how->content()->setSpacing(8);
    auto* howTitle = new QWidget(how);
    auto* howTitleLayout = new QHBoxLayout(howTitle);
    howTitleLayout->setContentsMargins(0, 0, 0, 0);
    howTitleLayout->setSpacing(6);
    howTitleLayout->addWidget(new SymbolView(QStringLiteral("sparkles"), 13, &Palette::text, howTitle));
    howTitleLayout->addWidget(new TokenLabel(QStringLiteral("How it works"), designFont(13, QFont::DemiBold),
                                             &Palette::text, howTitle));
    howTitleLayout->addStretch(1);
    how->content()->addWidget(howTitle);
    for (const char* paragraph :
         {"Apple stores the keywords field separately for each locale. en-US, en-GB, en-AU, en-CA each get "
          "their own "
          "100-char slot. By filling all four with **different** but coordinated terms, you can effectively "
          "index "
          "~400 chars of keywords for English-speaking users worldwide.",
          "Best practice: keep your top 2-3 priority terms in every locale, use region-specific spelling "
          "(colour vs "
          "color, CV vs resume), and let the rest of each locale's slot carry distinct long-tail terms."}) {
        auto* text = new TokenLabel(QString(), designFont(calloutPoints), &Palette::textDim, how);
        // The system's own text, with its emphasis.
        text->setTextFormat(Qt::MarkdownText);
        text->setText(QString::fromUtf8(paragraph));
        text->setWordWrap(true);
        how->content()->addWidget(text);
    }
    inputLayout->addWidget(how);
    inputLayout->addWidget(new SheetSectionLabel(
        QStringLiteral("Base keywords field (en-US source-of-truth, ≤100 chars)"), std::nullopt, input));
    base_ = new TokenTextEdit(&Palette::text, input);
    base_->setPlaceholderText(QStringLiteral("e.g. ai resume,cv builder,interview prep,career,ats checker"));
    base_->setFont(designFont(calloutPoints, QFont::Normal, FontDesign::monospaced));
    base_->setLineRange(3, 5);
    // The text goes in before the handler below is connected, so the prefilled keywords are not
    // sent back to the model as if they had been typed.
    base_->setPlainText(QString::fromStdString(model_.baseKeywords()));
    // For this field the flow is one way. refresh() updates its counter but never writes its text,
    // so typing cannot lose the cursor here.
    connect(base_, &QPlainTextEdit::textChanged, this, [this] { model_.setBaseKeywords(plain(*base_)); });
    inputLayout->addWidget(base_);
    baseCounter_ = new TokenLabel(QString(), designFont(9.5, QFont::Normal, FontDesign::monospaced),
                                  &Palette::textDim, input);
    inputLayout->addWidget(baseCounter_, 0, Qt::AlignLeft);
    inputLayout->addStretch(1);
    content_->addWidget(scrolling(input, content_));

    // Generating.
    auto* generating = new QWidget;
    auto* generatingLayout = new QVBoxLayout(generating);
    generatingLayout->setContentsMargins(40, 40, 40, 40);
    generatingLayout->addStretch(1);
    auto* bar = spinner(generating);
    bar->setMaximumWidth(200);
    generatingLayout->addWidget(bar, 0, Qt::AlignHCenter);
    generatingLayout->addWidget(new TokenLabel(QStringLiteral("Asking Kestrio for per-locale variants…"),
                                               designFont(calloutPoints), &Palette::textDim, generating),
                                0, Qt::AlignHCenter);
    generatingLayout->addStretch(1);
    content_->addWidget(generating);

    // Review.
    auto* review = new QWidget;
    auto* reviewLayout = new QVBoxLayout(review);
    reviewLayout->setContentsMargins(20, 20, 20, 20);
    reviewLayout->setSpacing(16);
    auto* rationaleBox = new TintedBox(&Palette::chip, 0.4, 12, review);
    rationaleBox->content()->setSpacing(6);
    rationaleBox->content()->addWidget(
        new SheetSectionLabel(QStringLiteral("Claude's rationale"), std::nullopt, rationaleBox));
    rationale_ = new TokenLabel(QString(), designFont(calloutPoints), &Palette::text, rationaleBox);
    rationale_->setWordWrap(true);
    rationaleBox->content()->addWidget(rationale_);
    reviewLayout->addWidget(rationaleBox);
    for (const auto localeView : EnglishLocaleExpansion::allLocales) {
        // An owned copy is needed because the string becomes a map key and is captured by the
        // handler below, both of which outlive this pass of the loop.
        const std::string locale(localeView);
        auto* card = new TintedBox(&Palette::chip, 0.3, 12, review);
        card->setOutline(&Palette::border);
        card->content()->setSpacing(6);
        auto* top = new QWidget(card);
        auto* topLayout = new QHBoxLayout(top);
        topLayout->setContentsMargins(0, 0, 0, 0);
        topLayout->addWidget(new TokenLabel(QString::fromStdString(locale),
                                            designFont(13, QFont::DemiBold, FontDesign::monospaced),
                                            &Palette::text, top));
        topLayout->addStretch(1);
        auto* counter = new TokenLabel(QString(), designFont(9.5, QFont::Normal, FontDesign::monospaced),
                                       &Palette::textDim, top);
        topLayout->addWidget(counter);
        card->content()->addWidget(top);
        auto* field = new TokenTextEdit(&Palette::text, card);
        field->setFont(designFont(calloutPoints, QFont::Normal, FontDesign::monospaced));
        field->setLineRange(2, 4);
        // The locale and the field are captured by value, as the loop variables are gone when an
        // edit arrives. The card is still empty at this point; refresh() fills it with signals
        // blocked.
        connect(field, &QPlainTextEdit::textChanged, this,
                [this, locale, field] { model_.setKeywords(locale, plain(*field)); });
        card->content()->addWidget(field);
        // This entry is what lets refresh() and localeField() find the card. The map iterates in
        // key order while the cards stand in the order of allLocales, which does no harm because
        // each card is updated on its own.
        cards_[locale] = {field, counter};
        reviewLayout->addWidget(card);
    }
    auto* totalsRow = new QWidget(review);
    auto* totalsLayout = new QHBoxLayout(totalsRow);
    totalsLayout->setContentsMargins(4, 0, 4, 0);
    totalsLayout->setSpacing(8);
    const QFont mono = designFont(10.5, QFont::Normal, FontDesign::monospaced);
    totals_ = new TokenLabel(QString(), mono, &Palette::textDim, totalsRow);
    maximum_ = new TokenLabel(QString(), mono, &Palette::textFaint, totalsRow);
    totalsLayout->addWidget(totals_);
    totalsLayout->addStretch(1);
    totalsLayout->addWidget(maximum_);
    reviewLayout->addWidget(totalsRow);
    applyBlock_ = new TintedBox(&Palette::info, 0.1, 12, review);
    // Keeps the box's inner layout at hand, since refreshApplyBlock() empties and refills it.
    // Anything permanent placed in this layout would be deleted by the next refresh.
    applyLayout_ = applyBlock_->content();
    applyLayout_->setSpacing(4);
    reviewLayout->addWidget(applyBlock_);
    reviewLayout->addStretch(1);
    content_->addWidget(scrolling(review, content_));

    // Failed.
    auto* failed = new QWidget;
    auto* failedLayout = new QVBoxLayout(failed);
    failedLayout->setContentsMargins(40, 40, 40, 40);
    failedLayout->setSpacing(10);
    failedLayout->addStretch(1);
    failedLayout->addWidget(
        new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 36, &Palette::warning, failed), 0,
        Qt::AlignHCenter);
    failedLayout->addWidget(new TokenLabel(QStringLiteral("Generation failed"),
                                           designFont(13, QFont::DemiBold), &Palette::text, failed),
                            0, Qt::AlignHCenter);
    failure_ = new TokenLabel(QString(), designFont(calloutPoints), &Palette::textDim, failed);
    failure_->setWordWrap(true);
    failure_->setAlignment(Qt::AlignHCenter);
    failure_->setMaximumWidth(480);
    // Centred between stretches, so the wrapped text gets the height of all its lines.
    auto* failureRow = new QHBoxLayout;
    failureRow->addStretch(1);
    // The stretches 1, 4 and 1 give the message about two thirds of the row. With 640 pixels
    // inside the margins that is roughly 427, and on a wide window the maximum of 480 set above
    // holds it back.
    failureRow->addWidget(failure_, 4);
    failureRow->addStretch(1);
    failedLayout->addLayout(failureRow);
    auto* failedBack = new QPushButton(QStringLiteral("Back"), failed);
    failedBack->setAutoDefault(false);
    // This page carries its own way back, because the footer's Back button is shown only during
    // the review.
    connect(failedBack, &QPushButton::clicked, this, [this] { model_.back(); });
    failedLayout->addWidget(failedBack, 0, Qt::AlignHCenter);
    failedLayout->addStretch(1);
    content_->addWidget(failed);
    layout->addWidget(content_, 1);
    layout->addWidget(divider(this));

    auto* footer = new QWidget(this);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(16, 16, 16, 16);
    footerLayout->setSpacing(8);
    footerLayout->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), footer);
    generate_ = new QPushButton(QStringLiteral("Generate variants"), footer);
    setButtonStyle(*generate_, ButtonStyleKind::ship);
    back_ = new QPushButton(QStringLiteral("Back"), footer);
    apply_ = new QPushButton(QStringLiteral("Apply to ASC"), footer);
    setButtonStyle(*apply_, ButtonStyleKind::ship);
    done_ = new QPushButton(QStringLiteral("Done"), footer);
    // The order of this list is the order from left to right. Hidden buttons take no room, so
    // after the stretch the visible ones close up at the right edge: Cancel and Generate for
    // input, then Back, Apply and Done for the review.
    for (auto* button : {cancel_, generate_, back_, apply_, done_}) {
        button->setAutoDefault(false);
        footerLayout->addWidget(button);
    }
    layout->addWidget(footer);
    // Cancel and Done both close the sheet, but with different dialog results: rejected here and
    // accepted for Done.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    connect(back_, &QPushButton::clicked, this, [this] { model_.back(); });
    connect(generate_, &QPushButton::clicked, this, [this] { model_.generate(); });
    connect(apply_, &QPushButton::clicked, this, [this] { model_.applyToASC(); });
}

// Reads all it shows from the model and keeps nothing between calls, so it may run at any time
// after build() and as often as needed.
void EnglishExpansionSheet::refresh() {
    using Step = EnglishExpansionModel::Step;
    const Step step = model_.step();
    // The last branch is the fallback: a step that is not input, generating or review shows the
    // failure page, so a new step needs its own branch here.
    content_->setCurrentIndex(step == Step::input        ? inputPage
                              : step == Step::generating ? generatingPage
                              : step == Step::review     ? reviewPage
                                                         : failedPage);
    showCounter(*baseCounter_, model_.baseKeywords());
    // Without a localized result the label keeps its earlier text, as there is no rationale to
    // read.
    if (model_.localized())
        rationale_->setText(QString::fromStdString(model_.localized()->rationale));
    for (auto& [locale, card] : cards_) {
        const std::string text = model_.keywordsFor(locale);
        // Replacing the text resets the cursor and the undo history, so it is done only when the
        // model differs from the field. If the user types "cv" and the model holds "cv", the field
        // is left alone; if a new generation brings other keywords, they are put in.
        if (plain(*card.first) != text) {
            // Keeps the field's textChanged from reaching the handler set in build(), which would
            // write the same text back into the model in the middle of this refresh. The block
            // ends with the scope.
            const QSignalBlocker quiet(card.first);
            card.first->setPlainText(QString::fromStdString(text));
        }
        showCounter(*card.second, text);
    }
    totals_->setText(model_.totalsText());
    maximum_->setText(model_.maximumText());
    failure_->setText(model_.failureMessage());

    // While generating, none of the five footer buttons is visible, which leaves Close in the
    // header as the button to leave with.
    cancel_->setVisible(step == Step::input || step == Step::failed);
    generate_->setVisible(step == Step::input);
    generate_->setEnabled(model_.canGenerate());
    // With auto-default off on the other buttons, Return has only this one to press, and that only
    // in the input step; the other steps have no default button.
    generate_->setDefault(step == Step::input);
    back_->setVisible(step == Step::review);
    apply_->setVisible(step == Step::review);
    apply_->setEnabled(model_.canApply());
    apply_->setToolTip(model_.applyHelp());
    done_->setVisible(step == Step::review);
    // Comes along with each refresh, so an apply that moves on is shown through the same change
    // signal as the rest.
    refreshApplyBlock();
}

// Throws away the rows of the previous state and builds those of the current one, so no row from
// an earlier apply can remain beside the new results.
void EnglishExpansionSheet::refreshApplyBlock() {
    using Kind = EnglishExpansionModel::ApplyState::Kind;
    // takeAt(0) shifts the remaining items down and returns null once the layout is empty, which
    // ends the loop.
    while (QLayoutItem* item = applyLayout_->takeAt(0)) {
        // Taking an item out of a layout does not delete its widget, which would stay visible as a
        // child of the box. The deletion is immediate, which suits labels and progress bars; a
        // button here that changes the model would be destroyed inside its own click.
        delete item->widget();
        delete item;
    }
    const auto& state = model_.applyState();
    // Hiding the box in the idle state avoids an empty tinted strip under the totals.
    applyBlock_->setVisible(state.kind != Kind::idle);
    switch (state.kind) {
        case Kind::idle:
            break;
        case Kind::applying: {
            applyBlock_->setFill(&Palette::info, 0.1);
            auto* row = new QWidget(applyBlock_);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(8);
            auto* bar = spinner(row);
            bar->setFixedWidth(60);
            rowLayout->addWidget(bar);
            rowLayout->addWidget(new TokenLabel(QStringLiteral("Applying to ASC…"), designFont(calloutPoints),
                                                &Palette::text, row));
            rowLayout->addStretch(1);
            applyLayout_->addWidget(row);
            break;
        }
        case Kind::finished: {
            // The fill speaks for the whole run: unless allApplied is set it takes the warning
            // colour, even if some of the locales listed below went through.
            applyBlock_->setFill(state.allApplied ? &Palette::success : &Palette::warning, 0.1);
            applyLayout_->addWidget(
                new SheetSectionLabel(QStringLiteral("Results"), std::nullopt, applyBlock_));
            const QFont mono = designFont(calloutPoints, QFont::Normal, FontDesign::monospaced);
            // One line per outcome, led by its locale, such as "en-GB: " followed by the text the
            // model gives.
            for (const auto& [locale, outcome] : state.outcomes) {
                auto* line = new TokenLabel(QString::fromStdString(locale) + QStringLiteral(": ") + outcome,
                                            mono, &Palette::text, applyBlock_);
                line->setWordWrap(true);
                applyLayout_->addWidget(line);
            }
            break;
        }
        // Unlike a finished run with mixed outcomes, this state has a single message for the whole
        // apply and no line per locale.
        case Kind::failed: {
            applyBlock_->setFill(&Palette::warning, 0.1);
            auto* message =
                new TokenLabel(state.message, designFont(calloutPoints), &Palette::warning, applyBlock_);
            message->setWordWrap(true);
            applyLayout_->addWidget(message);
            break;
        }
    }
}

}  // namespace vantrel::app
