/*
 * Lays out the controls once and afterwards keeps them in step with the controller and the
 * exchange rates. Data runs in a circle: a click writes the controller, its signals call refresh,
 * and refresh reads the whole state back into the controls. The toggle, the range segments and the
 * status line are updated in place, while the currency menu's entries and the banner are thrown
 * away and rebuilt each time. A minute timer redoes the status line alone.
 */
#include "Vantrel/Revenue/Views/RevenueHeader.hpp"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "Core/Revenue/DisplayCurrency.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/MinuteRefresh.hpp"
#include "Vantrel/Home/FXRatesModel.hpp"
#include "Vantrel/Revenue/RevenueController.hpp"
#include "Vantrel/Revenue/RevenueTabRules.hpp"
#include "Vantrel/Revenue/Views/RevenueWidgets.hpp"

namespace vantrel::app {

using Rules = RevenueTabRules;

// The controller and the rates are held by reference and must outlive the header. `settings` may
// be null; it is tested before use. The widgets are created before the signals are connected and
// refresh runs last, because refresh touches all of them.
RevenueHeader::RevenueHeader(RevenueController& controller, FXRatesModel& rates, AppSettings* settings,
                             QWidget* parent, Scheduler* scheduler)
    : QWidget(parent), controller_(controller), rates_(rates), settings_(settings) {
    setObjectName(QStringLiteral("revenueHeader"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 12);
    column->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* title = new QVBoxLayout;
    title->setSpacing(2);
    title->addWidget(textLabel(QStringLiteral("Revenue"), title3Points + 1, QFont::DemiBold,
                               &DesignTokens::Palette::text, this));
    statusLine_ = textLabel({}, calloutPoints, QFont::Normal, &DesignTokens::Palette::textDim, this);
    statusLine_->setObjectName(QStringLiteral("revenueStatusLine"));
    title->addWidget(statusLine_);
    row->addLayout(title);
    row->addStretch(1);

    eventsToggle_ = new QPushButton(symbolIcon(QStringLiteral("bolt.fill")), QStringLiteral("Events"), this);
    eventsToggle_->setObjectName(QStringLiteral("eventsToggle"));
    eventsToggle_->setCheckable(true);
    // `toggled` also fires when code changes the check state, which is why refresh blocks the
    // button's signals while it sets it.
    connect(eventsToggle_, &QPushButton::toggled, this, [this](bool on) { controller_.setShowEvents(on); });
    row->addWidget(eventsToggle_);

    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    ranges_ = new QButtonGroup(this);
    ranges_->setExclusive(true);
    for (std::size_t i = 0; i < allRevenueDateRanges.size(); ++i) {
        auto* segment = new QPushButton(qtext(rangeLabel(allRevenueDateRanges[i])), this);
        segment->setObjectName(QStringLiteral("range-") + qtext(rangeName(allRevenueDateRanges[i])));
        segment->setCheckable(true);
        // The button's id is its index in allRevenueDateRanges. The click handler, rangeButton and
        // refresh all rely on that: id 2 stands for allRevenueDateRanges[2].
        ranges_->addButton(segment, int(i));
        segments->addWidget(segment);
    }
    // `idClicked` reports clicks only, so the setChecked calls in refresh do not come back here as
    // a range change, and no signal blocker is needed for the segments.
    connect(ranges_, &QButtonGroup::idClicked, this,
            [this](int id) { controller_.setRange(allRevenueDateRanges[std::size_t(id)]); });
    row->addLayout(segments);

    currencyButton_ = new QToolButton(this);
    currencyButton_->setObjectName(QStringLiteral("currencyMenu"));
    currencyButton_->setIcon(symbolIcon(QStringLiteral("dollarsign.circle")));
    currencyButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    currencyButton_->setPopupMode(QToolButton::InstantPopup);
    currencyButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    // The button does not take ownership through setMenu, so the menu is made its child to be
    // deleted with it.
    currencyMenu_ = new QMenu(currencyButton_);
    currencyButton_->setMenu(currencyMenu_);
    row->addWidget(currencyButton_);

    refreshButton_ =
        new QPushButton(symbolIcon(QStringLiteral("arrow.clockwise")), QStringLiteral("Refresh"), this);
    refreshButton_->setObjectName(QStringLiteral("refreshButton"));
    connect(refreshButton_, &QPushButton::clicked, this, [this] { controller_.pull(); });
    row->addWidget(refreshButton_);
    column->addLayout(row);

    // The list holds member pointers of one type, so a signal with other parameters cannot simply
    // be added to it. Each signal leads to a full refresh, and an action that emits several of
    // them refreshes several times.
    for (auto signal : {&RevenueController::statusChanged, &RevenueController::dayResultsChanged,
                        &RevenueController::lastPulledAtChanged, &RevenueController::rangeChanged,
                        &RevenueController::showEventsChanged, &RevenueController::eventsChanged,
                        &RevenueController::derivedChanged, &RevenueController::selectedCurrencyChanged,
                        &RevenueController::convertsCurrenciesChanged, &RevenueController::ratesInUseChanged})
        connect(&controller_, signal, this, &RevenueHeader::refresh);
    connect(&rates_, &FXRatesModel::ratesChanged, this, &RevenueHeader::refresh);
    // Only the text that ages with the clock is redone. A full refresh here would also empty the
    // currency menu and replace the banner every minute.
    new MinuteRefresh(
        *this, [this] { showStatusLine(); }, scheduler);
    // Fills the controls for the first time; until now the status line is empty and no segment is
    // checked.
    refresh();
}

// Gives null for an index that is no button's id, since the group finds nothing and the cast
// passes null on.
QPushButton* RevenueHeader::rangeButton(int index) const {
    return qobject_cast<QPushButton*>(ranges_->button(index));
}

// The time comes from the controller rather than straight from the system clock. Before a first
// pull there is no `lastPulled` part and the summary stands alone; otherwise two spaces separate
// them.
void RevenueHeader::showStatusLine() {
    const auto line = Rules::statusLine(controller_, controller_.now());
    statusLine_->setText(qtext(line.lastPulled ? line.summary + "  " + *line.lastPulled : line.summary));
}

// Reads everything anew without asking which signal arrived, so it can be called at any time and
// repeated without harm to the state shown.
void RevenueHeader::refresh() {
    showStatusLine();

    const bool pulling = Rules::isPulling(controller_.status());
    const auto& events = controller_.events();
    {
        // Without the blocker, setChecked would emit `toggled` and write the value straight back
        // to the controller. The inner scope ends the blocking right after the one call.
        const QSignalBlocker quiet(eventsToggle_);
        eventsToggle_->setChecked(controller_.showEvents());
    }
    // With no events the toggle is greyed out but still shows the controller's setting.
    eventsToggle_->setEnabled(!events.empty());
    setPlainToolTip(*eventsToggle_, Rules::eventsToggleHelp(events.size()));
    for (std::size_t i = 0; i < allRevenueDateRanges.size(); ++i) {
        auto* segment = ranges_->button(int(i));
        // In an exclusive group the checked button ignores setChecked(false), and checking another
        // one releases it. Going from segment 0 to 2, the false for 0 has no effect, then the true
        // for 2 unchecks 0.
        segment->setChecked(allRevenueDateRanges[i] == controller_.range());
        // The window cannot be switched, nor a second pull started, from this band while a pull
        // runs.
        segment->setEnabled(!pulling);
    }
    refreshButton_->setEnabled(!pulling);
    rebuildCurrencyMenu();
    rebuildBanner();
}

void RevenueHeader::rebuildCurrencyMenu() {
    const auto& derived = controller_.derived();
    const auto table = rates_.rates();
    // Only the visibility depends on this rule; label, tooltip and entries are filled in either
    // way.
    currencyButton_->setVisible(
        Rules::showsCurrencyMenu(derived.availableCurrencies.size(), table.has_value()));
    const bool converted = controller_.isShowingConvertedTotals();
    const std::string displayed =
        Rules::displayedCurrency(controller_.selectedCurrency(), derived.availableCurrencies);
    currencyButton_->setText(qtext(Rules::currencyMenuLabel(displayed, converted)));
    setPlainToolTip(*currencyButton_, Rules::conversionNote(converted, displayed, controller_.ratesInUse(),
                                                            derived.unconvertedCurrencies));
    // Deletes the actions the menu owns together with their connections, so handlers do not pile
    // up over repeated refreshes.
    currencyMenu_->clear();
    const auto check = symbolIcon(QStringLiteral("checkmark"));
    if (table) {
        currencyMenu_->addSection(QStringLiteral("Everything converted to"));
        // The pointer refers to the local copy of the rates and is good for this call only.
        const auto options = Rules::convertedCurrencyOptions(DisplayCurrency::localeCurrencyCode(),
                                                             derived.availableCurrencies, &*table);
        for (const auto& item : Rules::convertedItems(options, controller_.convertsCurrencies(), displayed)) {
            auto* action = currencyMenu_->addAction(item.checked ? check : QIcon(), qtext(item.text));
            action->setObjectName(QStringLiteral("convert-") + qtext(item.code));
            connect(action, &QAction::triggered, this, [this, code = item.code] {
                // The converted currency is stored under the settings key as well as set on the
                // controller. Without settings the choice is simply not stored. `code` is captured
                // by value because the loop's item is gone when the click comes.
                if (settings_)
                    settings_->setValue(QString::fromLatin1(DisplayCurrency::storageKey), qtext(code));
                controller_.setConvertsCurrencies(true);
                controller_.setSelectedCurrency(code);
            });
        }
    }
    // Added with or without a rate table, as these entries need no conversion.
    currencyMenu_->addSection(QStringLiteral("As Apple reported, one currency"));
    for (const auto& item :
         Rules::reportedItems(derived.availableCurrencies, controller_.convertsCurrencies(), displayed)) {
        auto* action = currencyMenu_->addAction(item.checked ? check : QIcon(), qtext(item.text));
        action->setObjectName(QStringLiteral("reported-") + qtext(item.code));
        connect(action, &QAction::triggered, this, [this, code = item.code] {
            // Switches the controller only; the stored currency is left as it was.
            controller_.setConvertsCurrencies(false);
            controller_.setSelectedCurrency(code);
        });
    }
}

// Leaves `banner_` null unless the status is pulling or failed.
void RevenueHeader::rebuildBanner() {
    // Hiding takes the old banner off the screen and out of the layout's space at once, while the
    // deletion waits for the event loop. Clearing the pointer keeps banner() from returning a
    // widget that is about to go.
    if (banner_) {
        banner_->hide();
        banner_->deleteLater();
        banner_ = nullptr;
    }
    const auto& status = controller_.status();
    if (status.kind == RevenueController::Status::Kind::pulling) {
        auto* box = new TintSurface({std::nullopt, 1.0, std::nullopt, 0, 10}, this);
        box->setObjectName(QStringLiteral("pullingBanner"));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(8);
        row->addWidget(new Spinner(14, &DesignTokens::Palette::textDim, box));
        row->addWidget(textLabel(qtext(Rules::pullingBanner(controller_.range())), calloutPoints,
                                 QFont::Normal, &DesignTokens::Palette::textDim, box));
        row->addStretch(1);
        setPlainToolTip(*box, Rules::pullingHelp);
        banner_ = box;
    } else if (status.kind == RevenueController::Status::Kind::failed) {
        auto* box = new TintSurface({RevenueTint::danger, 0.1, std::nullopt, 0, 10}, this);
        box->setObjectName(QStringLiteral("failureBanner"));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(6);
        row->addWidget(
            new TintSymbol(QStringLiteral("exclamationmark.triangle.fill"), 13, RevenueTint::danger, box));
        // The failure message can be of any length, so it wraps instead of widening the window.
        auto* message =
            wrappingLabel(qtext(status.message), calloutPoints, &DesignTokens::Palette::danger, box);
        row->addWidget(message, 1);
        banner_ = box;
    }
    // The cast holds because the constructor installed a QVBoxLayout on this widget. Adding at the
    // end puts the banner below the row of controls.
    if (banner_)
        static_cast<QVBoxLayout*>(layout())->addWidget(banner_);
}

}  // namespace vantrel::app
