/*
 * Shows the TestFlight controller's state as a dialog and passes the user's choices back to it.
 * Input handlers write the build, test notes, groups and review choice into the controller, and
 * refresh() rereads the controller to set the widgets; the sheet itself keeps only an in-flight
 * flag and copies of what it last drew. The constructor builds the form, an empty outcome page and
 * the footer, and only then calls refresh(), which touches widgets from all three. The first
 * showing starts the loading, send() starts the submission, and once the controller holds an
 * outcome, refresh() turns to the second page. The drawn copies let a refresh skip rebuilding rows
 * that have not changed.
 */
#include "Vantrel/Release/Views/SubmitToTestFlightSheet.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Design/SheetFooter.hpp"
#include "Vantrel/Design/SheetHeader.hpp"
#include "Vantrel/Design/SheetNotice.hpp"
#include "Vantrel/Design/SheetSectionLabel.hpp"
#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Release/TestFlightSheetTexts.hpp"

namespace vantrel::app {

namespace {

using DesignTokens::Palette;
using Kind = TestFlightController::Status::Kind;

constexpr double captionPoints = 11;

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// The length is passed along with the pointer, so the name needs no terminating zero. The bytes
// are read as UTF-8.
QString platformName(ASCPlatform platform) {
    const auto name = displayName(platform);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

TokenLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new TokenLabel(text, designFont(captionPoints), &Palette::textDim, parent);
    label->setWordWrap(true);
    return label;
}

TokenLabel* callout(const QString& text, QWidget* parent, QFont::Weight weight = QFont::Medium) {
    auto* label = new TokenLabel(text, designFont(calloutPoints, weight), &Palette::text, parent);
    label->setWordWrap(true);
    return label;
}

// The layout is installed on the owner by its constructor, so the owner must not have one yet. The
// one margin applies to all four sides.
QVBoxLayout* column(QWidget* owner, int spacing, int margin = 0) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

// A symbol and a text in one row, as the outcome's hints and the report's title show.
QWidget* symbolLine(const QString& symbol, TokenLabel* label, QWidget* parent) {
    // The symbol takes its colour role from the label, so the two match. The label is moved under
    // the new line whatever parent it had, which is why a caller may pass one without a parent, as
    // reportBox() does.
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SymbolView(symbol, 12, label->colorRole(), line), 0, Qt::AlignTop);
    label->setParent(line);
    layout->addWidget(label, 1);
    return line;
}

// A spinner and its text on a soft panel: what a section shows while the controller loads.
QWidget* loadingRow(TokenLabel** text, QWidget* parent) {
    // The label is handed back through the pointer with no text in it; the caller sets the words,
    // once or on each refresh.
    auto* row = new RoundedPanel(&Palette::chip, 0.5, std::nullopt, 8, parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addWidget(new Spinner(12, &Palette::textDim, row));
    *text = new TokenLabel({}, designFont(12.5), &Palette::textDim, row);
    layout->addWidget(*text, 1);
    return row;
}

// The card comes with a vertical layout already installed through column(). Callers add to that
// layout, and outcomeView() casts it to QVBoxLayout, so its type must stay the same.
RoundedPanel* orangeCard(double radius, int padding, QWidget* parent) {
    auto* card = new RoundedPanel(&Palette::warning, 0.08, RoundedPanel::Outline{&Palette::warning, 0.25, 1},
                                  radius, parent);
    column(card, 6, padding);
    return card;
}

QPushButton* button(const QString& title, ButtonStyleKind kind, QWidget* parent) {
    auto* made = new QPushButton(title, parent);
    setButtonStyle(*made, kind);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Return could press
    // whichever one has the focus. With that off, only the button that refreshFooter() makes the
    // default answers to Return.
    made->setAutoDefault(false);
    return made;
}

// The group's checkbox: the filled check in the accent colour when ticked, an empty box otherwise.
class GroupCheckBox : public QToolButton {
public:
    explicit GroupCheckBox(QWidget* parent) : QToolButton(parent) {
        setCheckable(true);
        setAutoRaise(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& colors = paletteFor(*this);
        // The 22-pixel button leaves an 18-pixel square for the filled symbol. The empty box is
        // inset by 2 more on each side to 14 pixels, so the outline stays clear of the edge.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (isChecked()) {
            paintSymbol(painter, box, "checkmark.square.fill", colors.ship.qcolor());
            return;
        }
        painter.setPen(QPen(colors.textDim.qcolor(), 1.6));
        painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), 3, 3);
    }
};

// A text editor in which Return is a line break and Ctrl+Return belongs to the sheet.
class WhatToTestEditor : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Key_Return is the main key and Key_Enter the one on the keypad; both count here.
        const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (isReturn && event->modifiers().testFlag(Qt::ControlModifier)) {
            // An ignored key event goes on to the parent widget instead of adding a line break to
            // the text.
            event->ignore();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
};

// The report is set in a monospaced font, wraps, and can be selected with the mouse so that the
// user can copy it. Callers skip the box when the report is empty.
QWidget* reportBox(const QString& title, const std::string& report, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = column(box, 4);
    layout->addWidget(
        symbolLine(QStringLiteral("list.bullet.rectangle"),
                   new TokenLabel(title, designFont(captionPoints, QFont::Medium), &Palette::textDim), box));
    auto* panel = new RoundedPanel(&Palette::chip, 1, std::nullopt, 8, box);
    auto* panelLayout = column(panel, 0, 10);
    auto* text = new TokenLabel(qt(report), designFont(captionPoints, QFont::Normal, FontDesign::monospaced),
                                &Palette::text, panel);
    text->setObjectName(QStringLiteral("report"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    panelLayout->addWidget(text);
    layout->addWidget(panel);
    return box;
}

}  // namespace

SubmitToTestFlightSheet::SubmitToTestFlightSheet(TestFlightController& controller,
                                                 std::function<void()> onRequestBuildNewVersion,
                                                 QWidget* parent)
    : QDialog(parent),
      controller_(controller),
      onRequestBuildNewVersion_(std::move(onRequestBuildNewVersion)) {
    // The order below matters: pages_ must exist before buildForm(), which uses it as the form's
    // parent, and the form must be added before the outcome page, because refresh() picks them by
    // index, 0 for the form and 1 for the outcome.
    setObjectName(QStringLiteral("testFlightSheet"));
    setWindowTitle(QStringLiteral("Send to TestFlight"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(minimumWidth, minimumHeight);

    auto* layout = column(this, 0);
    const auto& app = controller_.app();
    header_ =
        new SheetHeader(QStringLiteral("airplane.departure"), QStringLiteral("Send to TestFlight"),
                        qt(app.displayName) + QStringLiteral(" · ") + platformName(controller_.platform()) +
                            QStringLiteral(" · beta testers, not the App Store"),
                        nullptr, this);
    layout->addWidget(header_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    pages_ = new QStackedWidget(scroll);
    pages_->addWidget(buildForm());
    outcomePage_ = new QWidget(pages_);
    // refreshOutcome() empties and refills this layout and casts it to QVBoxLayout, so it has to
    // be installed here, before the first refresh.
    column(outcomePage_, 0);
    pages_->addWidget(outcomePage_);
    scroll->setWidget(pages_);
    layout->addWidget(scroll, 1);
    layout->addWidget(buildFooter());

    auto* sendShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // The shortcut does not go through the button, so it has to ask for the button's state itself.
    // Send is hidden while an outcome shows and disabled while something blocks it or a submission
    // runs, and the shortcut must then do nothing.
    connect(sendShortcut, &QShortcut::activated, this, [this] {
        if (send_->isVisible() && send_->isEnabled())
            send();
    });
    // The connection has the sheet as its receiver, so Qt drops it when the sheet is destroyed and
    // a controller that lives longer no longer calls into it.
    connect(&controller_, &TestFlightController::changed, this, &SubmitToTestFlightSheet::refresh);
    refresh();
}

SubmitToTestFlightSheet::~SubmitToTestFlightSheet() = default;

// Creates all sections of the form at once, including those that exclude each other, such as the
// loading row and the build picker. Which of them are visible, and most of the changing texts, are
// left to the refresh methods.
QWidget* SubmitToTestFlightSheet::buildForm() {
    auto* form = new QWidget(pages_);
    auto* layout = column(form, 18, 18);

    auto* build = new QWidget(form);
    auto* buildLayout = column(build, 8);
    buildLayout->addWidget(
        new SheetSectionLabel(QStringLiteral("Build"), QStringLiteral("shippingbox.fill"), build));
    buildsLoading_ = loadingRow(&buildsLoadingText_, build);
    buildLayout->addWidget(buildsLoading_);
    noBuilds_ = new SheetNotice(SheetNotice::Kind::info, {}, QStringLiteral("tray"), build);
    buildLayout->addWidget(noBuilds_);
    picker_ = new QComboBox(build);
    picker_->setObjectName(QStringLiteral("buildPicker"));
    // The signal activated comes only from a user's choice, not from setCurrentIndex(), so a
    // refresh that moves the selection does not write it back. The index counts rows of
    // shownBuilds_, which has the same order as the picker's items, and is checked against that
    // list before use.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(shownBuilds_.size()))
            return;
        controller_.setSelectedBuildId(shownBuilds_[static_cast<std::size_t>(index)].first.toStdString());
    });
    buildLayout->addWidget(picker_);
    layout->addWidget(build);

    auto* text = new QWidget(form);
    auto* textLayout = column(text, 8);
    whatToTestLabel_ = new SheetSectionLabel({}, QStringLiteral("text.alignleft"), text);
    textLayout->addWidget(whatToTestLabel_);
    editor_ = new WhatToTestEditor(text);
    editor_->setObjectName(QStringLiteral("whatToTest"));
    editor_->setFont(designFont(calloutPoints));
    // Tab moves on to the next control instead of putting a tab character into the notes.
    editor_->setTabChangesFocus(true);
    editor_->setMinimumHeight(70);
    editor_->setMaximumHeight(110);
    // The text is filled in before textChanged is connected, so opening the sheet does not write
    // to the controller.
    editor_->setPlainText(qt(controller_.whatToTest()));
    connect(editor_, &QPlainTextEdit::textChanged, this,
            [this] { controller_.setWhatToTest(editor_->toPlainText().toStdString()); });
    textLayout->addWidget(editor_);
    textLayout->addWidget(
        caption(QStringLiteral("Shown to testers in the TestFlight client. Leave blank to keep "
                               "the current text. en-US is the fallback locale for users "
                               "without an exact match."),
                text));
    layout->addWidget(text);

    auto* groups = new QWidget(form);
    auto* groupsLayout = column(groups, 8);
    groupsLayout->addWidget(
        new SheetSectionLabel(QStringLiteral("Beta groups"), QStringLiteral("person.3.fill"), groups));
    // This text is set once and needs no field, unlike the one for builds, which names the
    // platform and is rewritten on each refresh.
    TokenLabel* groupsLoadingText = nullptr;
    groupsLoading_ = loadingRow(&groupsLoadingText, groups);
    groupsLoadingText->setText(QStringLiteral("Loading beta groups…"));
    groupsLayout->addWidget(groupsLoading_);
    noGroups_ = new SheetNotice(SheetNotice::Kind::info,
                                QStringLiteral("No beta groups on App Store Connect yet — create one under "
                                               "TestFlight → Groups, then reopen this sheet."),
                                QStringLiteral("person.crop.circle.badge.questionmark"), groups);
    groupsLayout->addWidget(noGroups_);
    groupList_ = new QWidget(groups);
    groupRows_ = column(groupList_, 6);
    groupsLayout->addWidget(groupList_);
    layout->addWidget(groups);

    reviewCard_ = orangeCard(8, 10, form);
    reviewSwitch_ = new QCheckBox(QStringLiteral("Submit to Beta App Review"), reviewCard_);
    reviewSwitch_->setObjectName(QStringLiteral("betaReviewSwitch"));
    reviewSwitch_->setFont(designFont(calloutPoints, QFont::Medium));
    // toggled also fires when code changes the switch, not just on a click, so refresh() has to
    // block signals while it sets the value.
    connect(reviewSwitch_, &QCheckBox::toggled, this,
            [this](bool on) { controller_.setSubmitForExternalReview(on); });
    reviewCard_->layout()->addWidget(reviewSwitch_);
    reviewCard_->layout()->addWidget(
        caption(QStringLiteral("External testers only see APPROVED builds. Leave on "
                               "unless you want to gate the rollout manually."),
                reviewCard_));
    layout->addWidget(reviewCard_);

    loadError_ = new SheetNotice(SheetNotice::Kind::danger, {}, std::nullopt, form);
    loadError_->setObjectName(QStringLiteral("loadError"));
    layout->addWidget(loadError_);
    blocker_ = new SheetNotice(SheetNotice::Kind::info, {}, std::nullopt, form);
    blocker_->setObjectName(QStringLiteral("blocker"));
    layout->addWidget(blocker_);
    layout->addStretch(1);
    return form;
}

// The left side shows the controller's status, the right side holds the buttons for every state of
// the sheet. refreshFooter() decides which of them are visible.
QWidget* SubmitToTestFlightSheet::buildFooter() {
    auto* leading = new QWidget(this);
    auto* leadingLayout = new QHBoxLayout(leading);
    leadingLayout->setContentsMargins(0, 0, 0, 0);
    leadingLayout->setSpacing(8);
    statusSpinner_ = new Spinner(12, &Palette::textDim, leading);
    leadingLayout->addWidget(statusSpinner_);
    statusText_ = new TokenLabel({}, designFont(captionPoints), &Palette::textDim, leading);
    statusText_->setObjectName(QStringLiteral("statusLine"));
    // A long status message is cut off with an ellipsis at its end, so it stays on one line beside
    // the buttons.
    statusText_->setElideMode(Qt::ElideRight);
    leadingLayout->addWidget(statusText_, 1);

    auto* actions = new QWidget(this);
    auto* actionsLayout = new QHBoxLayout(actions);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    actionsLayout->setSpacing(10);
    cancel_ = button(QStringLiteral("Cancel"), ButtonStyleKind::primaryGradient, actions);
    // Cancel and Close give the dialog the result Rejected and Done gives Accepted; all of them
    // pass through done().
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    send_ = button(QStringLiteral("Send to TestFlight"), ButtonStyleKind::ship, actions);
    send_->setObjectName(QStringLiteral("sendButton"));
    send_->setIcon(symbolIcon(QStringLiteral("airplane.departure")));
    connect(send_, &QPushButton::clicked, this, &SubmitToTestFlightSheet::send);
    done_ = button(QStringLiteral("Done"), ButtonStyleKind::solid, actions);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    close_ = button(QStringLiteral("Close"), ButtonStyleKind::primaryGradient, actions);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    tryAgain_ = button(QStringLiteral("Try again"), ButtonStyleKind::solid, actions);
    // The button only clears the outcome in the controller. The form comes back with the next
    // refresh that finds no outcome there.
    connect(tryAgain_, &QPushButton::clicked, this, [this] { controller_.clearOutcome(); });
    for (QPushButton* each : {cancel_, send_, done_, close_, tryAgain_})
        actionsLayout->addWidget(each);
    return new SheetFooter(leading, actions, this);
}

void SubmitToTestFlightSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A widget can be shown more than once, for example when its window is restored after being
    // minimised. Only the first showing starts a load.
    if (appeared_)
        return;
    appeared_ = true;
    controller_.refresh(this, {});
}

// accept() and reject() both end here, so this one override covers Done, Cancel, Close and Escape.
void SubmitToTestFlightSheet::done(int result) {
    // Closing ends the sheet's refresh; a submission runs on and leaves its outcome in the controller.
    controller_.stopRefresh();
    QDialog::done(result);
}

void SubmitToTestFlightSheet::send() {
    // The flag is set and drawn before the submission starts, so Send is already disabled when
    // submit() is called and a second click cannot start another one.
    inFlight_ = true;
    refresh();
    // The sheet may be closed and destroyed while the submission runs. The guarded pointer is then
    // null and the callback leaves without touching the sheet.
    QPointer<SubmitToTestFlightSheet> sheet(this);
    controller_.submit([sheet] {
        if (!sheet)
            return;
        sheet->inFlight_ = false;
        sheet->refresh();
    });
}

// Can be called at any time after construction and any number of times, since it derives what it
// shows from the controller and inFlight_. It runs for each changed signal and at the start and
// end of a submission.
void SubmitToTestFlightSheet::refresh() {
    const auto& outcome = controller_.outcome();
    pages_->setCurrentIndex(outcome ? 1 : 0);
    refreshBuilds();
    refreshGroups();
    const bool loading = controller_.status().kind == Kind::loading;
    // An error from an earlier load is hidden while a new load runs, so the form shows either the
    // loading rows or the error, not both.
    const bool failedToLoad = controller_.loadError().has_value() && !loading;
    whatToTestLabel_->setText(QStringLiteral("What to test · ") + qt(controller_.locale()));
    const QString text = qt(controller_.whatToTest());
    // setPlainText() moves the cursor to the start, drops the undo history and emits textChanged.
    // When the user's own typing comes back through a refresh the texts are equal, and the editor
    // must be left alone.
    if (editor_->toPlainText() != text)
        editor_->setPlainText(text);
    reviewCard_->setVisible(controller_.includesExternalGroups());
    {
        // Without the blocker, setChecked() would fire toggled and write the value back into the
        // controller in the middle of a refresh. The block's scope ends right after it, so clicks
        // are heard again.
        const QSignalBlocker quiet(reviewSwitch_);
        reviewSwitch_->setChecked(controller_.submitForExternalReview());
    }
    loadError_->setVisible(failedToLoad);
    loadError_->setText(qt(controller_.loadError().value_or("")));
    const auto blocker = controller_.submitBlocker();
    // The reason is shown only when nothing else explains why Send is disabled: a running
    // submission, a load in progress or a load error each take its place.
    blocker_->setVisible(blocker && !inFlight_ && !loading && !failedToLoad);
    blocker_->setText(qt(blocker.value_or("")));
    refreshOutcome();
    refreshFooter();
}

void SubmitToTestFlightSheet::refreshBuilds() {
    const bool loading = controller_.status().kind == Kind::loading;
    const auto& builds = controller_.builds();
    const QString platform = platformName(controller_.platform());
    header_->setContext(qt(controller_.app().displayName) + QStringLiteral(" · ") + platform +
                        QStringLiteral(" · beta testers, not the App Store"));
    buildsLoading_->setVisible(loading);
    buildsLoadingText_->setText(QStringLiteral("Looking for ") + platform + QStringLiteral(" builds…"));
    // At most one of the loading row, this notice and the picker is visible. With no builds and a
    // load error none of them is, and the error notice speaks alone.
    noBuilds_->setVisible(!loading && builds.empty() && !controller_.loadError());
    noBuilds_->setText(
        QStringLiteral("No recent ") + platform +
        QStringLiteral(" builds on App Store Connect. Upload one with Release first, then come back."));
    picker_->setVisible(!loading && !builds.empty());
    std::vector<std::pair<QString, QString>> rows;
    for (const auto& summary : builds)
        rows.emplace_back(qt(summary.build.id), qt(TestFlightSheetTexts::buildRowLabel(summary)));
    // The items are rebuilt only when an id, a label or the order differs, so a refresh after,
    // say, ticking a group leaves the picker's items as they are.
    if (rows != shownBuilds_) {
        shownBuilds_ = rows;
        const QSignalBlocker quiet(picker_);
        picker_->clear();
        for (const auto& [id, label] : shownBuilds_)
            picker_->addItem(label, id);
    }
    const auto& selected = controller_.selectedBuildId();
    const QSignalBlocker quiet(picker_);
    // With no selected build, or one that is not in the list, the index is -1 and the picker shows
    // no choice; findData() also returns -1 when it finds nothing.
    picker_->setCurrentIndex(selected ? picker_->findData(qt(*selected)) : -1);
}

void SubmitToTestFlightSheet::refreshGroups() {
    const bool loading = controller_.status().kind == Kind::loading;
    const auto& groups = controller_.groups();
    groupsLoading_->setVisible(loading);
    noGroups_->setVisible(!loading && groups.empty() && !controller_.loadError());
    groupList_->setVisible(!loading && !groups.empty());
    std::vector<QString> rows;
    // Each key holds what a row displays. An internal group "g1" named "QA" with its public link
    // off gives g1, a zero character, QA, a zero character, then "10". The separators keep id "g1"
    // with name "2x" apart from id "g12" with name "x". A field shown in the rows but left out of
    // this key would not update on screen.
    for (const auto& group : groups)
        rows.push_back(qt(group.id) + QChar(0) + qt(group.attributes.name.value_or(group.id)) + QChar(0) +
                       QString::number(group.attributes.isInternalGroup.value_or(false)) +
                       QString::number(group.attributes.publicLinkEnabled.value_or(false)));
    // Selection is not part of the key, so a tick alone does not rebuild the rows and does not
    // delete the checkbox whose click is still being handled.
    if (rows != shownRows_) {
        shownRows_ = rows;
        shownGroups_ = groups;
        // The pointers are dropped before the rows that own the checkboxes are deleted. Taking an
        // item out of a layout frees neither the item nor its widget, so both are deleted by hand.
        groupBoxes_.clear();
        while (QLayoutItem* item = groupRows_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const auto& group : shownGroups_) {
            auto* row = new QWidget(groupList_);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 2, 0, 2);
            rowLayout->setSpacing(10);
            auto* box = new GroupCheckBox(row);
            box->setObjectName(QStringLiteral("groupBox-") + qt(group.id));
            // clicked is not emitted by setChecked(), so the loop at the end of this method cannot
            // toggle groups. The id is copied into the handler and does not depend on the row's
            // position.
            connect(box, &QToolButton::clicked, this, [this, id = group.id] { controller_.toggleGroup(id); });
            groupBoxes_.push_back(box);
            rowLayout->addWidget(box, 0, Qt::AlignVCenter);
            auto* names = new QWidget(row);
            auto* namesLayout = column(names, 1);
            namesLayout->addWidget(callout(qt(group.attributes.name.value_or(group.id)), names));
            auto* kinds = new QWidget(names);
            auto* kindsLayout = new QHBoxLayout(kinds);
            kindsLayout->setContentsMargins(0, 0, 0, 0);
            kindsLayout->setSpacing(6);
            // A group without this flag counts as external, and one without a name is listed under
            // its id.
            const bool internal = group.attributes.isInternalGroup.value_or(false);
            const QFont mono = designFont(captionPoints, QFont::Normal, FontDesign::monospaced);
            kindsLayout->addWidget(
                new TokenLabel(internal ? QStringLiteral("Internal") : QStringLiteral("External"), mono,
                               internal ? &Palette::success : &Palette::warning, kinds));
            if (group.attributes.publicLinkEnabled.value_or(false))
                kindsLayout->addWidget(
                    new TokenLabel(QStringLiteral("· Public link on"), mono, &Palette::textDim, kinds));
            kindsLayout->addStretch(1);
            namesLayout->addWidget(kinds);
            rowLayout->addWidget(names, 1);
            groupRows_->addWidget(row);
        }
    }
    const auto& selected = controller_.selectedGroupIds();
    // groupBoxes_ and shownGroups_ are filled together and share their indexes. The ticks are set
    // on every call, even when the rows were kept, so the controller's selection overrides
    // whatever state a click left in the box.
    for (std::size_t i = 0; i < groupBoxes_.size(); ++i)
        groupBoxes_[i]->setChecked(selected.count(shownGroups_[i].id) > 0);
}

void SubmitToTestFlightSheet::refreshOutcome() {
    const auto& outcome = controller_.outcome();
    // An unchanged outcome keeps its page, along with any text the user has selected in the
    // report. When the outcome is cleared, the page is emptied and nothing is added.
    if (outcome == shownOutcome_)
        return;
    shownOutcome_ = outcome;
    auto* layout = static_cast<QVBoxLayout*>(outcomePage_->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (outcome)
        layout->addWidget(outcomeView(*outcome));
}

// Builds the page for one outcome, which is not empty here. Success shows the message, at most one
// hint and the report; failure shows the reason, perhaps the offer of a new build, the report and
// the common causes.
QWidget* SubmitToTestFlightSheet::outcomeView(const TestFlightController::SubmitOutcome& outcome) {
    auto* view = new QWidget(outcomePage_);
    view->setObjectName(QStringLiteral("outcome"));
    auto* layout = column(view, 14, 18);
    if (outcome.success) {
        layout->addWidget(
            new SheetNotice(SheetNotice::Kind::success, qt(outcome.message), std::nullopt, view));
        // The review hint wins: if the build was queued for review and groups were attached too,
        // only the line about Apple's email appears. With neither, there is no hint.
        if (outcome.queuedForBetaReview)
            layout->addWidget(
                symbolLine(QStringLiteral("envelope"),
                           callout(QStringLiteral("Apple emails you when Beta App Review completes — "
                                                  "usually 24–48h. External testers see the build "
                                                  "immediately after approval."),
                                   view, QFont::Normal),
                           view));
        else if (!outcome.groupsAttached.empty())
            layout->addWidget(symbolLine(
                QStringLiteral("checkmark.circle"),
                callout(QStringLiteral("Internal testers see the build right away in the TestFlight client."),
                        view, QFont::Normal),
                view));
        if (!outcome.report.empty())
            layout->addWidget(reportBox(QStringLiteral("What happened"), outcome.report, view));
    } else {
        layout->addWidget(new SheetNotice(
            SheetNotice::Kind::danger, QStringLiteral("Couldn't send to TestFlight. ") + qt(outcome.message),
            std::nullopt, view));
        // Both are needed: the outcome must point to a new build, and the presenter must have
        // passed a callback. An empty std::function would throw when called.
        if (outcome.suggestsBuildNewVersion && onRequestBuildNewVersion_) {
            auto* card = orangeCard(10, 12, view);
            card->setObjectName(QStringLiteral("newBuildCard"));
            card->layout()->setSpacing(8);
            card->layout()->addWidget(symbolLine(QStringLiteral("shippingbox"),
                                                 callout(QStringLiteral("Need to ship a new build?"), card),
                                                 card));
            card->layout()->addWidget(
                caption(QStringLiteral("Vantrel can bump the build number, archive, sign and "
                                       "upload a fresh version directly. You'll come back to "
                                       "this sheet once Apple finishes processing."),
                        card));
            auto* build = button(QStringLiteral("Build new version…"), ButtonStyleKind::ship, card);
            build->setObjectName(QStringLiteral("buildNewVersion"));
            build->setIcon(symbolIcon(QStringLiteral("shippingbox.fill")));
            connect(build, &QPushButton::clicked, this, [this] {
                // The callback is copied first because closing the sheet may lead to its
                // destruction. After reject() the handler uses only the local copy, and the
                // presenter is called once this sheet has closed.
                const auto handOff = onRequestBuildNewVersion_;
                reject();
                handOff();
            });
            auto* buttonRow = new QHBoxLayout;
            buttonRow->addWidget(build);
            buttonRow->addStretch(1);
            // addLayout() belongs to the box layout, not to QLayout, hence the cast; orangeCard()
            // guarantees the type.
            static_cast<QVBoxLayout*>(card->layout())->addLayout(buttonRow);
            layout->addWidget(card);
        }
        if (!outcome.report.empty())
            layout->addWidget(
                reportBox(QStringLiteral("Steps completed before the failure"), outcome.report, view));
        layout->addWidget(
            caption(QStringLiteral("Common causes: build still processing on Apple's side, the build "
                                   "was rejected by Beta App Review previously, the same build was "
                                   "already attached, or a beta group has been deleted. Check the "
                                   "TestFlight tab on App Store Connect for details."),
                    view));
    }
    layout->addStretch(1);
    return view;
}

void SubmitToTestFlightSheet::refreshFooter() {
    const auto& status = controller_.status();
    // Any status other than idle counts as busy, so loading and other work share the spinner and
    // the message. When idle the text is cleared, so no old message stays behind.
    const bool busy = status.kind != Kind::idle;
    statusSpinner_->setVisible(busy);
    statusText_->setText(busy ? qt(status.message) : QString());
    const auto& outcome = controller_.outcome();
    const bool form = !outcome;
    const bool succeeded = outcome && outcome->success;
    // The form shows Cancel and Send, a success only Done, a failure Close and Try again.
    cancel_->setVisible(form);
    send_->setVisible(form);
    // inFlight_ covers only a submission started from this sheet object; other reasons to hold
    // Send back come from the controller's blocker. Return does nothing while the default button
    // is disabled.
    send_->setEnabled(form && !controller_.submitBlocker() && !inFlight_);
    done_->setVisible(succeeded);
    close_->setVisible(outcome && !outcome->success);
    tryAgain_->setVisible(outcome && !outcome->success);
    // Return triggers the default button: Send on the form, Done on a success, nothing on a failure.
    send_->setDefault(form);
    done_->setDefault(succeeded);
}

}  // namespace vantrel::app
