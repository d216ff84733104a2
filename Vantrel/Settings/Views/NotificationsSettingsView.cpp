/*
 * Builds the notification settings pane and keeps it in step with two sources: the stored settings
 * and a review monitor that may be absent. User input is written straight to the settings, whose
 * changed signal refills the controls through showSettings. The monitor's three signals all lead
 * to showMonitor, which redraws the check button, the status line and the error row together. A
 * minute refresh redraws the status line alone, because its text also depends on the current time.
 */
#include "Vantrel/Settings/Views/NotificationsSettingsView.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Foundation/MinuteRefresh.hpp"
#include "Vantrel/Settings/NotificationsSettings.hpp"
#include "Vantrel/Settings/Views/SettingsForm.hpp"

namespace vantrel::app {

namespace {

using P = DesignTokens::Palette;
namespace N = NotificationsSettings;

// A toggle labelled by a title over a wrapping explanation.
QWidget* toggleRow(QCheckBox*& toggle, const QString& title, const QString& detail) {
    // The new checkbox is handed back through the reference parameter, so the member passed in is
    // usable as soon as the call returns. The title doubles as its accessible name, since the
    // checkbox itself carries no text.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(formLabel(title, designBodyPoints, QFont::Normal, &P::text, row));
    column->addWidget(formLabel(detail, 11, QFont::Normal, &P::textDim, row, true));
    // The stretch factor gives the text column the spare width and keeps the checkbox at the far
    // edge.
    layout->addLayout(column, 1);
    toggle = new QCheckBox(row);
    toggle->setAccessibleName(title);
    layout->addWidget(toggle, 0, Qt::AlignTop);
    return row;
}

}  // namespace

NotificationsSettingsView::NotificationsSettingsView(AppSettings& settings, ReviewStateMonitoring* monitor,
                                                     QWidget* parent, Now now, Scheduler* scheduler)
    : QWidget(parent),
      settings_(settings),
      monitor_(monitor),
      now_(now ? std::move(now) : Now([] { return QDateTime::currentDateTimeUtc(); })) {
    setObjectName(QStringLiteral("notificationsSettings"));
    // The side margins of 20 each account for the 40, so the sections grow to 560 at most.
    setMaximumWidth(560 + 40);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(18);

    auto* review = new SettingsSection(
        QStringLiteral("Review status"),
        QStringLiteral("Your desktop shows the notifications. Clicking one opens the app in Vantrel."), this);
    review->addRow(
        toggleRow(watch_, QStringLiteral("Watch review status"),
                  QStringLiteral("While Vantrel is running, check App Store Connect for every app and notify "
                                 "you when a version is approved, rejected, or goes live. One request per "
                                 "app per check.")));
    {
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(
            formLabel(QStringLiteral("Check every"), designBodyPoints, QFont::Normal, &P::text, row));
        rowLayout->addStretch(1);
        interval_ = new QComboBox(row);
        interval_->setAccessibleName(QStringLiteral("Check every"));
        // Each item carries its minutes as data beside the label. Saving and selecting both go by
        // that number, so the label's wording can change freely.
        for (const int minutes : N::intervalChoices)
            interval_->addItem(N::intervalLabel(minutes), minutes);
        rowLayout->addWidget(interval_);
        review->addRow(row);
    }
    {
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        check_ = formButton(QStringLiteral("Check now"), {}, std::nullopt, row);
        rowLayout->addWidget(check_);
        rowLayout->addStretch(1);
        status_ = formLabel({}, 11, QFont::Normal, &P::textDim, row);
        status_->setObjectName(QStringLiteral("checkStatus"));
        rowLayout->addWidget(status_);
        review->addRow(row);
    }
    errorText_ = formLabel({}, 11, QFont::Normal, &P::warning, nullptr, true);
    errorRow_ =
        symbolTextRow(QStringLiteral("exclamationmark.triangle.fill"), &P::warning, errorText_, nullptr);
    review->addRow(errorRow_);
    layout->addWidget(review);

    auto* menuBar = new SettingsSection(QStringLiteral("Menu bar"), {}, this);
    menuBar->addRow(
        toggleRow(menuBar_, QStringLiteral("Show Vantrel in the menu bar"),
                  QStringLiteral("Every app with its review state, and a badge when something needs you — "
                                 "without opening the window.")));
    layout->addWidget(menuBar);
    layout->addStretch(1);

    // The controls are filled before their handlers are connected, so opening the pane stores
    // nothing, not even the defaults it shows.
    showSettings();
    showMonitor();
    connect(watch_, &QCheckBox::toggled, this,
            [this](bool on) { settings_.setValue(QString::fromLatin1(ReviewMonitorKeys::enabled), on); });
    // activated reports a choice made by the user and not setCurrentIndex, which is why
    // showSettings needs no signal blocker for this box.
    connect(interval_, &QComboBox::activated, this, [this](int index) {
        settings_.setValue(QString::fromLatin1(ReviewMonitorKeys::intervalMinutes),
                           interval_->itemData(index).toInt());
    });
    connect(menuBar_, &QCheckBox::toggled, this,
            [this](bool on) { settings_.setValue(QString::fromLatin1(N::menuBarEnabledKey), on); });
    connect(&settings_, &AppSettings::changed, this, &NotificationsSettingsView::showSettings);
    connect(check_, &QPushButton::clicked, this, [this] {
        if (monitor_)
            monitor_->check(QStringLiteral("settings"));
    });
    // Without a monitor there is nothing to listen to; the pane still edits the settings, and the
    // check button stays disabled.
    if (monitor_) {
        connect(monitor_, &ReviewStateMonitoring::isCheckingChanged, this,
                &NotificationsSettingsView::showMonitor);
        connect(monitor_, &ReviewStateMonitoring::lastCheckAtChanged, this,
                &NotificationsSettingsView::showMonitor);
        connect(monitor_, &ReviewStateMonitoring::lastErrorChanged, this,
                &NotificationsSettingsView::showMonitor);
    }
    // The status line is worked out against the current time, so it has to be redrawn even when
    // the monitor reports nothing new.
    new MinuteRefresh(
        *this, [this] { showStatus(); }, scheduler);
}

QString NotificationsSettingsView::statusText() const {
    // Returns the text on display as of the last refresh; it is not worked out again for the
    // current time.
    return status_->text();
}

void NotificationsSettingsView::showSettings() {
    const bool watch =
        settings_.boolValue(QString::fromLatin1(ReviewMonitorKeys::enabled), N::defaultWatchEnabled);
    const auto minutes = settings_.intValue(QString::fromLatin1(ReviewMonitorKeys::intervalMinutes))
                             .value_or(N::defaultIntervalMinutes);
    // setChecked would otherwise emit toggled, and the handlers would write the value just read
    // back to the settings, turning a default that was merely shown into a stored one. The
    // blockers last until the end of the function.
    const QSignalBlocker blockWatch(watch_);
    const QSignalBlocker blockMenu(menuBar_);
    watch_->setChecked(watch);
    // A stored interval that is not one of the choices selects none.
    interval_->setCurrentIndex(interval_->findData(static_cast<int>(minutes)));
    // The interval can be changed only while watching is on. Switching watching off leaves the
    // stored interval alone, so the same choice is there when it is switched on again.
    interval_->setEnabled(watch);
    menuBar_->setChecked(
        settings_.boolValue(QString::fromLatin1(N::menuBarEnabledKey), N::defaultMenuBarEnabled));
}

void NotificationsSettingsView::showMonitor() {
    // With no monitor this is false, so the button reads "Check now" but is disabled below. During
    // a check it is disabled too, which keeps a second click from asking for another.
    const bool checking = monitor_ && monitor_->isChecking();
    check_->setText(checking ? QStringLiteral("Checking…") : QStringLiteral("Check now"));
    check_->setEnabled(monitor_ && !checking);
    // A new last-check time also arrives through this method, so the status line is redrawn here
    // without waiting for the minute refresh.
    showStatus();
    const auto error = monitor_ ? monitor_->lastError() : std::nullopt;
    // The row, symbol included, is shown only while the monitor holds an error, and disappears
    // once that is cleared.
    errorRow_->setVisible(error.has_value());
    errorText_->setText(error.value_or(QString()));
}

void NotificationsSettingsView::showStatus() {
    // An absent monitor and one without a last check both pass an empty time, so they give the
    // same line.
    status_->setText(N::statusLine(monitor_ ? monitor_->lastCheckAt() : std::nullopt, now_()));
}

}  // namespace vantrel::app
