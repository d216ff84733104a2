#include "Shell/Views/MainWindow.hpp"

#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Design/CoachmarkHost.hpp"
#include "Design/DesignTokens.hpp"
#include "Design/Fonts.hpp"
#include "Home/Views/WorkspaceHomeView.hpp"
#include "Shell/Views/AppSidebar.hpp"
#include "Shell/Views/EmptyStateView.hpp"

namespace vantrel::app {

namespace {

QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

}  // namespace

MainWindow::MainWindow(RootNavigator& navigator, AppsQuery& apps, WorkspaceIndex& index, Alerts& alerts,
                       AppIconCache& icons, QWidget* parent)
    : QMainWindow(parent), navigator_(navigator), alerts_(alerts) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Vantrel"));
    resize(1400, 860);

    auto* content = new QWidget(this);
    content->setMinimumSize(1100, 680);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    splitter_ = new QSplitter(Qt::Horizontal, content);
    splitter_->setChildrenCollapsible(false);
    layout->addWidget(splitter_);

    sidebar_ = new AppSidebar(navigator, apps, index, alerts, icons, splitter_);
    sidebar_->setMinimumWidth(220);
    sidebar_->setMaximumWidth(300);
    sidebar_->setAutoFillBackground(true);
    QPalette sidebarPalette = sidebar_->palette();
    sidebarPalette.setColor(QPalette::Base, paletteFor(*this).sidebar.qcolor());
    sidebarPalette.setColor(QPalette::Window, paletteFor(*this).sidebar.qcolor());
    sidebar_->setPalette(sidebarPalette);
    splitter_->addWidget(sidebar_);

    detail_ = new QStackedWidget(splitter_);
    detail_->setObjectName(QStringLiteral("detail"));
    detail_->setAutoFillBackground(true);
    QPalette canvas = detail_->palette();
    canvas.setColor(QPalette::Window, paletteFor(*this).canvas.qcolor());
    detail_->setPalette(canvas);
    emptyState_ = new EmptyStateView(navigator, detail_);
    detail_->addWidget(emptyState_);

    home_ = new WorkspaceHomeView(
        apps, index, icons, [this](const ManagedApp& app) { navigator_.select(app.id, true); }, detail_);
    detail_->addWidget(home_);

    appPlaceholder_ = new QWidget(detail_);
    appPlaceholder_->setObjectName(QStringLiteral("appDetailPlaceholder"));
    auto* appLayout = new QVBoxLayout(appPlaceholder_);
    appLayout->addStretch(1);
    appTitle_ = plainLabel({}, designFont(22, QFont::Bold), appPlaceholder_);
    appSubtitle_ = plainLabel({}, designFont(calloutPoints), appPlaceholder_);
    appLayout->addWidget(appTitle_);
    appLayout->addWidget(appSubtitle_);
    appLayout->addStretch(1);
    detail_->addWidget(appPlaceholder_);
    splitter_->addWidget(detail_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({240, 1160});

    // The tour draws over the whole content.
    coachmarks_ =
        new CoachmarkHost(content, navigator_.coachmarks(), navigator_.settings(),
                          QString::fromLatin1(SettingsKeys::hasSeenCoachmarks), navigator_.scheduler(), this);
    setCentralWidget(coachmarks_);
    connect(&navigator_, &RootNavigator::detailChanged, this, &MainWindow::showDetail);
    showDetail();
}

QWidget* MainWindow::currentDetail() const {
    return detail_->currentWidget();
}

void MainWindow::setStartupNotice(const QString& title, const QString& message) {
    startupNotice_.emplace(title, message);
}

void MainWindow::showDetail() {
    switch (navigator_.detail()) {
        case RootNavigator::Detail::appDetail: {
            const auto app = navigator_.detailApp();
            navigator_.session(*app);
            appTitle_->setText(QString::fromStdString(app->displayName));
            appSubtitle_->setText(QString::fromStdString(app->bundleId));
            detail_->setCurrentWidget(appPlaceholder_);
            break;
        }
        case RootNavigator::Detail::emptyState:
            detail_->setCurrentWidget(emptyState_);
            break;
        case RootNavigator::Detail::home:
            detail_->setCurrentWidget(home_);
            break;
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (appeared_)
        return;
    appeared_ = true;
    navigator_.appeared();
    Q_EMIT contentAppeared();
    if (startupNotice_) {
        const auto notice = *startupNotice_;
        startupNotice_.reset();
        QTimer::singleShot(0, this, [this, notice] { alerts_.notice(notice.first, notice.second); });
    }
}

}  // namespace vantrel::app
