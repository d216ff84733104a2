/*
 * Runs a review submission as a dialog with two pages, one before sending and one for the outcome.
 * Two members drive it: inFlight_ while a submission runs, and outcome_, whose presence selects
 * the page. Code that changes them then calls refresh(), which re-reads the controllers and
 * updates header, body and footer; the changed signals of the metadata controller and the
 * readiness object lead there too. The body is thrown away and rebuilt when its content key
 * changes, whereas the footer's buttons live as long as the sheet and are only shown, hidden or
 * enabled.
 */
#include "Vantrel/Release/Views/SubmitReviewSheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Design/SheetCard.hpp"
#include "Vantrel/Design/SheetFooter.hpp"
#include "Vantrel/Design/SheetHeader.hpp"
#include "Vantrel/Design/SheetNotice.hpp"
#include "Vantrel/Design/SheetSectionLabel.hpp"
#include "Vantrel/Design/SheetStat.hpp"
#include "Vantrel/Design/SheetStepRow.hpp"
#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Release/SubmitReviewTexts.hpp"

namespace vantrel::app {

namespace {

using Palette = DesignTokens::Palette;
constexpr double captionPoints = 11;

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// Builds the header's line from the selected context and the app's name; without a selected
// context there is no line.
std::optional<QString> contextLine(const MetadataControllerInterface& controller) {
    const auto& context = controller.selectedContext();
    if (!context)
        return std::nullopt;
    const std::string_view platform = rawValue(context->platform);
    // The size is passed along because a string_view need not end in a null character.
    SheetPlatformContext shown{QString::fromUtf8(platform.data(), qsizetype(platform.size())),
                               text(context->versionString),
                               context->stateClass == AppStoreVersionStateClass::live, std::nullopt};
    if (const auto label = context->friendlyStateLabel())
        shown.friendlyStateLabel = text(*label);
    return SheetHeader::contextLine(text(controller.app().displayName), shown);
}

QPushButton* button(const QString& title, ButtonStyleKind style, QWidget* parent) {
    auto* made = new QPushButton(title, parent);
    setButtonStyle(*made, style);
    // Buttons in a QDialog are auto-default unless told otherwise, and a focused one would then
    // take the Return key. Turning that off leaves the choice to refreshFooter().
    made->setAutoDefault(false);
    return made;
}

TokenLabel* caption(const QString& value, QWidget* parent) {
    auto* label = new TokenLabel(value, designFont(captionPoints), &Palette::textDim, parent);
    label->setWordWrap(true);
    return label;
}

// A symbol and a line of text beside it.
QWidget* symbolLine(const QString& symbol, const QString& value, const QFont& font, double symbolSize,
                    QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new SymbolView(symbol, symbolSize, &Palette::textDim, line), 0, Qt::AlignTop);
    auto* label = new TokenLabel(value, font, &Palette::textDim, line);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return line;
}

RoundedPanel* secondaryBox(QWidget* parent) {
    auto* box = new RoundedPanel(&Palette::chip, 1, std::nullopt, 8, parent);
    return box;
}

}  // namespace

// The sheet works on the caller's objects and connects to their signals, so they must outlive it.
// An empty onRequestBuildSheet is allowed and removes the missing-build guidance from the failure
// page.
SubmitReviewSheet::SubmitReviewSheet(ReviewSubmissionControllerInterface& review,
                                     ReleaseReadinessInterface& readiness,
                                     std::function<void()> onRequestBuildSheet, QWidget* parent)
    : QDialog(parent),
      review_(review),
      controller_(review.metadata()),
      readiness_(readiness),
      onRequestBuildSheet_(std::move(onRequestBuildSheet)) {
    setObjectName(QStringLiteral("submitReviewSheet"));
    // Blocks the window the sheet belongs to rather than the whole application.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Submit for review"));
    setMinimumSize(560, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = new SheetHeader(QStringLiteral("paperplane.fill"), QStringLiteral("Submit for review"),
                              std::nullopt, nullptr, this);
    layout->addWidget(header_);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll area has the layout's only stretch, so header and footer stay in place while the
    // body takes the spare height.
    layout->addWidget(scroll_, 1);

    leading_ = new QWidget;
    auto* status = new QHBoxLayout(leading_);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(8);
    spinner_ = new Spinner(14, &Palette::textDim, leading_);
    progress_ = new TokenLabel(QString(), designFont(captionPoints), &Palette::textDim, leading_);
    progress_->setObjectName(QStringLiteral("submitProgress"));
    progress_->setElideMode(Qt::ElideRight);
    status->addWidget(spinner_);
    status->addWidget(progress_, 1);

    auto* actions = new QWidget;
    auto* buttons = new QHBoxLayout(actions);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    cancel_ = button(QStringLiteral("Cancel"), ButtonStyleKind::primaryGradient, actions);
    submit_ = button(QStringLiteral("Submit to Apple"), ButtonStyleKind::ship, actions);
    submit_->setIcon(symbolIcon(QStringLiteral("paperplane.fill")));
    close_ = button(QStringLiteral("Close"), ButtonStyleKind::primaryGradient, actions);
    pull_ = button(QStringLiteral("Pull latest state"), ButtonStyleKind::solid, actions);
    tryAgain_ = button(QStringLiteral("Try again"), ButtonStyleKind::solid, actions);
    // All five share one row, and refreshFooter() leaves two of them visible: Cancel and Submit
    // before an outcome, Close and Pull after success, Close and Try again after failure. Hidden
    // buttons take no space, so this order puts the way out to the left of the forward action.
    for (auto* each : {close_, pull_, tryAgain_, cancel_, submit_})
        buttons->addWidget(each);
    layout->addWidget(new SheetFooter(leading_, actions, this));

    // Cancel and Close both end the dialog as rejected; pullThenClose() is the path that accepts
    // it.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(submit_, &QPushButton::clicked, this, &SubmitReviewSheet::startSubmission);
    connect(pull_, &QPushButton::clicked, this, &SubmitReviewSheet::pullThenClose);
    // Sends nothing by itself: clearing the outcome brings back the first page, where Submit has
    // to be pressed again.
    connect(tryAgain_, &QPushButton::clicked, this, [this] {
        outcome_.reset();
        refresh();
    });
    // Both signals may fire often, which refresh() can bear because rebuildBody() returns early
    // when nothing visible in the body has changed.
    connect(&controller_, &MetadataControllerInterface::changed, this, &SubmitReviewSheet::refresh);
    connect(&readiness_, &ReleaseReadinessInterface::changed, this, &SubmitReviewSheet::refresh);
    // Fills the scroll area and sets the button states before the sheet is first shown.
    refresh();
}

void SubmitReviewSheet::showEvent(QShowEvent* event) {
    // Asks for the build status on every show, so a sheet that is shown again does not rely on an
    // earlier check. The callback is empty because the sheet redraws on the changed signal of
    // readiness_ instead.
    QDialog::showEvent(event);
    // The sheet is the context: a refresh that ends after it closed is dropped.
    readiness_.refreshEditableBuildStatus(this, [] {});
}

// Takes no arguments and reads outcome_ and inFlight_, so both must hold their new values before
// the call.
void SubmitReviewSheet::refresh() {
    header_->setContext(contextLine(controller_));
    rebuildBody();
    refreshFooter();
}

void SubmitReviewSheet::refreshFooter() {
    const bool done = outcome_.has_value();
    cancel_->setVisible(!done);
    submit_->setVisible(!done);
    // Readiness alone is not enough: without the inFlight_ test the button could start a second
    // submission while the first is running. startSubmission() relies on this state as its guard.
    submit_->setEnabled(readiness_.canSubmitForReview() && !inFlight_);
    close_->setVisible(done);
    pull_->setVisible(done && outcome_->success);
    tryAgain_->setVisible(done && !outcome_->success);
    // Return presses the forward action of the state, and after a failure nothing.
    submit_->setDefault(!done);
    pull_->setDefault(done && outcome_->success);
    // The spinner sits in leading_ and shows with it; the progress label is hidden separately, so
    // an empty status text leaves the spinner alone.
    leading_->setVisible(inFlight_);
    const QString progress = text(SubmitReviewTexts::progressText(controller_.status()));
    progress_->setText(progress);
    progress_->setVisible(!progress.isEmpty());
}

// Compares a text key of what the page shows with the key of the page on screen, and replaces the
// whole body when they differ. Anything newly shown on a page must also go into the key, or the
// page would keep its old value.
void SubmitReviewSheet::rebuildBody() {
    // What the body shows, so that a progress update alone does not rebuild it.
    QStringList key{QString::number(int(inFlight_))};
    if (outcome_) {
        key << QStringLiteral("outcome") << QString::number(int(outcome_->success))
            << text(outcome_->message);
    } else {
        const auto& catalog = controller_.screenshotsCatalog();
        const auto ready = readiness_.editableBuildIsReady();
        // A dash stands for a missing value, which keeps "no catalog" apart from a catalog with 0
        // screenshots. An idle sheet with 5 locales, 2 pending edits, no catalog, a ready build,
        // no check failure and no disabled reason gives the parts 0, 5, 2, -, 1, 0, -.
        key << QString::number(controller_.snapshot().locales().size())
            << QString::number(controller_.pending().size())
            << (catalog ? QString::number(catalog->totalScreenshotCount()) : QStringLiteral("-"))
            << (ready ? QString::number(int(*ready)) : QStringLiteral("-"))
            << QString::number(int(readiness_.buildCheckFailure().has_value()))
            << readiness_.submitDisabledReason().value_or(QStringLiteral("-"));
    }
    // The separator keeps neighbouring numbers apart: without it, counts of 1 and 12 would read
    // the same as 11 and 2.
    const QString joined = key.join(QChar(0x1f));
    // The test of body_ lets the first call through, when there is no page yet to keep.
    if (body_ && joined == shownKey_)
        return;
    shownKey_ = joined;

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("submitReviewBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    if (outcome_)
        fillOutcome(*column);
    else
        fillPreSubmit(*column);
    // The scroll area stretches the body to its own height; this takes up the surplus so that the
    // content stays at the top.
    column->addStretch(1);
    // takeWidget() gives up ownership, so the old page is deleted here together with its children;
    // on the first call it returns null, which delete accepts. Pointers obtained earlier from
    // tiles(), notices() or the finders below are no longer valid after this.
    delete scroll_->takeWidget();
    scroll_->setWidget(body);
    body_ = body;
}

void SubmitReviewSheet::fillPreSubmit(QVBoxLayout& column) {
    // The layout's parent is the new page, so widgets created with it as parent are deleted with
    // that page.
    QWidget* body = column.parentWidget();
    column.addWidget(new SheetSectionLabel(QStringLiteral("What happens"), std::nullopt, body));
    const char* steps[] = {"Find or create the draft review submission for this app and platform.",
                           "Attach this App Store version to it.",
                           "Send it. From then on the version is locked until Apple answers."};
    // The bound matches the three entries of steps; rows are numbered from 1.
    for (int i = 0; i < 3; ++i)
        column.addWidget(new SheetStepRow(i + 1, QString::fromUtf8(steps[i]), body));
    column.addWidget(new SheetSectionLabel(QStringLiteral("Snapshot"), std::nullopt, body));

    auto* card = new SheetCard(body);
    auto* tiles = new QWidget(card);
    auto* row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    // Read once, so the tile and the notice further down agree on the number.
    const std::size_t pending = controller_.pending().size();
    row->addWidget(new SheetStat(QStringLiteral("Locales"),
                                 QString::number(controller_.snapshot().locales().size()), StateTone::neutral,
                                 tiles));
    row->addWidget(new SheetStat(QStringLiteral("Unpushed edits"), QString::number(pending),
                                 pending != 0 ? StateTone::waiting : StateTone::neutral, tiles));
    // Without a catalog the tile is left out instead of showing 0, so the row has three tiles
    // rather than four.
    if (const auto& catalog = controller_.screenshotsCatalog())
        row->addWidget(new SheetStat(QStringLiteral("Screenshots"),
                                     QString::number(catalog->totalScreenshotCount()), StateTone::neutral,
                                     tiles));
    const auto ready = readiness_.editableBuildIsReady();
    const bool checkFailed = readiness_.buildCheckFailure().has_value();
    // Tone for a build state that is not known: waiting when the check failed, neutral when it has
    // merely given no answer. A known state decides for itself, even beside a failed check: true
    // gives live, false gives rejected.
    const StateTone unknown = checkFailed ? StateTone::waiting : StateTone::neutral;
    row->addWidget(new SheetStat(QStringLiteral("Build"),
                                 text(SubmitReviewTexts::buildValue(ready, checkFailed)),
                                 !ready ? unknown : (*ready ? StateTone::live : StateTone::rejected), tiles));
    row->addStretch(1);
    card->addContent(tiles);
    column.addWidget(card);

    // Left out during a submission, when the disabled button is expected and the footer shows the
    // progress. inFlight_ is part of the key, so the notice disappears once the sheet refreshes
    // after the start.
    if (const auto reason = readiness_.submitDisabledReason(); reason && !inFlight_)
        column.addWidget(new SheetNotice(SheetNotice::Kind::warning, *reason, std::nullopt, body));
    if (pending != 0)
        column.addWidget(new SheetNotice(
            SheetNotice::Kind::info, text(SubmitReviewTexts::unpushedNotice(pending)), std::nullopt, body));
}

// Must run only while outcome_ is set, as it is dereferenced without a test; rebuildBody() checks
// that first.
void SubmitReviewSheet::fillOutcome(QVBoxLayout& column) {
    QWidget* body = column.parentWidget();
    const Outcome& outcome = *outcome_;
    if (outcome.success) {
        column.addWidget(
            new SheetNotice(SheetNotice::Kind::success, text(outcome.message), std::nullopt, body));
        auto* next =
            new TokenLabel(QStringLiteral("The version is now Waiting for Review. Apple emails you when it "
                                          "moves; the pipeline here updates on the next Pull."),
                           designFont(12.5), &Palette::textDim, body);
        next->setWordWrap(true);
        column.addWidget(next);
        if (outcome.reusedExistingDraft)
            column.addWidget(
                symbolLine(QStringLiteral("info.circle"),
                           QStringLiteral("Re-used an existing draft submission rather than creating a "
                                          "new one."),
                           designFont(captionPoints), 11, body));
        // The id is optional, so a success without one simply has no id row.
        if (outcome.reviewSubmissionId) {
            auto* box = secondaryBox(body);
            box->setObjectName(QStringLiteral("submissionIdRow"));
            auto* row = new QHBoxLayout(box);
            row->setContentsMargins(10, 10, 10, 10);
            const QFont mono = designFont(captionPoints, QFont::Normal, FontDesign::monospaced);
            row->addWidget(new TokenLabel(QStringLiteral("Submission id"), mono, &Palette::textDim, box));
            row->addStretch(1);
            auto* id = new TokenLabel(text(*outcome.reviewSubmissionId), mono, &Palette::text, box);
            id->setObjectName(QStringLiteral("submissionId"));
            // Lets the user select the id with the mouse and copy it.
            id->setTextInteractionFlags(Qt::TextSelectableByMouse);
            row->addWidget(id);
            column.addWidget(box);
        }
        // Success ends here; everything below belongs to the failure page.
        return;
    }

    column.addWidget(new SheetNotice(SheetNotice::Kind::danger,
                                     QStringLiteral("Submit failed. ") + text(outcome.message), std::nullopt,
                                     body));
    // An empty report adds neither heading nor box.
    if (!outcome.selfHealReport.empty()) {
        auto* section = new QWidget(body);
        auto* stack = new QVBoxLayout(section);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(6);
        stack->addWidget(symbolLine(QStringLiteral("wrench.and.screwdriver"),
                                    QStringLiteral("Pre-flight self-heal report"),
                                    designFont(12.5, QFont::Medium), 13, section));
        auto* box = secondaryBox(section);
        auto* inside = new QVBoxLayout(box);
        inside->setContentsMargins(10, 10, 10, 10);
        auto* report = new TokenLabel(text(outcome.selfHealReport),
                                      designFont(captionPoints, QFont::Normal, FontDesign::monospaced),
                                      &Palette::text, box);
        // selfHealReport() finds the label by this name, so the two must change together.
        report->setObjectName(QStringLiteral("selfHealReport"));
        report->setWordWrap(true);
        report->setTextInteractionFlags(Qt::TextSelectableByMouse);
        inside->addWidget(report);
        stack->addWidget(box);
        column.addWidget(section);
    }
    // Needs both a message that points to a missing build and a handler; without the handler the
    // button would close the sheet and open nothing.
    if (onRequestBuildSheet_ && SubmitReviewTexts::messageSuggestsMissingBuild(outcome.message)) {
        auto* box = new RoundedPanel(&Palette::warning, 0.08,
                                     RoundedPanel::Outline{&Palette::warning, 0.25, 1}, 10, body);
        box->setObjectName(QStringLiteral("missingBuildGuidance"));
        auto* stack = new QVBoxLayout(box);
        stack->setContentsMargins(12, 12, 12, 12);
        stack->setSpacing(8);
        auto* title = symbolLine(QStringLiteral("shippingbox"),
                                 QStringLiteral("Looks like this version has no build attached"),
                                 designFont(12.5, QFont::Medium), 13, box);
        stack->addWidget(title);
        stack->addWidget(
            caption(QStringLiteral("Bump your build number in Xcode (Targets → General → Build), then "
                                   "run Build & Upload to push a fresh .ipa to App Store Connect."),
                    box));
        // "&&" shows one ampersand rather than marking a mnemonic.
        auto* upload = button(QStringLiteral("Build && upload .ipa…"), ButtonStyleKind::ship, box);
        // buildSheetButton() looks the button up by this name.
        upload->setObjectName(QStringLiteral("buildSheetButton"));
        upload->setIcon(symbolIcon(QStringLiteral("shippingbox.fill")));
        connect(upload, &QPushButton::clicked, this, &SubmitReviewSheet::requestBuildSheet);
        stack->addWidget(upload, 0, Qt::AlignLeft);
        column.addWidget(box);
    }
    // Added to every failure page, below any report or build guidance.
    column.addWidget(
        caption(QStringLiteral("Common reasons: missing build attached, required metadata empty, "
                               "screenshots below 3 per device, export-compliance not answered. Fix on "
                               "App Store Connect web UI and try again."),
                body));
}

void SubmitReviewSheet::startSubmission() {
    // Covers calls that do not come from a click, since a disabled button emits none.
    if (!submit_->isEnabled())
        return;
    // Set before the call: if the outcome arrives before submitForReview() returns, the callback's
    // reset to false must come last, not be overwritten by this line.
    inFlight_ = true;
    const QPointer<SubmitReviewSheet> self(this);
    // Closing the sheet does not stop the submission; its outcome is then only in the status.
    const bool started = review_.submitForReview([self](Outcome outcome) {
        // The QPointer turns null once the sheet is destroyed, so a late outcome touches no dead
        // object.
        if (!self)
            return;
        self->inFlight_ = false;
        // Both members are set before refresh(), which picks the page from outcome_ and hides the
        // spinner through inFlight_.
        self->outcome_ = std::move(outcome);
        self->refresh();
    });
    if (started)
        refresh();
}

void SubmitReviewSheet::pullThenClose() {
    const QPointer<SubmitReviewSheet> self(this);
    // Keeps a second click from starting another pull while this one runs.
    pull_->setEnabled(false);
    // A refused pull ends at once, and closes the sheet as well.
    controller_.pull([self] {
        // The sheet may have been closed and destroyed while the pull was running.
        if (self)
            self->accept();
    });
}

void SubmitReviewSheet::requestBuildSheet() {
    // Comes first so that this window-modal sheet is already hidden when the handler opens the
    // next one.
    reject();
    if (onRequestBuildSheet_)
        onRequestBuildSheet_();
}

// Searches the current page at any depth. The outcome page has no tiles, so the result is then
// empty, as it is before a page exists.
std::vector<SheetStat*> SubmitReviewSheet::tiles() const {
    const auto found = body_ ? body_->findChildren<SheetStat*>() : QList<SheetStat*>{};
    return {found.begin(), found.end()};
}

// Finds the notices of either page; the pointers last until the next rebuild of the body.
std::vector<SheetNotice*> SubmitReviewSheet::notices() const {
    const auto found = body_ ? body_->findChildren<SheetNotice*>() : QList<SheetNotice*>{};
    return {found.begin(), found.end()};
}

// Null unless the failure page shows the missing-build guidance.
QPushButton* SubmitReviewSheet::buildSheetButton() const {
    return body_ ? body_->findChild<QPushButton*>(QStringLiteral("buildSheetButton")) : nullptr;
}

// Null unless the page shows a failure that came with a report.
QLabel* SubmitReviewSheet::selfHealReport() const {
    return body_ ? body_->findChild<QLabel*>(QStringLiteral("selfHealReport")) : nullptr;
}

}  // namespace vantrel::app
