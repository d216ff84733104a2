/*
 * Lays out the push review dialog once, then keeps it current in two steps. When the controller's
 * pending changes or held-back values change, rebuildRows throws away the cards and makes new
 * ones; for other model changes refresh updates texts, visibility and enabled states in place.
 * Clicks go to the model, which decides what is allowed, and pushing or overwriting asks through
 * the alerts first. The check boxes and row buttons are tracked by change id in checks_ and
 * rowActions_, whose pointers last until the next rebuild.
 */
#include "Vantrel/Metadata/Views/DiffView.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/SheetCard.hpp"
#include "Vantrel/Design/SheetFooter.hpp"
#include "Vantrel/Design/SheetHeader.hpp"
#include "Vantrel/Design/SheetNotice.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Metadata/Views/SheetParts.hpp"
#include "Vantrel/Platform/MessageBoxAlerts.hpp"

namespace vantrel::app {

using DesignTokens::Palette;

namespace {

DesignTokens::ColorRole badgeRole(DiffViewModel::BadgeTone tone) {
    switch (tone) {
        case DiffViewModel::BadgeTone::success:
            return &Palette::success;
        case DiffViewModel::BadgeTone::warning:
            return &Palette::warning;
        case DiffViewModel::BadgeTone::info:
            return &Palette::info;
    }
    // A tone with no case above falls back to the info colour.
    return &Palette::info;
}

// The first column's title or "After push" over a scrolling box of the value.
QWidget* valueColumn(const QString& title, const std::string& value, DesignTokens::ColorRole role,
                     QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new TokenLabel(title, designFont(10.5, QFont::Bold), &Palette::textDim, column));
    // An empty value shows a dimmed placeholder in place of a blank box, and the caller's colour
    // is then ignored, even the danger one.
    const bool empty = value.empty();
    auto* box = new TokenTextEdit(empty ? &Palette::textDim : role, column);
    box->setReadOnly(true);
    box->setPlainText(empty ? QStringLiteral("(empty)") : QString::fromStdString(value));
    box->setFont(designFont(calloutPoints));
    // The box grows with the space it gets between these two heights, and a longer text scrolls
    // inside it, so one long value cannot fill the whole dialog.
    box->setMinimumHeight(80);
    box->setMaximumHeight(200);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(box);
    return column;
}

}  // namespace

DiffView::DiffView(PushReviewController& controller, Alerts* alerts, QWidget* parent)
    : QDialog(parent), model_(controller) {
    // A caller may pass its own alerts, which the dialog uses without owning and which must
    // outlive it. With null, the dialog makes message box alerts of its own and keeps them in
    // ownAlerts_; either way alerts_ is set before a click can reach it.
    if (!alerts) {
        ownAlerts_ = std::make_unique<MessageBoxAlerts>(this);
        alerts = ownAlerts_.get();
    }
    alerts_ = alerts;
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Push to App Store Connect"));
    setMinimumSize(880, 540);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The design's fonts draw digits of one width, so the counter does not jitter as it changes.
    counter_ = new TokenLabel(QString(), designFont(12), &Palette::textDim);
    header_ = new SheetHeader(QStringLiteral("arrow.up.to.line"), QStringLiteral("Push to App Store Connect"),
                              std::nullopt, counter_, this);
    layout->addWidget(header_);

    auto* statusHolder = new QWidget(this);
    auto* statusLayout = new QVBoxLayout(statusHolder);
    statusLayout->setContentsMargins(18, 10, 18, 10);
    notice_ = new SheetNotice(SheetNotice::Kind::danger, QString(), std::nullopt, statusHolder);
    progressRow_ = new QWidget(statusHolder);
    auto* progressRow = progressRow_;
    auto* progressLayout = new QHBoxLayout(progressRow);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->setSpacing(10);
    progress_ = new QProgressBar(progressRow);
    // QProgressBar counts in integers, so the fraction is shown in thousandths; refresh multiplies
    // by the same 1000.
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setMaximumWidth(240);
    progressText_ = new TokenLabel(QString(), designFont(calloutPoints), &Palette::textDim, progressRow);
    progressLayout->addWidget(progress_, 1);
    progressLayout->addWidget(progressText_);
    progressLayout->addStretch(1);
    sentence_ = new TokenLabel(QString(), designFont(12.5), &Palette::textDim, statusHolder);
    sentence_->setWordWrap(true);
    // One of the three shows at a time.
    statusLayout->addWidget(notice_);
    statusLayout->addWidget(progressRow);
    statusLayout->addWidget(sentence_);
    layout->addWidget(statusHolder);

    body_ = new QStackedWidget(this);
    auto* scroll = new QScrollArea(body_);
    // Lets the holder follow the width of the scroll area, so the cards fill it and need only
    // scroll when they are too tall.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    rowsHolder_ = new QWidget(scroll);
    rowsLayout_ = new QVBoxLayout(rowsHolder_);
    rowsLayout_->setContentsMargins(16, 16, 16, 16);
    rowsLayout_->setSpacing(8);
    scroll->setWidget(rowsHolder_);
    // The order of these two pages matters: refresh picks them by index, 0 for the cards and 1 for
    // the placeholder.
    body_->addWidget(scroll);
    body_->addWidget(
        makeUnavailablePlaceholder(QStringLiteral("checkmark.seal.fill"), QStringLiteral("No diff"),
                                   QStringLiteral("Local files match the last-pulled ASC snapshot."), body_));
    layout->addWidget(body_, 1);

    selectionButton_ = new QPushButton(this);
    setButtonStyle(*selectionButton_, ButtonStyleKind::ghost);
    // Neither this button nor Cancel may take Return when focused; it belongs to Push, the default
    // button.
    selectionButton_->setAutoDefault(false);
    cancelButton_ = new QPushButton(this);
    setButtonStyle(*cancelButton_, ButtonStyleKind::primaryGradient);
    cancelButton_->setAutoDefault(false);
    pushButton_ = new QPushButton(this);
    setButtonStyle(*pushButton_, ButtonStyleKind::solid);
    pushButton_->setIcon(symbolIcon(QStringLiteral("arrow.up.to.line")));
    pushButton_->setDefault(true);
    layout->addWidget(new SheetFooter(selectionButton_, buttonRow({cancelButton_, pushButton_}, this), this));

    connect(selectionButton_, &QPushButton::clicked, this, [this] { model_.toggleAll(); });
    // Goes through the override, as Escape and the window's close button also do in a QDialog, so
    // that the same check covers each way of cancelling.
    connect(cancelButton_, &QPushButton::clicked, this, &DiffView::reject);
    connect(pushButton_, &QPushButton::clicked, this, &DiffView::confirmPush);
    connect(&model_, &DiffViewModel::changed, this, &DiffView::refresh);
    // These two signals alter which cards exist or what they hold, so updating in place is not
    // enough.
    connect(&model_.controller(), &PushReviewController::pendingChanged, this, &DiffView::rebuildRows);
    connect(&model_.controller(), &PushReviewController::changedOnASCChanged, this, &DiffView::rebuildRows);
    // Accepting directly skips the canClose check in reject, as here the model itself asks to
    // close.
    connect(&model_, &DiffViewModel::closeRequested, this, &DiffView::accept);

    // Has to come last: it ends in refresh, which writes to nearly every widget made above.
    rebuildRows();
}

DiffView::~DiffView() = default;

// Finds the box by a linear search over the pending rows. Returns null for an id that has no row;
// do not keep the pointer past the next rebuildRows.
QCheckBox* DiffView::checkBox(const std::string& id) const {
    for (const auto& [rowID, box] : checks_)
        if (rowID == id)
            return box;
    return nullptr;
}

// Both buttons of a row are stored under the same change id, so the button's text tells them
// apart. Null when the change has no such row, as for one that was not held back.
QPushButton* DiffView::rowAction(const std::string& id, const QString& title) const {
    for (const auto& [rowID, action] : rowActions_)
        if (rowID == id && action->text() == title)
            return action;
    return nullptr;
}

// Tells the model on each show event, not just the first; the base class handles the event before
// that.
void DiffView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    model_.shown();
}

// While the model forbids closing, the request is dropped and the dialog stays open. QDialog's
// close handling also calls this and ignores the close event if the dialog is still visible
// afterwards.
void DiffView::reject() {
    if (!model_.canClose())
        return;
    QDialog::reject();
}

// Replaces all cards with new ones for the controller's current pending changes, in its order. The
// selection survives because the model holds it by change id and the boxes merely show it.
void DiffView::rebuildRows() {
    // Both lists hold plain pointers into the cards, so they are emptied before the cards are
    // deleted.
    checks_.clear();
    rowActions_.clear();
    // Taking an item out of a layout does not delete its widget, so both are deleted here; the
    // card takes its child widgets with it. The trailing stretch has no widget, and deleting null
    // does nothing. takeAt returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& change : model_.controller().pending()) {
        auto* card = new SheetCard(rowsHolder_);
        auto* headerLine = new QWidget(card);
        auto* headerLayout = new QHBoxLayout(headerLine);
        headerLayout->setContentsMargins(0, 0, 0, 0);
        headerLayout->setSpacing(10);
        auto* check = new QCheckBox(headerLine);
        check->setAccessibleName(QString::fromStdString(change.id()));
        // The handler needs its own copy of the id: pending() returns its vector by value, and
        // that vector is gone after the loop.
        const std::string id = change.id();
        connect(check, &QCheckBox::toggled, this, [this, id](bool on) { model_.setSelected(id, on); });
        checks_.emplace_back(id, check);
        headerLayout->addWidget(check);
        const auto badge = DiffViewModel::kindBadge(change.changeKind());
        headerLayout->addWidget(
            new ToneBadge(badge.systemImage, badge.label, badgeRole(badge.tone), headerLine));
        headerLayout->addWidget(new TokenLabel(DiffViewModel::fieldLabel(change.field()),
                                               designFont(calloutPoints, QFont::Bold), &Palette::text,
                                               headerLine));
        headerLayout->addWidget(
            new TokenLabel(QStringLiteral("·"), designFont(calloutPoints), &Palette::textDim, headerLine));
        headerLayout->addWidget(new TokenLabel(
            QString::fromStdString(change.locale()),
            designFont(calloutPoints, QFont::Normal, FontDesign::monospaced), &Palette::textDim, headerLine));
        headerLayout->addStretch(1);
        if (change.isOverLimit()) {
            auto* over = new QWidget(headerLine);
            auto* overLayout = new QHBoxLayout(over);
            overLayout->setContentsMargins(0, 0, 0, 0);
            overLayout->setSpacing(4);
            overLayout->addWidget(
                new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 11, &Palette::danger, over));
            overLayout->addWidget(new TokenLabel(QStringLiteral("Over limit"), designFont(10.5, QFont::Bold),
                                                 &Palette::danger, over));
            headerLayout->addWidget(over);
        }
        card->addContent(headerLine);

        auto* values = new QWidget(card);
        auto* valuesLayout = new QHBoxLayout(values);
        valuesLayout->setContentsMargins(0, 0, 0, 0);
        valuesLayout->setSpacing(8);
        // Decides two things: the first column is drawn in the full text colour instead of dimmed,
        // and the card gets the row with the two answers.
        const bool changedOnASC = model_.changedOnASC(change);
        valuesLayout->addWidget(valueColumn(model_.remoteTitle(change), model_.remoteValue(change),
                                            changedOnASC ? &Palette::text : &Palette::textDim, values),
                                1, Qt::AlignTop);
        valuesLayout->addWidget(valueColumn(QStringLiteral("After push"), change.local(),
                                            change.isOverLimit() ? &Palette::danger : &Palette::text, values),
                                1, Qt::AlignTop);
        card->addContent(values);
        if (changedOnASC)
            card->addContent(changedOnASCRow(change, card));
        rowsLayout_->addWidget(card);
    }
    // Takes up the spare height, so a few cards sit at the top instead of spreading over the area.
    rowsLayout_->addStretch(1);
    // The new boxes start unchecked and the new buttons enabled; this applies the model's
    // selection and busy state to them.
    refresh();
}

// The notice of a change held back as changed on App Store Connect, with the user's two answers.
QWidget* DiffView::changedOnASCRow(const PendingChange& change, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(
        new SheetNotice(SheetNotice::Kind::warning, QString::fromUtf8(changedOnASCNotice), std::nullopt, row),
        1);
    auto* pull = new QPushButton(QStringLiteral("Pull this field"), row);
    setButtonStyle(*pull, ButtonStyleKind::ghost);
    pull->setAutoDefault(false);
    auto* overwrite = new QPushButton(QStringLiteral("Overwrite"), row);
    setButtonStyle(*overwrite, ButtonStyleKind::ghost);
    overwrite->setAutoDefault(false);
    layout->addWidget(pull);
    layout->addWidget(overwrite);
    const std::string id = change.id();
    // Pulling starts at once, while overwriting below asks first because it replaces the text on
    // App Store Connect.
    connect(pull, &QPushButton::clicked, this, [this, id] { model_.pullLiveValue(id); });
    // Captures a copy of the whole change, not just its id, because the confirmation title is made
    // from it at the time of the click.
    connect(overwrite, &QPushButton::clicked, this, [this, change] {
        if (alerts_->confirm(model_.overwriteConfirmationTitle(change),
                             QString::fromUtf8(overwriteConfirmationMessage), QStringLiteral("Overwrite"),
                             Alerts::Role::destructive))
            model_.overwrite(change.id());
    });
    // Registered so that refresh can disable both while an operation runs and rowAction can find
    // them.
    rowActions_.emplace_back(id, pull);
    rowActions_.emplace_back(id, overwrite);
    return row;
}

// Reads everything again from the model and the controller instead of tracking what changed, so it
// can be called at any time after the constructor has made the widgets. It creates and deletes no
// cards.
void DiffView::refresh() {
    const auto context = model_.controller().selectedContext();
    if (context) {
        const std::string_view platform = rawValue(context->platform);
        // The length is passed along because a string_view need not end in a null character.
        SheetPlatformContext shown{QString::fromUtf8(platform.data(), qsizetype(platform.size())),
                                   QString::fromStdString(context->versionString),
                                   context->stateClass == AppStoreVersionStateClass::live, std::nullopt};
        if (const auto label = context->friendlyStateLabel())
            shown.friendlyStateLabel = QString::fromStdString(*label);
        header_->setContext(SheetHeader::contextLine(model_.controller().appDisplayName(), shown));
    } else {
        header_->setContext(std::nullopt);
    }
    const auto counter = model_.counterText();
    counter_->setVisible(counter.has_value());
    counter_->setText(counter.value_or(QString()));

    const auto line = model_.statusLine();
    // Only the widget about to show gets new text; the other two keep their old one, which is not
    // seen because they are hidden below.
    switch (line.kind) {
        case DiffViewModel::StatusLine::Kind::dangerNotice:
            notice_->setText(line.text);
            break;
        case DiffViewModel::StatusLine::Kind::progress:
            // The cast drops the remainder: two thirds gives 666 of 1000, and 1.0 gives the full
            // bar.
            progress_->setValue(int(line.fraction * 1000));
            progressText_->setText(line.text);
            break;
        case DiffViewModel::StatusLine::Kind::sentence:
            sentence_->setText(line.text);
            break;
    }
    notice_->setVisible(line.kind == DiffViewModel::StatusLine::Kind::dangerNotice);
    progressRow_->setVisible(line.kind == DiffViewModel::StatusLine::Kind::progress);
    sentence_->setVisible(line.kind == DiffViewModel::StatusLine::Kind::sentence);

    const bool hasPending = model_.hasPending();
    const bool busy = model_.isBusy();
    body_->setCurrentIndex(hasPending ? 0 : 1);
    for (const auto& [id, box] : checks_) {
        // setChecked emits toggled, which would send the value straight back into the model
        // through setSelected; the blocker makes this a one-way update.
        const QSignalBlocker quiet(box);
        box->setChecked(model_.isSelected(id));
    }
    // With nothing pending, the selection and push buttons disappear and Cancel is the one button
    // left in the footer.
    selectionButton_->setVisible(hasPending);
    selectionButton_->setText(model_.selectionButtonTitle());
    selectionButton_->setEnabled(!busy);
    cancelButton_->setText(model_.cancelTitle());
    // Uses the same condition as reject, so the button is disabled exactly when a click on it
    // would be ignored.
    cancelButton_->setEnabled(model_.canClose());
    pushButton_->setVisible(hasPending);
    pushButton_->setText(model_.pushTitle());
    pushButton_->setEnabled(model_.canPush());
    pushButton_->setToolTip(model_.pushTooltip());
    // The controller refuses both actions while busy, so they are not offered then.
    for (const auto& [id, action] : rowActions_)
        action->setEnabled(!busy);
}

// Checks the model again instead of relying on the button's state, and does so before asking, so
// the user is not asked about a push that cannot start. Declining leaves the selection and the
// dialog as they were.
void DiffView::confirmPush() {
    if (!model_.canPush())
        return;
    if (alerts_->confirm(model_.confirmationTitle(), QString::fromUtf8(diffConfirmationMessage),
                         QStringLiteral("Push"), Alerts::Role::destructive))
        model_.push();
}

}  // namespace vantrel::app
