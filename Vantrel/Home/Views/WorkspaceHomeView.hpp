// Vantrel/Home/Views/WorkspaceHomeView.hpp
//
// The workspace home page: a tool bar with "Import apps", then, scrolling, a header with the number of
// apps and one counter per bucket, the proceeds card, a grid of cards for the apps that need the user
// or are with Apple (attention first; max(1, ⌊(w+12)/292⌋) columns), then the "Live on the App Store"
// and "Not pulled yet" lists of rows. Cards and rows carry the app's seven-day figures; rows say when
// the app was last checked. Every card, card button and row opens its app. Each time the page is
// shown it asks the revenue and the exchange rates to refresh when stale. It redraws from the live
// apps query, the index's summaries, the revenue, the rates, the stored display currency
// ("Revenue.displayCurrency") and the colour scheme; a card or row whose app shows the same as before
// is kept where it stands, not made anew nor moved to another parent, so a change of one app costs
// about the same with 2,000 apps as with 20. While it is shown, the rows' "checked …" and the
// proceeds card's "updated …" are read anew each minute, in place.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QHash>
#include <QPointer>
#include <QWidget>

#include "Core/Foundation/LocaleFormat.hpp"
#include "Core/Foundation/Time.hpp"
#include "Vantrel/Foundation/AppsQuery.hpp"
#include "Vantrel/Foundation/Scheduler.hpp"
#include "Vantrel/Foundation/WorkspaceIndex.hpp"
#include "Vantrel/Home/HomeRules.hpp"
#include "Vantrel/Home/ProceedsCard.hpp"

class QGridLayout;
class QLabel;
class QScrollArea;
class QToolBar;

namespace vantrel::app {

class AppIconSource;
class AppSettings;
class FXRatesModel;
class ProceedsCardView;
class WorkspaceRevenue;

class WorkspaceHomeView : public QWidget {
    Q_OBJECT
public:
    struct Sources {
        AppsQuery& apps;
        WorkspaceIndex& index;
        AppIconSource& icons;
        WorkspaceRevenue& revenue;
        FXRatesModel& rates;
        AppSettings& settings;
        const Clock* clock = nullptr;    // none: the system clock
        Scheduler* scheduler = nullptr;  // none: the application's timers
    };
    struct Actions {
        std::function<void(const ManagedApp&)> onOpen;
        std::function<void()> onImport;
        std::function<void()> onOpenASCSettings;
    };

    WorkspaceHomeView(Sources sources, Actions actions, QWidget* parent = nullptr);

    static int gridColumns(int width) { return std::max(1, (width + 12) / 292); }
    // The display currency: the stored choice, else the locale's when the rates can show it, else EUR.
    std::string displayCurrency() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct CheckedLabel {
        QLabel* label;
        TimePoint lastUpdated;
    };

    // A card or row shown, kept while its content is the same.
    struct KeptWidget {
        QPointer<QWidget> widget;
        QString signature;
    };
    class RowColumn;
    // A list of rows under its header; its rows live in the column.
    struct Section {
        QWidget* headerSlot = nullptr;
        QWidget* panel = nullptr;
        RowColumn* column = nullptr;
    };

    void makePage();
    // Shows `content` alone in `slot` (none: hides the slot); what the slot showed goes.
    static void showInSlot(QWidget* slot, QWidget* content);
    void rebuild();
    // The widget kept under `key` when it shows `signature`; else a new one. A kept one leaves `kept`,
    // so what remains there was not shown again.
    QWidget* keep(QHash<QString, KeptWidget>& kept, const QString& key, const QString& signature,
                  const std::function<QWidget*()>& make);
    QWidget* makeCard(const ManagedApp& app, const home::Headline& headline,
                      const std::optional<std::string>& figures, QWidget* parent);
    QWidget* makeRow(const ManagedApp& app, const WorkspaceIndex::Summary& summary,
                     const std::optional<std::string>& figures, TimePoint now, const LocaleFormat& format,
                     QWidget* parent);
    void open(const std::string& appID);
    void showTimes();
    TimePoint now() const;
    home::ProceedsInputs proceedsInputs(TimePoint now) const;

    Sources sources_;
    Actions actions_;
    QToolBar* toolbar_;
    QScrollArea* scroll_;
    int columns_ = 0;
    // The one page, made once; its parts are updated in place.
    QWidget* page_ = nullptr;
    QWidget* headerSlot_ = nullptr;
    QWidget* proceedsSlot_ = nullptr;
    QWidget* cards_ = nullptr;
    QGridLayout* grid_ = nullptr;
    Section live_;
    Section notPulled_;
    ProceedsCardView* proceeds_ = nullptr;
    std::vector<CheckedLabel> checked_;
    QHash<QString, KeptWidget> kept_;  // by "card:" or "row:" and the app's id
};

}  // namespace vantrel::app
