/*
 * Builds the window's frame once, the sidebar beside a stack of pages under the tour host, and
 * afterwards follows the navigator. Its detailChanged signal leads to showDetail, which picks the
 * page, and showingAddAppChanged to showAddAppSheet, which opens or closes the dialog. The home
 * page and the empty state are kept once built, while the app screen is remade for another app and
 * dropped when no app is shown. appDetail_ is null while no such screen exists, and focusedAction
 * then answers none for the screen's keys.
 */
#include "Vantrel/Shell/Views/MainWindow.hpp"
#include "Vantrel/Platform/AppIconCache.hpp"

#include <QDialog>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Vantrel/AppDetail/Views/AppDetailView.hpp"
#include "Vantrel/Coachmarks/Views/CoachmarkHost.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/SchemeColors.hpp"
#include "Vantrel/Home/Views/WorkspaceHomeView.hpp"
#include "Vantrel/Shell/Views/AppSidebar.hpp"
#include "Vantrel/Shell/Views/EmptyStateView.hpp"

namespace vantrel::app {

namespace {

// At least 1100 × 680, and never narrower than what its screens need, so nothing of them is cut.
class WindowContent final : public QWidget {
public:
    using QWidget::QWidget;
    // expandedTo takes the larger value of each dimension: a layout that needs 1250 × 600 gives
    // 1250 × 680.
    QSize minimumSizeHint() const override { return QWidget::minimumSizeHint().expandedTo(QSize(1100, 680)); }
};

}  // namespace

MainWindow::MainWindow(RootNavigator& navigator, AppsQuery& apps, WorkspaceIndex& index, Alerts& alerts,
                       AppIconCache& icons, HomeSources home, QWidget* parent)
    : QMainWindow(parent),
      navigator_(navigator),
      alerts_(alerts),
      apps_(apps),
      icons_(icons),
      makeAddAppSheet_(std::move(home.addAppSheet)),
      generator_(home.generator),
      files_(home.files),
      pool_(home.pool),
      index_(index),
      revenue_(home.revenue),
      rates_(home.rates),
      settings_(home.settings) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Vantrel"));
    resize(1400, 860);

    auto* content = new WindowContent(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    splitter_ = new QSplitter(Qt::Horizontal, content);
    // Without this, dragging the handle far enough would hide the sidebar despite its minimum
    // width.
    splitter_->setChildrenCollapsible(false);
    layout->addWidget(splitter_);

    sidebar_ = new AppSidebar(navigator, apps, index, alerts, icons, splitter_);
    sidebar_->setMinimumWidth(220);
    sidebar_->setMaximumWidth(300);
    sidebar_->setAutoFillBackground(true);
    keepSchemeColors(*sidebar_, {{QPalette::Base, &DesignTokens::Palette::sidebar},
                                 {QPalette::Window, &DesignTokens::Palette::sidebar}});
    splitter_->addWidget(sidebar_);

    detail_ = new QStackedWidget(splitter_);
    detail_->setObjectName(QStringLiteral("detail"));
    detail_->setAutoFillBackground(true);
    keepSchemeColors(*detail_, {{QPalette::Window, &DesignTokens::Palette::canvas}});
    splitter_->addWidget(detail_);
    // Stretch 0 against 1 gives the width gained by enlarging the window to the detail column. The
    // starting sizes 240 and 1160 add up to the window's 1400.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({240, 1160});

    // The tour draws over the whole content.
    coachmarks_ =
        new CoachmarkHost(content, navigator_.coachmarks(), navigator_.settings(),
                          QString::fromLatin1(SettingsKeys::hasSeenCoachmarks), navigator_.scheduler(), this);
    setCentralWidget(coachmarks_);
    connect(&navigator_, &RootNavigator::detailChanged, this, &MainWindow::showDetail);
    // Connected once for the window's life, while app screens come and go, hence the test for a
    // screen.
    connect(&navigator_.coachmarks(), &CoachmarkController::activeStepChanged, this, [this] {
        if (appDetail_)
            appDetail_->followTourStep(navigator_.coachmarks().activeStep());
    });
    connect(&navigator_, &RootNavigator::showingAddAppChanged, this, &MainWindow::showAddAppSheet);
    connect(&navigator_, &RootNavigator::tourNeedsAnApp, this, [this] {
        alerts_.notice(QStringLiteral("The tour needs an app"),
                       QStringLiteral("The tour walks through an app's screen. Import an app first, "
                                      "then choose Help \u2192 Show Coachmark Tour again."));
    });
    // The connection above reports later changes only, so the first page is chosen by hand.
    showDetail();
}

void MainWindow::showAddAppSheet(bool showing) {
    if (!showing) {
        if (addAppSheet_)
            addAppSheet_->close();
        return;
    }
    // A repeated request leaves the open sheet alone. addAppSheet_ is a QPointer and turns null by
    // itself when the closed sheet is deleted, which lets a later request make a new one.
    if (addAppSheet_ || !makeAddAppSheet_)
        return;
    addAppSheet_ = makeAddAppSheet_(this);
    // A closed sheet goes at once, and with it whatever it still had running.
    addAppSheet_->setAttribute(Qt::WA_DeleteOnClose);
    // The user can also close the sheet from within, so the navigator is told here; otherwise it
    // would still hold the sheet as showing.
    connect(addAppSheet_, &QDialog::finished, this, [this] { navigator_.setShowingAddApp(false); });
    addAppSheet_->open();
}

EmptyStateView* MainWindow::emptyState() {
    if (!emptyState_) {
        emptyState_ = new EmptyStateView(navigator_, detail_);
        detail_->addWidget(emptyState_);
    }
    return emptyState_;
}

// The page stays in the stack for later visits. Its callbacks go through the navigator and do not
// switch pages themselves.
WorkspaceHomeView* MainWindow::home() {
    if (!home_) {
        home_ = new WorkspaceHomeView({apps_, index_, icons_, revenue_, rates_, settings_},
                                      {[this](const ManagedApp& app) { navigator_.select(app.id, true); },
                                       [this] { navigator_.setShowingAddApp(true); },
                                       [this] { navigator_.showSettings(QStringLiteral("asc")); }},
                                      detail_);
        detail_->addWidget(home_);
    }
    return home_;
}

QWidget* MainWindow::currentDetail() const {
    return detail_->currentWidget();
}

// Just stores the pair; the first showEvent reads it, so it has to be set before the window is
// shown.
void MainWindow::setStartupNotice(const QString& title, const QString& message) {
    startupNotice_.emplace(title, message);
}

void MainWindow::showDetail() {
    switch (navigator_.detail()) {
        case RootNavigator::Detail::appDetail: {
            const auto app = navigator_.detailApp();
            // A repeated signal for the app already on screen keeps its screen and what the user
            // has open there; a different id rebuilds it.
            if (!appDetail_ || appDetail_->model().app().id != app->id) {
                // Another app gets a fresh screen; its session keeps what outlives the screen.
                dropAppDetail();
                AppDetailViewModel::Dependencies dependencies{.pool = pool_};
                dependencies.appID = app->id;
                dependencies.preferredContextID = navigator_.preferredContextID();
                dependencies.session = navigator_.session(*app);
                dependencies.apps = &apps_;
                dependencies.scheduler = &navigator_.scheduler();
                dependencies.alerts = &alerts_;
                dependencies.generator = generator_;
                dependencies.files = files_;
                dependencies.shortcuts = AppDetailView::shortcutTexts();
                // Both raw pointers are read out of the session, so session has to be assigned
                // before them. The session's own members keep the objects.
                dependencies.build = dependencies.session->build.get();
                dependencies.testFlight = dependencies.session->testFlight.get();
                dependencies.rates = &rates_;
                dependencies.settings = &settings_;
                dependencies.changes = &navigator_.changes();
                dependencies.requests = &navigator_.requests();
                appDetail_ = new AppDetailView(std::move(dependencies), icons_, detail_);
                appDetail_->setSessionSheets(sessionSheets_);
                appDetail_->setSettingsTabFactory(settingsTabs_);
                connect(&appDetail_->model(), &AppDetailViewModel::settingsRequested, this,
                        [this] { navigator_.showSettings(QString()); });
                connect(&appDetail_->model(), &AppDetailViewModel::changed, this,
                        [this] { setWindowTitle(appDetail_->model().appName()); });
                connect(&appDetail_->model(), &AppDetailViewModel::sidebarHintRefreshed, this,
                        [this] { sidebar_->setHint(appDetail_->model().sidebarHint()); });
                // The signal connected above covers later refreshes; the new screen's first hint
                // is copied here.
                sidebar_->setHint(appDetail_->model().sidebarHint());
                detail_->addWidget(appDetail_);
                // A tour may already be under way, and a screen made in the middle of it has
                // missed the earlier step signals.
                appDetail_->followTourStep(navigator_.coachmarks().activeStep());
                // Announced once appDetail_ points to the new screen, so that a lookup made in
                // answer reaches it.
                announceFocusedActionsChanged();
            }
            setWindowTitle(appDetail_->model().appName());
            detail_->setCurrentWidget(appDetail_);
            // Returning here skips the code after the switch, which would drop the screen just
            // shown.
            return;
        }
        case RootNavigator::Detail::emptyState:
            detail_->setCurrentWidget(emptyState());
            break;
        case RootNavigator::Detail::home:
            detail_->setCurrentWidget(home());
            break;
    }
    // The replacement page is already current, so removing the app screen does not leave the stack
    // to pick a page. The title below is then read from that replacement.
    dropAppDetail();
    const QString title = detail_->currentWidget()->windowTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Vantrel") : title);
}

void MainWindow::dropAppDetail() {
    if (!appDetail_)
        return;
    detail_->removeWidget(appDetail_);
    sidebar_->setHint(std::nullopt);
    // removeWidget only takes the screen out of the stack. Deferred deletion keeps it alive until
    // control is back in the event loop, so a handler of its own that led here can still finish.
    appDetail_->deleteLater();
    appDetail_ = nullptr;
    // Comes after the pointer is cleared, so a lookup made in answer gets none instead of the
    // departing screen.
    announceFocusedActionsChanged();
}

QAction* MainWindow::focusedAction(const QString& key) {
    // The sidebar's Import apps is on screen whatever holds focus, and so is New App….
    if (key == QLatin1String(FocusedActionKeys::addAppAction))
        return sidebar_->focusedAction(key);
    return appDetail_ ? appDetail_->focusedAction(key) : nullptr;
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (appeared_)
        return;
    // Set before the calls below, so a further show event, such as after hiding the window, does
    // not announce the start again.
    appeared_ = true;
    navigator_.appeared();
    Q_EMIT contentAppeared();
    if (startupNotice_) {
        const auto notice = *startupNotice_;
        startupNotice_.reset();
        // The zero timer lets the current show event finish before the notice appears. The lambda
        // holds its own copy because the stored notice is already reset, and with this as context
        // it is dropped if the window goes first.
        QTimer::singleShot(0, this, [this, notice] { alerts_.notice(notice.first, notice.second); });
    }
}

}  // namespace vantrel::app
