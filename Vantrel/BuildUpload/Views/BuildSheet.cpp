/*
 * Shows one app's build configuration, the progress of its build and the build log in a
 * window-modal dialog, and passes the user's actions on to the build controller. The controller
 * owns the state: form edits go to it as a changed copy of the configuration, and its changed
 * signal leads back to refresh(), which sets the form, banner and footer from it again. Because of
 * that loop, refreshing must not look like a user edit, so the form uses user-only signals or
 * blocks signals. Timers from the optional scheduler update the elapsed time and hide the save
 * badge. While the controller is busy the dialog refuses to close.
 */
#include "Vantrel/BuildUpload/Views/BuildSheet.hpp"

#include <chrono>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/SheetFooter.hpp"
#include "Vantrel/Design/SheetHeader.hpp"
#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Design/StyledButton.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Foundation/DesktopServices.hpp"
#include "Vantrel/Foundation/FilePicker.hpp"
#include "Vantrel/Foundation/Scheduler.hpp"

namespace vantrel::app {

using DesignTokens::Palette;
using Kind = BuildController::StatusKind;

namespace {

constexpr double captionPoints = 10.5;

// Error lines in the danger colour; every other line in the text colour.
class LogLineDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base class fills the option first and may set the text colour from the model, so the
    // colour has to be set after it.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The palette comes from the parent, which is dereferenced without a check: the delegate
        // must be created with a widget as its parent, as makeLogPane does with the list view.
        const auto* view = qobject_cast<const QWidget*>(parent());
        const Palette& palette = paletteFor(*view);
        const bool isError = index.data(BuildLogModel::errorRole).toBool();
        option->palette.setColor(QPalette::Text, (isError ? palette.danger : palette.text).qcolor());
    }
};

// A row whose fill is a token colour at a given opacity.
class BannerRow final : public QWidget {
public:
    using QWidget::QWidget;
    // Keeps the role and not a finished colour, so each paint looks it up in the palette that
    // applies at that moment.
    void setFill(DesignTokens::ColorRole role, double opacity) {
        role_ = role;
        opacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Until setFill has been called there is no role to look up, and the row paints nothing.
        if (!role_)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), (paletteFor(*this).*role_).withOpacity(opacity_).qcolor());
    }

private:
    DesignTokens::ColorRole role_ = nullptr;
    double opacity_ = 1;
};

// The completed and failed texts come from the controller's message; the other working stages have
// fixed titles. Idle gives an empty title, which is not seen because refreshBanner hides the
// banner then.
QString bannerTitleFor(const BuildController::Status& status, const BuildConfig& config) {
    switch (status.kind) {
        case Kind::discoveringSchemes:
            return QStringLiteral("Listing schemes\u2026");
        case Kind::preparing:
            return QStringLiteral("Preparing build\u2026");
        case Kind::building:
            return QStringLiteral("Archiving ") + QString::fromStdString(config.scheme) +
                   QStringLiteral("\u2026");
        case Kind::exporting:
            return QStringLiteral("Exporting .ipa\u2026");
        case Kind::uploading:
            return QStringLiteral("Uploading to App Store Connect\u2026");
        case Kind::processingOnASC:
            return QStringLiteral("Waiting for App Store to process build\u2026");
        case Kind::completed:
        case Kind::failed:
            return status.message;
        case Kind::idle:
            break;
    }
    return {};
}

}  // namespace

// The controller is held by reference and must outlive the sheet. The two callbacks may be empty,
// in which case refreshBanner keeps their buttons hidden.
BuildSheet::BuildSheet(BuildController& controller, Services services, std::function<void()> onRequestSubmit,
                       std::function<void()> onRequestTestFlight, QWidget* parent)
    : QDialog(parent),
      controller_(controller),
      services_(services),
      onRequestSubmit_(std::move(onRequestSubmit)),
      onRequestTestFlight_(std::move(onRequestTestFlight)),
      appearedAt_(controller.now()) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Build & Upload"));
    setMinimumSize(720, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Made before the header, which takes it as its trailing widget, and hidden until saved() has
    // something to report.
    badge_ = new QLabel(this);
    badge_->setFont(designFont(captionPoints, QFont::Medium));
    badge_->setVisible(false);
    header_ = new SheetHeader(QStringLiteral("shippingbox.fill"), QStringLiteral("Build & Upload"),
                              contextText(), badge_, this);
    layout->addWidget(header_);
    auto* formBox = new QWidget(this);
    auto* formMargin = new QVBoxLayout(formBox);
    formMargin->setContentsMargins(18, 18, 18, 18);
    formMargin->addWidget(makeForm());
    layout->addWidget(formBox);
    layout->addWidget(makeBanner());
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    // The log pane is the one item with a stretch factor, so it takes the extra height when the
    // window grows.
    layout->addWidget(makeLogPane(), 1);
    layout->addWidget(makeFooter());

    connect(&controller_, &BuildController::changed, this, &BuildSheet::refresh);
    connect(&controller_, &BuildController::saved, this, &BuildSheet::saved);
    // Connected after makeLogPane has given the model to the list view. Qt runs slots in the order
    // they were connected, so the view has handled the new rows before the sheet scrolls to the
    // bottom.
    connect(&controller_.log(), &QAbstractItemModel::rowsInserted, this, &BuildSheet::scrollIfFollowing);
    // The footer refresh also sets Copy log and the empty-log text, so it has to follow the log as
    // well as the controller: the first row swaps them over and a reset swaps them back.
    connect(&controller_.log(), &QAbstractItemModel::rowsInserted, this, &BuildSheet::refreshFooter);
    connect(&controller_.log(), &QAbstractItemModel::modelReset, this, &BuildSheet::refreshFooter);
    // Must come last, since it touches widgets from every make method above.
    refresh();
}

// The row is created without a parent and belongs to nobody until the caller adds it to a layout,
// which gives it one. The control is moved under the row in the same way.
QWidget* BuildSheet::formRow(const QString& label, QWidget* control, const QString& toolTip) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* caption = new TokenLabel(label, designFont(calloutPoints, QFont::Medium), &Palette::text, row);
    caption->setFixedWidth(120);
    line->addWidget(caption);
    line->addWidget(control, 1);
    row->setToolTip(toolTip);
    return row;
}

// Builds the controls without their values, which refreshForm fills in. The handlers write to the
// controller and do not update the widgets themselves.
QWidget* BuildSheet::makeForm() {
    auto* card = new QFrame(this);
    card->setFrameShape(QFrame::StyledPanel);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(10);

    auto* platforms = new QWidget(card);
    auto* platformLine = new QHBoxLayout(platforms);
    platformLine->setContentsMargins(0, 0, 0, 0);
    platformLine->setSpacing(0);
    iosButton_ = styledButton(QStringLiteral("iphone"), QStringLiteral("iOS"),
                              ButtonStyleKind::primaryGradient, platforms);
    macButton_ = styledButton(QStringLiteral("macbook"), QStringLiteral("macOS"),
                              ButtonStyleKind::primaryGradient, platforms);
    // A button group is exclusive by default, so checking one platform unchecks the other.
    auto* group = new QButtonGroup(platforms);
    for (auto* segment : {iosButton_, macButton_}) {
        segment->setCheckable(true);
        group->addButton(segment);
        platformLine->addWidget(segment);
    }
    platformLine->addStretch(1);
    // clicked is sent for a user's click and not for setChecked, so refreshForm can check a
    // segment without selecting the platform again.
    connect(iosButton_, &QPushButton::clicked, this,
            [this] { controller_.selectPlatform(TargetPlatform::iOS); });
    connect(macButton_, &QPushButton::clicked, this,
            [this] { controller_.selectPlatform(TargetPlatform::macOS); });
    rows->addWidget(
        formRow(QStringLiteral("Platform"), platforms,
                QStringLiteral("iOS produces a .ipa uploaded with altool -t ios; macOS produces a .pkg "
                               "uploaded with altool -t macos. Same scheme, different destination.")));

    auto* project = new QWidget(card);
    auto* projectLine = new QHBoxLayout(project);
    projectLine->setContentsMargins(0, 0, 0, 0);
    projectLine->setSpacing(10);
    projectPath_ = new TokenLabel({}, designFont(calloutPoints, QFont::Normal, FontDesign::monospaced),
                                  &Palette::text, project);
    projectPath_->setElideMode(Qt::ElideMiddle);
    projectLine->addWidget(projectPath_, 1);
    pick_ = styledButton({}, QStringLiteral("Pick\u2026"), ButtonStyleKind::primaryGradient, project);
    projectLine->addWidget(pick_);
    connect(pick_, &QPushButton::clicked, this, &BuildSheet::pickProject);
    rows->addWidget(formRow(QStringLiteral("Xcode project"), project));

    auto* scheme = new QWidget(card);
    auto* schemeLine = new QHBoxLayout(scheme);
    schemeLine->setContentsMargins(0, 0, 0, 0);
    schemeLine->setSpacing(10);
    schemeMenu_ = new QComboBox(scheme);
    schemeField_ = new QLineEdit(scheme);
    schemeField_->setPlaceholderText(QStringLiteral("Scheme name"));
    redetect_ = styledButton(QStringLiteral("arrow.clockwise"), {}, ButtonStyleKind::ghost, scheme);
    redetect_->setToolTip(QStringLiteral("Re-detect schemes from the Xcode project"));
    schemeLine->addWidget(schemeMenu_, 1);
    schemeLine->addWidget(schemeField_, 1);
    schemeLine->addWidget(redetect_);
    // activated reports a user's choice and not a change made in code. The name is taken from the
    // item's data because the visible text may carry the suffix refreshForm adds to a scheme the
    // project does not list.
    connect(schemeMenu_, &QComboBox::activated, this, [this](int index) {
        const QString name = schemeMenu_->itemData(index).toString();
        edit([&](BuildConfig& c) { c.scheme = name.toStdString(); });
    });
    // textEdited fires for typing but not for setText, so filling the field from the configuration
    // does not come back as an edit.
    connect(schemeField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&](BuildConfig& c) { c.scheme = text.toStdString(); }); });
    connect(redetect_, &QPushButton::clicked, this, [this] { controller_.discoverSchemes(); });
    rows->addWidget(formRow(QStringLiteral("Scheme"), scheme));

    auto* configuration = new QWidget(card);
    auto* configurationLine = new QHBoxLayout(configuration);
    configurationLine->setContentsMargins(0, 0, 0, 0);
    configuration_ = new QLineEdit(configuration);
    configuration_->setPlaceholderText(QStringLiteral("Release"));
    configuration_->setMaximumWidth(200);
    configurationLine->addWidget(configuration_);
    configurationLine->addStretch(1);
    connect(configuration_, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit([&](BuildConfig& c) { c.configuration = text.toStdString(); });
    });
    rows->addWidget(formRow(QStringLiteral("Configuration"), configuration));

    // Makes a check box bound to one bool of the configuration through a pointer to member. The
    // handler outlives this function and so captures the pointer by value. toggled also fires for
    // changes made in code, which is why refreshForm blocks the box's signals.
    const auto toggle = [this, card](const QString& text, bool BuildConfig::*field) {
        auto* made = new QCheckBox(text, card);
        made->setFont(designFont(calloutPoints));
        connect(made, &QCheckBox::toggled, this,
                [this, field](bool on) { edit([&](BuildConfig& c) { c.*field = on; }); });
        return made;
    };
    compliance_ =
        toggle(QStringLiteral("Auto-declare encryption-exempt"), &BuildConfig::autoDeclareEncryptionExempt);
    rows->addWidget(
        formRow(QStringLiteral("Compliance"), compliance_,
                QStringLiteral("After upload, Vantrel PATCHes the build with usesNonExemptEncryption: "
                               "false so TestFlight doesn't block it on Missing Compliance. Turn off only "
                               "if your app ships custom non-exempt cryptography.")));
    attach_ = toggle(QStringLiteral("Auto-attach build to App Store version"),
                     &BuildConfig::autoAttachBuildToVersion);
    rows->addWidget(
        formRow(QStringLiteral("Attach"), attach_,
                QStringLiteral("Once the upload reaches VALID, Vantrel automatically attaches the build to "
                               "the editable AppStoreVersion so Submit-for-Review works end-to-end without "
                               "bouncing to ASC web UI.")));
    increment_ =
        toggle(QStringLiteral("Auto-increment before archive"), &BuildConfig::autoIncrementBuildNumber);
    rows->addWidget(
        formRow(QStringLiteral("Build number"), increment_,
                QStringLiteral("Runs agvtool next-version -all before xcodebuild archive so the produced "
                               "build has a CFBundleVersion strictly greater than the last upload. ASC "
                               "rejects re-uploaded builds with the same number.")));
    return card;
}

// Creates every part the banner can show in any stage; refreshBanner decides which of them are
// visible.
QWidget* BuildSheet::makeBanner() {
    auto* row = new BannerRow(this);
    // Kept as a plain widget pointer; refreshBanner casts it back to BannerRow without a check, so
    // nothing else may be stored here.
    banner_ = row;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 10, 16, 10);
    line->setSpacing(10);
    bannerSpinner_ = new Spinner(14, &Palette::textDim, row);
    bannerIcon_ = new QLabel(row);
    bannerIcon_->setFixedSize(16, 16);
    line->addWidget(bannerSpinner_, 0, Qt::AlignTop);
    line->addWidget(bannerIcon_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    bannerTitle_ = new TokenLabel({}, designFont(calloutPoints), &Palette::text, row);
    bannerTitle_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bannerDetail_ = new TokenLabel({}, designFont(captionPoints), &Palette::textDim, row);
    bannerTitle_->setWordWrap(true);
    bannerDetail_->setWordWrap(true);
    texts->addWidget(bannerTitle_);
    texts->addWidget(bannerDetail_);
    line->addLayout(texts, 1);
    testFlight_ = styledButton(QStringLiteral("airplane.departure"), QStringLiteral("Send to TestFlight"),
                               ButtonStyleKind::primaryGradient, row);
    testFlight_->setToolTip(QStringLiteral(
        "Open the TestFlight sheet with this build pre-selected \u2014 pick beta groups and ship."));
    submit_ = styledButton(QStringLiteral("paperplane.fill"), QStringLiteral("Submit for review"),
                           ButtonStyleKind::ship, row);
    submit_->setToolTip(
        QStringLiteral("Attach this build to the editable App Store version and submit to Apple's review."));
    reveal_ =
        styledButton(QStringLiteral("folder"), QStringLiteral("Reveal .ipa"), ButtonStyleKind::ghost, row);
    for (auto* action : {testFlight_, submit_, reveal_}) {
        setControlSize(*action, ControlSize::small);
        line->addWidget(action, 0, Qt::AlignVCenter);
    }
    // The sheet closes before the callback runs, so the TestFlight sheet does not open on top of
    // this modal one. The call names QDialog::reject and so goes past this class's own reject with
    // its busy check.
    connect(testFlight_, &QPushButton::clicked, this, [this] {
        QDialog::reject();
        if (onRequestTestFlight_)
            onRequestTestFlight_();
    });
    // Closes first and then hands over, in the same order as the TestFlight button.
    connect(submit_, &QPushButton::clicked, this, [this] {
        QDialog::reject();
        if (onRequestSubmit_)
            onRequestSubmit_();
    });
    // Both the exported file's path and the desktop service can be absent; the click then does
    // nothing.
    connect(reveal_, &QPushButton::clicked, this, [this] {
        if (controller_.ipaURL() && services_.desktop)
            services_.desktop->showInFileManager(QString::fromStdString(controller_.ipaURL()->string()));
    });
    return row;
}

QWidget* BuildSheet::makeLogPane() {
    auto* pane = new QWidget(this);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* header = new QWidget(pane);
    auto* headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(16, 10, 16, 0);
    auto* title = new TokenLabel(QStringLiteral("LOG"), designFont(captionPoints, QFont::Bold),
                                 &Palette::textDim, header);
    headerLine->addWidget(title);
    headerLine->addStretch(1);
    autoScroll_ = new QCheckBox(QStringLiteral("Auto-scroll"), header);
    autoScroll_->setChecked(true);
    headerLine->addWidget(autoScroll_);
    copyLog_ = styledButton({}, QStringLiteral("Copy log"), ButtonStyleKind::ghost, header);
    connect(copyLog_, &QPushButton::clicked, this, &BuildSheet::copyLog);
    headerLine->addWidget(copyLog_);
    column->addWidget(header);
    emptyLog_ = new TokenLabel({}, designFont(11.5), &Palette::textFaint, pane);
    emptyLog_->setContentsMargins(16, 6, 16, 0);
    column->addWidget(emptyLog_);
    logView_ = new QListView(pane);
    logView_->setModel(&controller_.log());
    // Spares the view from measuring every row of a long log. It holds only while all rows have
    // the same height, which is why word wrap is turned off below.
    logView_->setUniformItemSizes(true);
    logView_->setWordWrap(false);
    logView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    logView_->setFont(designFont(11, QFont::Normal, FontDesign::monospaced));
    // The view is passed as parent both to own the delegate and to give it the palette it looks
    // up.
    logView_->setItemDelegate(new LogLineDelegate(logView_));
    logView_->setFrameShape(QFrame::NoFrame);
    // Copies the selected rows, while the Copy log button takes the whole log. The widget-only
    // context limits the shortcut to the focused log view, so copying in the scheme and
    // configuration fields still works as usual.
    auto* copyRows = new QAction(logView_);
    copyRows->setShortcut(QKeySequence::Copy);
    copyRows->setShortcutContext(Qt::WidgetShortcut);
    logView_->addAction(copyRows);
    connect(copyRows, &QAction::triggered, this, [this] {
        QGuiApplication::clipboard()->setText(
            controller_.log().text(logView_->selectionModel()->selectedIndexes()));
    });
    column->addWidget(logView_, 1);
    return pane;
}

// Creates Stop and Build & Upload side by side; refreshFooter shows one of them at a time.
QWidget* BuildSheet::makeFooter() {
    footerText_ = new TokenLabel({}, designFont(captionPoints), &Palette::textDim, this);
    auto* actions = new QWidget(this);
    auto* line = new QHBoxLayout(actions);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    close_ = styledButton({}, QStringLiteral("Close"), ButtonStyleKind::primaryGradient, actions);
    stop_ = styledButton({}, QStringLiteral("Stop"), ButtonStyleKind::primaryGradient, actions);
    // The doubled ampersand shows as a single one; a lone ampersand in a button's text would mark
    // a keyboard shortcut instead.
    build_ = styledButton(QStringLiteral("shippingbox.and.arrow.backward"), QStringLiteral("Build && Upload"),
                          ButtonStyleKind::ship, actions);
    build_->setToolTip(QStringLiteral("Archive + export + upload to App Store Connect."));
    for (auto* each : {close_, stop_, build_})
        line->addWidget(each);
    // Goes through this class's own reject, so the busy check applies here too.
    connect(close_, &QPushButton::clicked, this, &BuildSheet::reject);
    connect(stop_, &QPushButton::clicked, this, [this] { controller_.cancel(); });
    connect(build_, &QPushButton::clicked, this, [this] { controller_.startBuild(); });
    return new SheetFooter(footerText_, actions, this);
}

// The constructor calls this while the header is still being made, so it must read from the
// controller and not from the sheet's widgets.
QString BuildSheet::contextText() const {
    const bool mac = controller_.config().platform == TargetPlatform::macOS;
    return QString::fromStdString(controller_.app().displayName) + QStringLiteral(" \u00b7 ") +
           (mac ? QStringLiteral("macOS") : QStringLiteral("iOS")) +
           QStringLiteral(" \u00b7 archive, export and upload to App Store Connect");
}

// Works on a copy, so the controller receives the whole new configuration at once. The change runs
// before this returns, which is what lets the handlers capture their arguments by reference.
void BuildSheet::edit(const std::function<void(BuildConfig&)>& change) {
    BuildConfig config = controller_.config();
    change(config);
    controller_.editConfig(config);
}

void BuildSheet::pickProject() {
    if (!services_.filePicker)
        return;
    // A folder picker is used because Xcode projects and workspaces are directories. It therefore
    // offers other folders too, so the choice is checked below, and a cancelled or unsuitable one
    // leaves the configuration as it was.
    const auto chosen = services_.filePicker->chooseFolder(
        QStringLiteral("Pick a .xcodeproj or .xcworkspace"), {}, QStringLiteral("Use Project"));
    if (chosen && BuildController::isProjectPath(*chosen))
        controller_.setProject(*chosen);
}

void BuildSheet::copyLog() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(controller_.log().text());
}

// Computed anew at each call, as the elapsed time grows without any signal from the controller;
// tick() calls it once a second.
QString BuildSheet::processingDetailText() const {
    const auto& progress = controller_.processingProgress();
    if (!progress)
        return QStringLiteral("Just uploaded \u2014 starting poll loop in a moment.");
    // Start and present time are subtracted as time points and converted to seconds with a
    // fraction, so one and a half minutes becomes 90.0. The present comes from the controller's
    // clock, as it does for the badge's quiet time.
    const double elapsed = std::chrono::duration<double>(controller_.now() - progress->startedAt).count();
    // fromLatin1 reads up to a terminating zero, so the state labels must be zero-terminated and
    // stay within Latin-1.
    return QStringLiteral("Elapsed ") + QString::fromStdString(BuildController::formatDuration(elapsed)) +
           QStringLiteral(" \u00b7 last seen state: ") +
           QString::fromLatin1(humanLabel(progress->lastState).data()) +
           QStringLiteral(" \u00b7 typically takes 5\u201330 min.");
}

// Sets everything from the controller's present state and keeps no record of what changed, so it
// can run after any change and in any number.
void BuildSheet::refresh() {
    header_->setContext(contextText());
    refreshForm();
    refreshBanner();
    refreshFooter();
}

void BuildSheet::refreshForm() {
    const BuildConfig config = controller_.config();
    const bool editable = !controller_.isBusy();
    // The checked button of an exclusive group ignores setChecked(false). Moving from iOS to macOS
    // thus takes effect on the second line, where checking macOS unchecks iOS.
    iosButton_->setChecked(config.platform == TargetPlatform::iOS);
    macButton_->setChecked(config.platform == TargetPlatform::macOS);
    projectPath_->setText(config.projectPath.empty() ? QStringLiteral("(none picked)")
                                                     : QString::fromStdString(config.projectPath));
    projectPath_->setColorRole(config.projectPath.empty() ? &Palette::textDim : &Palette::text);
    const auto& schemes = controller_.schemesAvailable();
    {
        // The menu shows the scheme a build uses: a saved one the project no longer lists is an entry
        // of its own, and no scheme selects nothing.
        const QSignalBlocker quiet(schemeMenu_);
        // Rebuilt on each refresh. With the schemes App and Demo and a saved Old, the search gives
        // -1, Old is added as a third entry and index 2 is selected. With nothing saved the index
        // stays -1.
        schemeMenu_->clear();
        const QString saved = QString::fromStdString(config.scheme);
        for (const auto& name : schemes)
            schemeMenu_->addItem(QString::fromStdString(name), QString::fromStdString(name));
        int current = schemeMenu_->findData(saved);
        if (current < 0 && !saved.isEmpty()) {
            schemeMenu_->addItem(saved + QStringLiteral(" (not found in project)"), saved);
            current = schemeMenu_->count() - 1;
        }
        schemeMenu_->setCurrentIndex(current);
    }
    // Exactly one of the two is shown: the menu when schemes are known, otherwise the free text
    // field, so that a name can still be typed.
    schemeMenu_->setVisible(!schemes.empty());
    schemeField_->setVisible(schemes.empty());
    // Typing changes the configuration, which can lead straight back here. Setting the same text
    // again would move the cursor to the end and clear the undo history, so the field is written
    // only when it differs. The configuration field follows the same rule.
    if (schemeField_->text().toStdString() != config.scheme)
        schemeField_->setText(QString::fromStdString(config.scheme));
    if (configuration_->text().toStdString() != config.configuration)
        configuration_->setText(QString::fromStdString(config.configuration));
    for (auto [box, on] : {std::pair{compliance_, config.autoDeclareEncryptionExempt},
                           std::pair{attach_, config.autoAttachBuildToVersion},
                           std::pair{increment_, config.autoIncrementBuildNumber}}) {
        // Without the blocker setChecked would emit toggled and send the value back as an edit. It
        // lives for one pass of the loop and so covers one box.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{iosButton_, macButton_, pick_, schemeMenu_, schemeField_,
                                         configuration_, compliance_, attach_, increment_})
        control->setEnabled(editable);
    // Needs a project as well as an idle controller, since the schemes are read from the project.
    redetect_->setEnabled(editable && config.projectURL().has_value());
}

// Picks the banner's look from the status. The spinner and the icon take turns: the spinner while
// the controller is busy, the icon once the work has ended.
void BuildSheet::refreshBanner() {
    const auto& status = controller_.status();
    auto* row = static_cast<BannerRow*>(banner_);
    banner_->setVisible(status.kind != Kind::idle);
    const bool working = controller_.isBusy();
    bannerSpinner_->setVisible(working);
    bannerIcon_->setVisible(!working);
    bannerTitle_->setText(bannerTitleFor(status, controller_.config()));
    // A failure message can be long, so the title is held to four lines and the tool tip carries
    // the full text.
    bannerTitle_->setMaximumLines(status.kind == Kind::failed ? 4 : 0);
    bannerTitle_->setToolTip(status.kind == Kind::failed ? status.message : QString());
    const bool processing = status.kind == Kind::processingOnASC;
    // Completed alone is not enough: the two hand-over buttons and the detail line also need the
    // version of a build that is ready.
    const bool ready = status.kind == Kind::completed && controller_.readyBuildVersion();
    bannerTitle_->setFont(designFont(calloutPoints, processing ? QFont::Medium : QFont::Normal));
    // In the other stages the detail keeps its old text, which is why its visibility is set right
    // after this.
    if (processing)
        bannerDetail_->setText(processingDetailText());
    else if (ready)
        bannerDetail_->setText(QStringLiteral("Build v") +
                               QString::fromStdString(*controller_.readyBuildVersion()) +
                               QStringLiteral(" is ready \u2014 pick a destination."));
    bannerDetail_->setVisible(processing || ready);
    const Palette& palette = paletteFor(*this);
    if (status.kind == Kind::completed || status.kind == Kind::failed) {
        const bool good = status.kind == Kind::completed;
        const auto role = good ? &Palette::success : &Palette::danger;
        bannerIcon_->setPixmap(
            QPixmap::fromImage(renderSymbol(good ? "checkmark.circle.fill" : "exclamationmark.triangle.fill",
                                            QSize(16, 16), (palette.*role).qcolor())));
        row->setFill(role, 0.10);
    } else {
        // Waiting for App Store Connect gets a faint warning tint at a tenth of full opacity; the
        // other working stages use the chip colour in full.
        row->setFill(processing ? &Palette::warning : &Palette::chip, processing ? 0.10 : 1.0);
    }
    testFlight_->setVisible(ready && bool(onRequestTestFlight_));
    submit_->setVisible(ready && bool(onRequestSubmit_));
    reveal_->setVisible(status.kind == Kind::completed && controller_.ipaURL().has_value());
    // Refreshes can come many times during processing. The token shows that a tick is already
    // pending, so a second chain of timers is not started beside it.
    if (processing && !tickToken_ && services_.scheduler)
        tickToken_ = services_.scheduler->after(1000, this, [this] { tick(); });
}

// Each tick schedules the next. Once processing has ended the chain stops with the token cleared,
// so a later build can start a new one from refreshBanner.
void BuildSheet::tick() {
    tickToken_.reset();
    if (controller_.status().kind != Kind::processingOnASC)
        return;
    bannerDetail_->setText(processingDetailText());
    // The scheduler is not checked again, because this is reached from a timer that it ran itself.
    tickToken_ = services_.scheduler->after(1000, this, [this] { tick(); });
}

// Also called for log changes alone, so it sets the parts that depend on the log together with the
// buttons.
void BuildSheet::refreshFooter() {
    const bool busy = controller_.isBusy();
    const bool complete = controller_.config().isComplete();
    // The hint shows only when the missing choice is what holds the build back. During a build the
    // form is locked, so the text is left empty.
    footerText_->setText(!complete && !busy
                             ? QStringLiteral("Pick an Xcode project and a scheme to enable Build & Upload.")
                             : QString());
    close_->setEnabled(!busy);
    close_->setDefault(false);
    stop_->setVisible(busy);
    build_->setVisible(!busy);
    build_->setEnabled(complete);
    // Build & Upload is the default button just when it can start. Close gives up that role above,
    // so that Return does not dismiss the sheet in its place.
    build_->setDefault(!busy && complete);
    copyLog_->setEnabled(!controller_.log().isEmpty());
    emptyLog_->setVisible(controller_.log().isEmpty());
    emptyLog_->setText(
        busy ? QStringLiteral("Waiting for the first line of xcodebuild output\u2026")
             : QStringLiteral("xcodebuild, export and altool output appears here while a build runs."));
}

void BuildSheet::scrollIfFollowing() {
    // With the box unchecked the view stays where the user scrolled, even as new lines arrive.
    if (autoScroll_->isChecked())
        logView_->scrollToBottom();
}

// Shows the result of the last save. A failure stays up with its reason as the tool tip, while a
// success is shown for badgeMs and then hidden.
void BuildSheet::saved() {
    const Palette& palette = paletteFor(*this);
    if (const auto& error = controller_.lastSaveError()) {
        // A hide timer from an earlier success may still be pending. It is cancelled so that its
        // token does not linger beside the failure.
        if (badgeToken_ && services_.scheduler)
            services_.scheduler->cancel(*badgeToken_);
        badgeToken_.reset();
        badge_->setText(QStringLiteral("Not saved"));
        badge_->setStyleSheet(QStringLiteral("color: %1").arg(palette.danger.qcolor().name()));
        badge_->setToolTip(*error);
        badge_->setVisible(true);
        return;
    }
    // Saves that come just after the sheet appears are not announced; the limit itself still
    // counts as quiet.
    if (controller_.now() - appearedAt_ <= std::chrono::milliseconds(quietAfterShowMs))
        return hideBadge();
    badge_->setText(QStringLiteral("\u2713 Saved"));
    badge_->setStyleSheet(QStringLiteral("color: %1").arg(palette.success.qcolor().name()));
    badge_->setToolTip(QStringLiteral("Build configuration auto-saved for this app + platform."));
    badge_->setVisible(true);
    // Without a scheduler nothing can hide the badge later, so it stays visible.
    if (!services_.scheduler)
        return;
    // A new save restarts the time. If a second one comes halfway through, the badge goes one full
    // badgeMs after the second and not after the first.
    if (badgeToken_)
        services_.scheduler->cancel(*badgeToken_);
    badgeToken_ = services_.scheduler->after(badgeMs, this, [this] {
        badgeToken_.reset();
        hideBadge();
    });
}

// Tells a failure apart by the badge's text, so the literal here must match the one set in
// saved(). A changed wording in one place would let failures be hidden.
void BuildSheet::hideBadge() {
    if (badge_->text() != QStringLiteral("Not saved"))
        badge_->setVisible(false);
}

bool BuildSheet::badgeShown() const {
    // isHidden reports the badge's own flag, whereas isVisible would be false for as long as the
    // sheet itself is not on screen. The banner accessors below rely on the same difference.
    return !badge_->isHidden();
}
QString BuildSheet::badgeText() const {
    return badge_->text();
}
QString BuildSheet::bannerText() const {
    // A hidden banner gives an empty text, even though the label may still hold a title.
    return banner_->isHidden() ? QString() : bannerTitle_->text();
}
QString BuildSheet::bannerDetailText() const {
    // Leaves out a detail that refreshBanner has hidden but not cleared, such as the last elapsed
    // time after a failure.
    return bannerDetail_->isHidden() ? QString() : bannerDetail_->text();
}
QString BuildSheet::footerText() const {
    return footerText_->text();
}
QLabel* BuildSheet::emptyLogLabel() const {
    return emptyLog_;
}

// Escape and the Close button both end up here, so neither can dismiss the sheet during a build.
void BuildSheet::reject() {
    if (!controller_.isBusy())
        QDialog::reject();
}

void BuildSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Replaces the time taken in the constructor, so the quiet period for the badge counts from
    // when the sheet is shown and not from when it was created.
    appearedAt_ = controller_.now();
}

void BuildSheet::closeEvent(QCloseEvent* event) {
    // Closing from the window's title bar arrives as this event; ignoring it keeps the sheet open
    // while a build runs.
    if (controller_.isBusy())
        return event->ignore();
    QDialog::closeEvent(event);
}

}  // namespace vantrel::app
