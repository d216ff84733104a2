/*
 * Builds the screen of one app and ties its view model to the widgets. The constructor copies what
 * the pages need out of the dependencies, moves the rest into the model, then adds the identity
 * row, the optional stepper, the tab bar and a stack with one page per tab. Presses and menu
 * actions go to the model; its signals come back here to refresh the header, switch the page or
 * open a sheet. The stack keeps the order of allTabKinds, and page() relies on that to find a
 * tab's page. A missing controller or sheet maker leads to a placeholder in most places, so the
 * screen can be built from a partial session.
 */
#include "Vantrel/AppDetail/Views/AppDetailView.hpp"

#include <QDialog>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Vantrel/ASO/Views/ASOTab.hpp"
#include "Vantrel/AppDetail/Views/AppDetailTabBar.hpp"
#include "Vantrel/AppDetail/Views/AppIdentityRow.hpp"
#include "Vantrel/Design/CardSurface.hpp"
#include "Vantrel/Design/CommandShortcuts.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/PlaceholderSheet.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Foundation/AppsQuery.hpp"
#include "Vantrel/History/Views/HistoryTab.hpp"
#include "Vantrel/Metadata/MetadataController.hpp"
#include "Vantrel/Metadata/Views/MetadataSheetFactory.hpp"
#include "Vantrel/Metadata/Views/MetadataTab.hpp"
#include "Vantrel/Platform/AppIconCache.hpp"
#include "Vantrel/Release/Views/PipelineStepperView.hpp"
#include "Vantrel/Release/Views/SubmitReviewSheet.hpp"
#include "Vantrel/Revenue/Views/RevenueTab.hpp"
#include "Vantrel/Screenshots/Views/ScreenshotsTab.hpp"

namespace vantrel::app {

namespace {

// A page background whose surface is a plain child, not an item of the card's layout. So the
// content can be laid out, or emptied and replaced, without touching the surface, but its size has
// to be set by hand on each resize.
class TabCard final : public QWidget {
public:
    explicit TabCard(QWidget* parent) : QWidget(parent), surface_(new CardSurface(this)) {
        // Siblings paint in stacking order, so the surface must be lowest or it would cover the
        // page's content.
        surface_->lower();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        surface_->setGeometry(rect());
        surface_->lower();
    }

private:
    CardSurface* surface_;
};

// Makes a page with the tab's name centred between two equal stretches. When `status` is given, it
// receives a second label under the name; the page owns that label, so the pointer is good only as
// long as the page lives.
QWidget* placeholderPage(TabKind tab, QLabel** status, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto* name =
        new TokenLabel(title(tab), designFont(15, QFont::DemiBold), &DesignTokens::Palette::textDim, page);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    // A null `status` means the caller wants the name alone. The status label is plain text, so
    // characters such as < in a message are shown as they are and not read as markup.
    if (status) {
        *status = new TokenLabel(QString(), designFont(12), &DesignTokens::Palette::textFaint, page);
        (*status)->setObjectName(QStringLiteral("metadataStatus"));
        (*status)->setTextFormat(Qt::PlainText);
        (*status)->setAlignment(Qt::AlignCenter);
        (*status)->setWordWrap(true);
        layout->addWidget(*status);
    }
    layout->addStretch(1);
    return page;
}

}  // namespace

// The three texts are given by position, so their order must stay that of the fields of
// ShortcutTexts. NativeText writes the keys the way the platform does, for example with the
// Command sign on macOS.
AppDetailViewModel::ShortcutTexts AppDetailView::shortcutTexts() {
    return {CommandShortcuts::pull().toString(QKeySequence::NativeText),
            CommandShortcuts::push().toString(QKeySequence::NativeText),
            CommandShortcuts::revealFolder().toString(QKeySequence::NativeText)};
}

AppDetailView::AppDetailView(AppDetailViewModel::Dependencies dependencies, AppIconCache& icons,
                             QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("appDetail"));
    // The pull text stands for all three: when it is empty, the push and folder texts are replaced
    // too, even if the caller set them.
    if (dependencies.shortcuts.pull.isEmpty())
        dependencies.shortcuts = shortcutTexts();
    // From here to the making of the model, whatever the pages need is copied out, because the
    // dependencies are moved away there and must not be read afterwards.
    const std::string appID = dependencies.appID;
    std::shared_ptr<CoreStore> store = dependencies.apps ? dependencies.apps->sharedStore() : nullptr;
    // The Metadata tab works on the real controller (its editor and sheets use the folder).
    auto* metadata = dependencies.session
                         ? qobject_cast<MetadataController*>(dependencies.session->metadata.get())
                         : nullptr;
    Alerts* alerts = dependencies.alerts;
    GeneratorLauncher* generator = dependencies.generator;
    FilePicker* files = dependencies.files;
    // A raw pointer from get(), as for the screenshots below, does not keep the controller alive.
    RevenueController* revenue = dependencies.session ? dependencies.session->revenue.get() : nullptr;
    FXRatesModel* rates = dependencies.rates;
    AppSettings* settings = dependencies.settings;
    StoreChanges* changes = dependencies.changes;
    ScreenRequests* requests = dependencies.requests;
    TaskPool& pool = dependencies.pool;
    auto aso = dependencies.session ? dependencies.session->aso : nullptr;
    auto competitors = dependencies.session ? dependencies.session->competitors : nullptr;
    auto reviews = dependencies.session ? dependencies.session->reviews : nullptr;
    ScreenshotsControllerInterface* screenshots =
        dependencies.session ? dependencies.session->screenshots.get() : nullptr;
    // Being a child of the view, the model is deleted with it. It has to exist before the identity
    // row and the tab bar, which take it by reference.
    model_ = new AppDetailViewModel(std::move(dependencies), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 14);
    layout->setSpacing(12);
    identity_ = new AppIdentityRow(*model_, icons, this);
    layout->addWidget(identity_);
    if (model_->controller()) {
        stepper_ = new PipelineStepperView(
            [model = model_](SidebarHint::Action action) { model->performPipelineAction(action); }, this);
        // The signal tells of later changes, so the first state is set by hand.
        stepper_->setPipeline(model_->pipeline());
        connect(model_, &AppDetailViewModel::pipelineChanged, stepper_,
                [this] { stepper_->setPipeline(model_->pipeline()); });
        layout->addWidget(stepper_);
    }
    tabBar_ = new AppDetailTabBar(*model_, this);
    layout->addWidget(tabBar_);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("tabPages"));
    // Each round must add exactly one widget to the stack, on every branch, since page() uses a
    // tab's position in allTabKinds as its index: the third tab is widget 2. Skipping a tab or
    // adding two widgets would shift all the pages after it.
    for (const TabKind tab : allTabKinds) {
        // Without the alerts the real tab is not made either, even with a controller; the next
        // branch then makes the placeholder.
        if (tab == TabKind::metadata && metadata && alerts) {
            // The tab takes the factory by reference, so the factory is made first and kept in a
            // member beyond this loop.
            metadataSheets_ = std::make_unique<StandardMetadataSheets>(*alerts, store, pool);
            metadataTab_ = new MetadataTab(*metadata, *metadataSheets_, pages_);
            pages_->addWidget(metadataTab_);
            continue;
        }
        // The one placeholder with a status label. Setting metadataStatus_ is also what makes
        // refresh() write the status line.
        if (tab == TabKind::metadata) {
            pages_->addWidget(placeholderPage(tab, &metadataStatus_, pages_));
            continue;
        }
        auto* card = new TabCard(pages_);
        card->setObjectName(QStringLiteral("card-") +
                            QString::fromLatin1(rawValue(tab).data(), rawValue(tab).size()));
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(0, 0, 0, 0);
        if (tab == TabKind::history)  // inside the hairline border
            cardLayout->setContentsMargins(1, 1, 1, 1);
        // A tab whose parts are missing falls through to the last branch and shows its name. The
        // Settings tab has no branch of its own, so it starts there until setSettingsTabFactory()
        // replaces its content. The History tab is made in any case, with a null store when there
        // is no apps query.
        if (tab == TabKind::history)
            cardLayout->addWidget(new HistoryTab(store, changes, appID, pool, card));
        else if (tab == TabKind::screenshots && screenshots && alerts)
            cardLayout->addWidget(new ScreenshotsTab(
                {appID, *screenshots, *alerts, icons, *changes, *requests, generator, files, pool}, card));
        else if (tab == TabKind::revenue && revenue && rates)
            cardLayout->addWidget(new RevenueTab(
                {*revenue, *rates, settings, [this] { Q_EMIT model_->settingsRequested(); }}, card));
        else if (tab == TabKind::aso && aso)
            cardLayout->addWidget(new ASOTab(aso, card, competitors, reviews));
        else
            cardLayout->addWidget(placeholderPage(tab, nullptr, card));
        pages_->addWidget(card);
    }
    // The stretch gives the pages the height that the header leaves.
    layout->addWidget(pages_, 1);

    // These requests have a receiver here only when the real tab exists. Pull runs the other way:
    // the tab asks, and the model does it as if the header's button had been pressed.
    if (metadataTab_) {
        connect(model_, &AppDetailViewModel::pushRequested, metadataTab_, &MetadataTab::requestPush);
        connect(model_, &AppDetailViewModel::submitRequested, this, &AppDetailView::openSubmitSheet);
        connect(model_, &AppDetailViewModel::addLocaleRequested, metadataTab_,
                &MetadataTab::requestAddLocale);
        connect(model_, &AppDetailViewModel::expandEnglishRequested, metadataTab_,
                &MetadataTab::requestExpandEnglish);
        connect(metadataTab_, &MetadataTab::pullRequested, model_, &AppDetailViewModel::pressPull);
    }
    connect(model_, &AppDetailViewModel::changed, this, &AppDetailView::refresh);
    connect(model_, &AppDetailViewModel::selectedTabChanged, this, &AppDetailView::showTab);
    connect(model_, &AppDetailViewModel::buildSheetRequested, this, &AppDetailView::openBuildSheet);
    connect(model_, &AppDetailViewModel::bumpSheetRequested, this, &AppDetailView::openBumpSheet);
    connect(model_, &AppDetailViewModel::testFlightSheetRequested, this, &AppDetailView::openTestFlightSheet);

    namespace Keys = FocusedActionKeys;
    publish(Keys::pullAction, [this] { model_->pullAction(); });
    publish(Keys::translateMissingAction, [this] { model_->translateMissingAction(); });
    publish(Keys::translateAllAction, [this] { model_->translateAllAction(); });
    publish(Keys::pushAction, [this] { model_->pushAction(); });
    publish(Keys::revealFolderAction, [this] { model_->revealFolderAction(); });
    publish(Keys::refreshSnapshotAction, [this] { model_->refreshSnapshotAction(); });
    const std::pair<const char*, TabKind> tabs[] = {{Keys::selectMetadataTabAction, TabKind::metadata},
                                                    {Keys::selectScreenshotsTabAction, TabKind::screenshots},
                                                    {Keys::selectASOTabAction, TabKind::aso},
                                                    {Keys::selectRevenueTabAction, TabKind::revenue},
                                                    {Keys::selectHistoryTabAction, TabKind::history},
                                                    {Keys::selectSettingsTabAction, TabKind::settings}};
    // The init-capture `tab = tab` is needed because C++17 does not let a lambda capture a
    // structured binding directly.
    for (const auto& [key, tab] : tabs)
        publish(key, [this, tab = tab] { model_->setSelectedTab(tab); });

    // No signal has told the widgets the starting state, so it is applied once here, after the tab
    // bar, the identity row and the pages exist.
    showTab(model_->selectedTab());
    refresh();
}

// Works once per view: an empty factory changes nothing, and after a page has been made a further
// factory is ignored. The mark is a property on the card itself.
void AppDetailView::setSettingsTabFactory(const SettingsTabFactory& factory) {
    auto* card = page(TabKind::settings);
    if (!factory || !card || card->property("settingsTabMade").toBool())
        return;
    // The cast holds because the constructor gives each card a QVBoxLayout, and the Settings tab
    // is always on a card.
    auto* layout = static_cast<QVBoxLayout*>(card->layout());
    // takeAt() hands the item over, and deleting an item does not delete its widget, so both are
    // deleted. The card's surface is not in the layout and survives.
    while (auto* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->addWidget(factory(model_->app().id, card));
    card->setProperty("settingsTabMade", true);
}

// The action is a child of the view and is found by its key through focusedAction(). Publishing a
// key twice would make the later action the one found, while the earlier one stays a child of the
// view.
QAction* AppDetailView::publish(const char* key, std::function<void()> run) {
    auto* action = new QAction(this);
    connect(action, &QAction::triggered, this, std::move(run));
    actions_[QString::fromLatin1(key)] = action;
    return action;
}

// An unknown key gives null, so callers have to check.
QAction* AppDetailView::focusedAction(const QString& key) {
    const auto found = actions_.find(key);
    return found == actions_.end() ? nullptr : found->second;
}

// Defined here because the header only forward-declares MetadataSheetFactory, and destroying the
// unique_ptr needs the complete type.
AppDetailView::~AppDetailView() = default;

// Finds the page by position, relying on the order in which the constructor filled the stack. A
// tab that is not in allTabKinds gives null.
QWidget* AppDetailView::page(TabKind tab) const {
    for (std::size_t i = 0; i < allTabKinds.size(); ++i)
        if (allTabKinds[i] == tab)
            return pages_->widget(static_cast<int>(i));
    return nullptr;
}

void AppDetailView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the view is shown again, but the model is told once. The
    // flag is set before the call, so a show event during appeared() does not repeat it.
    if (appeared_)
        return;
    appeared_ = true;
    model_->appeared();
}

void AppDetailView::refresh() {
    identity_->refresh();
    tabBar_->refresh();
    if (!metadataStatus_)  // the Metadata tab shows the status in its banner
        return;
    const QString status = model_->metadataStatusLine();
    metadataStatus_->setText(status);
    // An empty label is hidden, so that it takes no room under the tab's name.
    metadataStatus_->setVisible(!status.isEmpty());
}

void AppDetailView::showTab(TabKind tab) {
    pages_->setCurrentWidget(page(tab));
    // The tab bar's selection and trailing item follow the selected tab, so it is brought up to
    // date with the page.
    tabBar_->refresh();
}

// The sheet stays null when the sheet maker or the controller is missing, and openSheet() then
// shows the placeholder. The two callbacks bring the user's next step, submission or TestFlight,
// back to the model.
void AppDetailView::openBuildSheet() {
    BuildControllerInterface* build = model_->buildController();
    QDialog* sheet = nullptr;
    if (sheets_ && build)
        sheet = sheets_->makeBuildSheet(
            *build, this, [model = model_] { model->buildSheetRequestedSubmit(); },
            [model = model_] { model->buildSheetRequestedTestFlight(); });
    openSheet(sheet, QStringLiteral("Build & Upload"));
}

void AppDetailView::openBumpSheet() {
    VersionBumpInterface* bump = model_->versionBump();
    QDialog* sheet = nullptr;
    if (sheets_ && bump)
        sheet = sheets_->makeBumpSheet(*bump, this);
    openSheet(sheet, QStringLiteral("Bump Version"));
}

void AppDetailView::openTestFlightSheet() {
    TestFlightControllerInterface* testFlight = model_->testFlightController();
    QDialog* sheet = nullptr;
    if (sheets_ && testFlight)
        sheet = sheets_->makeTestFlightSheet(*testFlight, this,
                                             [model = model_] { model->testFlightSheetRequestedNewBuild(); });
    openSheet(sheet, QStringLiteral("Submit to TestFlight"));
}

void AppDetailView::openSheet(QDialog* sheet, const QString& placeholderTitle) {
    if (!sheet)
        return openPlaceholderSheet(placeholderTitle);
    // No pointer to the sheet is kept, so it deletes itself on closing. open() returns at once and
    // does not wait for the sheet to finish.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void AppDetailView::openSubmitSheet() {
    ReviewSubmissionControllerInterface* review = model_->reviewSubmissionController();
    ReleaseReadinessInterface* readiness = model_->releaseReadiness();
    if (!metadataTab_ || !review || !readiness)
        return;
    // The sheet's parent is the window, not this view, so it can outlast the view and the model.
    // The QPointer turns null when the model goes, and the callback then does nothing.
    const QPointer<AppDetailViewModel> model(model_);
    // Hands over a function that makes the sheet, not a finished sheet, since it may have to wait
    // its turn.
    metadataTab_->presentSheet("submission", [this, review, readiness, model] {
        return new SubmitReviewSheet(
            *review, *readiness,
            [model] {
                if (model)
                    model->submitSheetRequestedBuildSheet();
            },
            window());
    });
}

void AppDetailView::openPlaceholderSheet(const QString& title) {
    makePlaceholderSheet(title, this)->open();
}

}  // namespace vantrel::app
