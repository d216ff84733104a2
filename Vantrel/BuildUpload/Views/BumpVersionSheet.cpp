/*
 * Shows a dialog that takes a version number, asks a version bump service to create it and then
 * replaces the form with the result. The constructor builds two stacked pages and a footer. After
 * that, every state change goes through refresh(), which derives labels, visibility and enabled
 * states from the controller, the typed text, inFlight_ and outcome_. Typing and the controller's
 * changed signal both lead there. A request runs from createVersion() to finished(), which turns
 * to the result page.
 */
#include "Vantrel/BuildUpload/Views/BumpVersionSheet.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Vantrel/BuildUpload/BumpVersionRules.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/SheetCard.hpp"
#include "Vantrel/Design/SheetFooter.hpp"
#include "Vantrel/Design/SheetHeader.hpp"
#include "Vantrel/Design/SheetNotice.hpp"
#include "Vantrel/Design/SheetSectionLabel.hpp"
#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Design/StatePill.hpp"
#include "Vantrel/Design/StateTone.hpp"
#include "Vantrel/Design/StyledButton.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Metadata/ContextPill.hpp"

namespace vantrel::app {

using DesignTokens::Palette;

namespace {

constexpr double title3Points = 15;
// Dynamic property that carries a row's plain text from versionRow() to versionRows(). Widgets
// without it, such as the gap, do not count as rows.
constexpr const char* rowTextProperty = "rowText";

// Passing the owner to the layout's constructor installs it there, so the caller need not call
// setLayout() and the owner deletes it.
QVBoxLayout* column(QWidget* owner, int spacing, int margin) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

// The scroll area takes ownership of the content, which is why callers may create it without a
// parent. Being resizable, it lets the content follow the viewport's width, so wrapped text
// reflows instead of being cut off.
QWidget* scrolled(QWidget* content, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setAlignment(Qt::AlignTop);
    area->setWidget(content);
    return area;
}

}  // namespace

// Both the version bump and the metadata controller it hands out are held by reference and must
// outlive the sheet.
BumpVersionSheet::BumpVersionSheet(VersionBumpInterface& bump, QWidget* parent)
    : QDialog(parent), bump_(bump), controller_(bump.metadata()) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Bump version"));
    setMinimumSize(540, 400);
    auto* layout = column(this, 0, 0);
    // contextText() reads just the controller, so it can be called here before the other widgets
    // exist.
    header_ = new SheetHeader(QStringLiteral("plus.square.on.square"), QStringLiteral("Bump version"),
                              contextText(), nullptr, this);
    layout->addWidget(header_);
    pages_ = new QStackedWidget(this);
    // The order of the pages matters: the form becomes index 0 and the outcome index 1, the number
    // finished() switches to.
    pages_->addWidget(scrolled(makeForm(), pages_));
    auto* outcome = new QWidget;
    auto* outcomeColumn = column(outcome, 14, 18);
    // The success kind and empty text are placeholders until finished() sets the real ones.
    outcomeNotice_ = new SheetNotice(SheetNotice::Kind::success, {}, std::nullopt, outcome);
    outcomeNote_ = new TokenLabel(QStringLiteral("The new version is in Prepare for Submission. Metadata, "
                                                 "screenshots and the build all attach to it from here."),
                                  designFont(12.5), &Palette::textDim, outcome);
    outcomeNote_->setWordWrap(true);
    outcomeColumn->addWidget(outcomeNotice_);
    outcomeColumn->addWidget(outcomeNote_);
    outcomeColumn->addStretch(1);
    pages_->addWidget(scrolled(outcome, pages_));
    layout->addWidget(pages_, 1);
    layout->addWidget(makeFooter());

    connect(&controller_, &MetadataControllerInterface::changed, this, &BumpVersionSheet::refresh);
    // Must stay last: refresh() dereferences widgets from the header, the form and the footer
    // without null checks.
    refresh();
}

// Builds the form page and fills in the members refresh() works on. The card stays empty here
// because refreshCard() creates its rows, and the field stays empty until the first show.
QWidget* BumpVersionSheet::makeForm() {
    auto* form = new QWidget;
    auto* rows = column(form, 14, 18);
    auto* card = new SheetCard(form);
    card_ = card->contentLayout();
    rows->addWidget(card);

    auto* section = new QWidget(form);
    auto* sectionColumn = column(section, 6, 0);
    sectionColumn->addWidget(new SheetSectionLabel(QStringLiteral("New version"), std::nullopt, section));
    auto* entry = new QWidget(section);
    auto* line = new QHBoxLayout(entry);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    field_ = new QLineEdit(entry);
    field_->setPlaceholderText(QStringLiteral("e.g. 2.4.3"));
    field_->setFont(designFont(title3Points, QFont::Normal, FontDesign::monospaced));
    field_->setMaximumWidth(200);
    line->addWidget(field_);
    suggest_ = new QPushButton(QStringLiteral("Suggest +0.0.1"), entry);
    suggest_->setFlat(true);
    // Push buttons in a QDialog are auto-default, so with the focus here Return would press this
    // button instead of the sheet's default one.
    suggest_->setAutoDefault(false);
    setControlSize(*suggest_, ControlSize::small);
    line->addWidget(suggest_);
    line->addStretch(1);
    sectionColumn->addWidget(entry);
    validation_ = new SheetNotice(SheetNotice::Kind::warning, {}, std::nullopt, section);
    sectionColumn->addWidget(validation_);
    rows->addWidget(section);
    reason_ = new SheetNotice(SheetNotice::Kind::warning, {}, std::nullopt, form);
    rows->addWidget(reason_);
    rows->addStretch(1);

    // refresh() never writes the field's text, so this connection cannot loop. It also covers the
    // suggestion, since setText() emits textChanged when the text differs.
    connect(field_, &QLineEdit::textChanged, this, &BumpVersionSheet::refresh);
    connect(suggest_, &QPushButton::clicked, this,
            [this] { field_->setText(QString::fromStdString(bump_.suggestedNextVersion())); });
    return form;
}

// All three buttons share one line, and refreshFooter() decides which are visible: Cancel and
// Create before an outcome, Done after it.
QWidget* BumpVersionSheet::makeFooter() {
    auto* leading = new QWidget(this);
    auto* progressLine = new QHBoxLayout(leading);
    progressLine->setContentsMargins(0, 0, 0, 0);
    progressLine->setSpacing(8);
    spinner_ = new Spinner(14, &Palette::textDim, leading);
    progress_ = new TokenLabel({}, designFont(10.5), &Palette::textDim, leading);
    progress_->setElideMode(Qt::ElideRight);
    progressLine->addWidget(spinner_);
    progressLine->addWidget(progress_, 1);

    auto* actions = new QWidget(this);
    auto* line = new QHBoxLayout(actions);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    cancel_ = styledButton({}, QStringLiteral("Cancel"), ButtonStyleKind::primaryGradient, actions);
    create_ = styledButton(QStringLiteral("plus"), QStringLiteral("Create version"), ButtonStyleKind::solid,
                           actions);
    done_ = styledButton({}, QStringLiteral("Done"), ButtonStyleKind::solid, actions);
    for (auto* each : {cancel_, create_, done_})
        line->addWidget(each);
    connect(cancel_, &QPushButton::clicked, this, &BumpVersionSheet::reject);
    // Done accepts the dialog after a failed request too, so an accepted result does not mean that
    // a version was created.
    connect(done_, &QPushButton::clicked, this, &BumpVersionSheet::accept);
    connect(create_, &QPushButton::clicked, this, &BumpVersionSheet::createVersion);
    return new SheetFooter(leading, actions, this);
}

// Returns a row without a parent; the caller has to give it one. Without a context the version
// text is shown dimmed and no state pill follows.
QWidget* BumpVersionSheet::versionRow(const QString& label, const std::optional<PlatformContext>& context) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* caption = new TokenLabel(label, designFont(12), &Palette::textDim, row);
    caption->setFixedWidth(90);
    line->addWidget(caption);
    const QString version = BumpVersionRules::versionText(context);
    QString rowText = label + QStringLiteral(" ") + version;
    if (context) {
        line->addWidget(new TokenLabel(version, designFont(13, QFont::DemiBold, FontDesign::monospaced),
                                       &Palette::text, row));
        const QString pill = pillText(*context);
        line->addWidget(new StatePill(pill, stateTone(context->appStoreState), row));
        // The collected text mirrors what the row shows: label "Live now" and version text "2.4.2"
        // give "Live now 2.4.2", then a space and the pill's text.
        rowText += QStringLiteral(" ") + pill;
    } else {
        line->addWidget(new TokenLabel(version, designFont(12.5), &Palette::textDim, row));
    }
    line->addStretch(1);
    row->setProperty(rowTextProperty, rowText);
    return row;
}

// Recomputes the whole sheet from current state, so it may run at any time and any number of
// times. Whoever changes inFlight_ or outcome_ has to call it afterwards.
void BumpVersionSheet::refresh() {
    header_->setContext(contextText());
    refreshCard();
    const bool allowed = controller_.canBumpVersion();
    // An empty message means the typed version is acceptable; it is checked against the live
    // version, not the unreleased one.
    const QString invalid =
        BumpVersionRules::validationMessage(field_->text().toStdString(), bump_.liveContext());
    // Locked during a request, so the text on screen remains the one that was sent.
    field_->setEnabled(!inFlight_);
    suggest_->setVisible(allowed);
    validation_->setText(invalid);
    validation_->setVisible(!invalid.isEmpty());
    const auto reason = controller_.bumpDisabledReason();
    reason_->setText(reason.value_or(QString()));
    // Held back while a request runs, when the footer's progress text speaks for the sheet
    // instead.
    reason_->setVisible(reason && !inFlight_);
    // Needs all three: the controller permits a new version, the text passes validation and no
    // request is running. createVersion() relies on this state as its own guard.
    create_->setEnabled(allowed && invalid.isEmpty() && !inFlight_);
    refreshFooter();
}

// Rebuilds the card from nothing rather than updating rows, since the unreleased row may come or
// go between calls. This also runs on every edit of the field.
void BumpVersionSheet::refreshCard() {
    // takeAt() only detaches the item from the layout, leaving both the item and its widget to be
    // deleted here. Without the widget's deletion, old rows would stay in the card beneath the new
    // ones.
    while (QLayoutItem* item = card_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto* host = card_->parentWidget();
    auto* live = versionRow(QStringLiteral("Live now"), bump_.liveContext());
    live->setParent(host);
    card_->addWidget(live);
    if (const auto unreleased = BumpVersionRules::unreleasedContext(controller_.selectedContext(),
                                                                    controller_.availableContexts())) {
        // The gap exists only together with the unreleased row and carries no row text, so
        // versionRows() skips it.
        auto* gap = new QWidget(host);
        gap->setFixedHeight(1);
        card_->addWidget(gap);
        auto* row = versionRow(QStringLiteral("Unreleased"), unreleased);
        row->setParent(host);
        card_->addWidget(row);
    }
}

void BumpVersionSheet::refreshFooter() {
    spinner_->setVisible(inFlight_);
    // The controller's status is read only during this sheet's own request; otherwise the line is
    // blank and hidden.
    const QString progress = inFlight_ ? BumpVersionRules::progressText(controller_.status()) : QString();
    progress_->setText(progress);
    progress_->setVisible(!progress.isEmpty());
    // Failure counts as finished too. Nothing here clears outcome_, so another attempt needs a new
    // sheet.
    const bool finished = outcome_.has_value();
    cancel_->setVisible(!finished);
    create_->setVisible(!finished);
    done_->setVisible(finished);
    // The default moves along with visibility, so Return does not stay bound to a hidden button.
    create_->setDefault(!finished);
    done_->setDefault(finished);
}

void BumpVersionSheet::createVersion() {
    // The enabled state covers validation and a running request. Visibility covers the finished
    // sheet: after a failure the text may still be valid and Create enabled again, but it is
    // hidden, so a direct call sends nothing. A sheet not yet shown is refused as well.
    if (!create_->isEnabled() || !create_->isVisible())
        return;
    // Set before the request goes out. If the callback came during the call itself, setting it
    // afterwards would undo what finished() did and leave the sheet locked.
    inFlight_ = true;
    refresh();
    // The request outlives a closed sheet; its outcome is then dropped.
    QPointer<BumpVersionSheet> sheet(this);
    bump_.bumpVersion(BumpVersionRules::trimmedVersion(field_->text().toStdString()),
                      [sheet](VersionBumpInterface::BumpVersionOutcome outcome) {
                          if (sheet)
                              sheet->finished(outcome);
                      });
}

// Records the outcome and ends the running state before the closing refresh(), which then swaps
// the footer's buttons and hides the progress. The explanatory note appears on success only.
void BumpVersionSheet::finished(const VersionBumpInterface::BumpVersionOutcome& outcome) {
    outcome_ = outcome;
    inFlight_ = false;
    outcomeNotice_->setKind(outcome.success ? SheetNotice::Kind::success : SheetNotice::Kind::danger);
    outcomeNotice_->setText(BumpVersionRules::outcomeText(outcome));
    outcomeNote_->setVisible(outcome.success);
    pages_->setCurrentIndex(1);
    refresh();
}

void BumpVersionSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Fills in the suggestion on the first show only, and only into an empty field. Text entered
    // earlier is kept, and a field the user has cleared stays empty when the sheet is shown again.
    if (!suggested_ && field_->text().isEmpty())
        field_->setText(QString::fromStdString(bump_.suggestedNextVersion()));
    suggested_ = true;
}

QString BumpVersionSheet::contextText() const {
    return BumpVersionRules::contextLine(controller_.app().displayName, controller_.selectedContext())
        .value_or(QString());
}
// isHidden() looks at the notice's own flag, unlike isVisible(), which would also be false while
// the sheet itself is not on screen. The same holds for the reason and progress texts.
QString BumpVersionSheet::validationText() const {
    return validation_->isHidden() ? QString() : validation_->label()->text();
}
QString BumpVersionSheet::reasonText() const {
    return reason_->isHidden() ? QString() : reason_->label()->text();
}
QString BumpVersionSheet::progressText() const {
    return progress_->isHidden() ? QString() : progress_->text();
}
QString BumpVersionSheet::outcomeText() const {
    return outcome_ ? outcomeNotice_->label()->text() : QString();
}

// Reads the rows back in display order from the layout, so the list matches the latest
// refreshCard(): one entry, or two when there is an unreleased version.
QStringList BumpVersionSheet::versionRows() const {
    QStringList rows;
    for (int index = 0; index < card_->count(); ++index)
        if (QWidget* row = card_->itemAt(index)->widget(); row && row->property(rowTextProperty).isValid())
            rows << row->property(rowTextProperty).toString();
    return rows;
}

}  // namespace vantrel::app
