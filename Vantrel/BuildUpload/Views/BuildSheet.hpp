// Vantrel/BuildUpload/Views/BuildSheet.hpp
//
// The "Build & Upload" sheet of one app, over the app's BuildController: the configuration form (every
// edit saved at once, confirmed by a short "Saved" badge, or "Not saved" with the reason when the save
// failed; the scheme menu always shows the scheme a build uses, one the project no longer lists marked
// as not found), the status banner (progress, the processing panel ticking each second, the result card or
// the failure row), the streamed log and the footer with Close and Stop or Build & Upload.
//
// While the controller is busy the form is locked and the sheet cannot be closed: Close is disabled and
// Escape and the window's close button do nothing. Closing the sheet stops nothing.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>

#include <QDialog>

#include "Core/Foundation/Time.hpp"
#include "Vantrel/BuildUpload/BuildController.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QWidget;

namespace vantrel::app {

class DesktopServices;
class FilePicker;
class Scheduler;
class SheetHeader;
class Spinner;
class TokenLabel;

class BuildSheet : public QDialog {
    Q_OBJECT
public:
    struct Services {
        Scheduler* scheduler = nullptr;
        FilePicker* filePicker = nullptr;
        DesktopServices* desktop = nullptr;
    };

    static constexpr int badgeMs = 1600;
    static constexpr int quietAfterShowMs = 800;

    BuildSheet(BuildController& controller, Services services, std::function<void()> onRequestSubmit,
               std::function<void()> onRequestTestFlight, QWidget* parent = nullptr);

    // The texts and controls tests read.
    QString contextText() const;
    QString bannerText() const;
    QString bannerDetailText() const;
    QString footerText() const;
    bool badgeShown() const;
    QString badgeText() const;
    QPushButton* closeButton() const { return close_; }
    QPushButton* stopButton() const { return stop_; }
    QPushButton* buildButton() const { return build_; }
    QPushButton* pickButton() const { return pick_; }
    QPushButton* redetectButton() const { return redetect_; }
    QPushButton* copyLogButton() const { return copyLog_; }
    QPushButton* testFlightButton() const { return testFlight_; }
    QPushButton* submitButton() const { return submit_; }
    QPushButton* revealButton() const { return reveal_; }
    QComboBox* schemeMenu() const { return schemeMenu_; }
    QLineEdit* configurationField() const { return configuration_; }
    QCheckBox* complianceSwitch() const { return compliance_; }
    QListView* logView() const { return logView_; }
    QLabel* emptyLogLabel() const;

    void pickProject();
    void copyLog();
    // The processing panel's second line.
    QString processingDetailText() const;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* makeForm();
    QWidget* makeBanner();
    QWidget* makeLogPane();
    QWidget* makeFooter();
    QWidget* formRow(const QString& label, QWidget* control, const QString& toolTip = {});
    void edit(const std::function<void(BuildConfig&)>& change);
    void refresh();
    void refreshForm();
    void refreshBanner();
    void refreshFooter();
    void saved();
    void hideBadge();
    void tick();
    void scrollIfFollowing();

    BuildController& controller_;
    Services services_;
    std::function<void()> onRequestSubmit_;
    std::function<void()> onRequestTestFlight_;
    TimePoint appearedAt_;
    std::optional<int> badgeToken_;
    std::optional<int> tickToken_;

    SheetHeader* header_ = nullptr;
    QLabel* badge_ = nullptr;
    QPushButton* iosButton_ = nullptr;
    QPushButton* macButton_ = nullptr;
    TokenLabel* projectPath_ = nullptr;
    QPushButton* pick_ = nullptr;
    QComboBox* schemeMenu_ = nullptr;
    QLineEdit* schemeField_ = nullptr;
    QPushButton* redetect_ = nullptr;
    QLineEdit* configuration_ = nullptr;
    QCheckBox* compliance_ = nullptr;
    QCheckBox* attach_ = nullptr;
    QCheckBox* increment_ = nullptr;
    QWidget* banner_ = nullptr;
    Spinner* bannerSpinner_ = nullptr;
    QLabel* bannerIcon_ = nullptr;
    TokenLabel* bannerTitle_ = nullptr;
    TokenLabel* bannerDetail_ = nullptr;
    QPushButton* testFlight_ = nullptr;
    QPushButton* submit_ = nullptr;
    QPushButton* reveal_ = nullptr;
    QCheckBox* autoScroll_ = nullptr;
    QPushButton* copyLog_ = nullptr;
    TokenLabel* emptyLog_ = nullptr;
    QListView* logView_ = nullptr;
    TokenLabel* footerText_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* build_ = nullptr;
};

}  // namespace vantrel::app
