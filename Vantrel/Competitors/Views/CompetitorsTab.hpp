// Vantrel/Competitors/Views/CompetitorsTab.hpp
//
// The Competitors page of an app's ASO tab: the header with the count line and the buttons "Add
// competitor", "Stacked view" and "Refresh all", the banner of the controller's run, and the list of
// tracked competitors (or the empty state). The tab's own navigation stack pushes the side-by-side
// comparison of a clicked competitor and the stacked view, each headed by a back button (Alt+Left)
// and its title. The list reads the store again whenever the controller says competitors changed;
// while it is shown, its rows' dates are read anew each minute, in place.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vantrel::app {

class AppIconCache;
class CompetitorRowView;
class CompetitorsController;
class DesktopServices;
class TokenLabel;

class CompetitorsTab : public QWidget {
    Q_OBJECT
public:
    CompetitorsTab(std::shared_ptr<CompetitorsController> controller, DesktopServices* desktop,
                   AppIconCache& icons, QWidget* parent = nullptr);
    ~CompetitorsTab() override;

    // Presents the add sheet window-modal; the sheet deletes itself when closed.
    QWidget* presentAddSheet();
    void showComparison(const std::string& competitorID);
    void showStacked();
    void goBack();
    QWidget* pushedPage() const { return pushed_; }

private:
    QWidget* makeListPage();
    QWidget* makeHeader(QWidget* parent);
    void rebuildList();
    void showTimes();
    void showRefreshState();
    void push(QWidget* page, const QString& title);
    void openInAppStore(const std::string& competitorID);

    std::shared_ptr<CompetitorsController> controller_;
    DesktopServices* desktop_;
    AppIconCache& icons_;
    QStackedWidget* stack_;
    QWidget* pushed_ = nullptr;
    TokenLabel* pushedTitle_ = nullptr;
    QWidget* pushedHost_ = nullptr;
    TokenLabel* countLine_ = nullptr;
    QPushButton* stackedButton_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QWidget* banner_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    std::vector<QPointer<CompetitorRowView>> rowViews_;
    std::optional<std::string> selected_;
};

}  // namespace vantrel::app
