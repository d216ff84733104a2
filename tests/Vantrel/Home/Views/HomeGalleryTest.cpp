// Renders the home page, the proceeds card's rows and the add-app sheet in both schemes to PNG files
// beside the design gallery (VANTREL_RENDER_DIR, else the build folder's "design-renders"), named
// <view>-<scheme>.png, so a person can look at them.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "Core/Stores/ContextsStore.hpp"
#include "Vantrel/Home/Views/AddAppSheet.hpp"
#include "Vantrel/Home/Views/ProceedsCardView.hpp"
#include "Vantrel/Home/Views/WorkspaceHomeView.hpp"
#include "Vantrel/Platform/AppIconCache.hpp"
#include "tests/Vantrel/Support.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/RecordingFilePicker.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"
#include "tests/support/ShellWorld.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using Record = ImportAppsModel::Record;

class HomeGalleryTest : public ::testing::Test, protected vantrel::testing::ShellWorld {
protected:
    AppIconCache icons{std::make_shared<vantrel::testing::ScriptedHTTPClient>(), pool};
    std::shared_ptr<vantrel::testing::InMemorySecretBackend> secrets =
        std::make_shared<vantrel::testing::InMemorySecretBackend>();
    std::shared_ptr<vantrel::testing::FakeASCClient> client =
        std::make_shared<vantrel::testing::FakeASCClient>();
    vantrel::testing::RecordingFilePicker picker;

    void seed(int n, const std::string& name, std::optional<std::string> state) {
        const ManagedApp app = addApp(n, name);
        if (!state)
            return;
        const fs::path documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
        const PlatformContext context{ASCPlatform::iOS, AppStoreVersionStateClass::editable,
                                      "3." + std::to_string(n) + ".0", *state, "v"};
        ContextsStore(documents / "Pondrel" / app.slug).save({context}, std::nullopt);
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            index.rebuild(apps.apps());
            pool.runAll();
            QCoreApplication::processEvents();
        }
    }
    std::unique_ptr<AddAppSheet> sheet(bool importing) {
        return std::make_unique<AddAppSheet>(
            AddAppSheet::Dependencies{store, apps, KeychainStore(KeychainStore::defaultService, secrets),
                                      [this](ASCAuth) { return client; }, [this] { return client; }, pool,
                                      picker, importing},
            [](const std::string&, bool) {});
    }
    static void save(QWidget& widget, const char* name, QSize size) {
        testing::saveSchemeRenders(widget, QString::fromLatin1(name), size);
    }
};

TEST_F(HomeGalleryTest, RendersTheHomePageInBothSchemes) {
    seed(1, "Pebble", "REJECTED");
    seed(2, "Orbit", "PENDING_DEVELOPER_RELEASE");
    seed(3, "Quill", "IN_REVIEW");
    seed(4, "Lumen", "READY_FOR_SALE");
    seed(5, "Tidepool", "READY_FOR_SALE");
    seed(6, "Fresh", std::nullopt);
    settle();
    WorkspaceRevenueSummary week;
    week.currency = "USD";
    week.proceeds = 1284.5;
    week.previousProceeds = 1100;
    week.daily = {150, 170, 160, 210, 190, 230, 174.5};
    week.downloads = 312;
    week.previousDownloads = 280;
    week.proceedsByCurrency = {{"USD", 1284.5}};
    week.dailyByCurrency = {{"USD", week.daily}};
    week.otherCurrencies = {{"EUR", 84.2}, {"GBP", 40}};
    for (int n = 1; n <= 5; ++n) {
        const std::string key = vantrel::testing::testUUID(n);
        week.proceedsByApp[key] = 100.0 * n + 0.5;
        week.downloadsByApp[key] = 10 * n;
    }
    week.publishedDays = 7;
    week.latestDayPublished = false;
    week.windowDays = 7;
    revenue.set(week, std::chrono::system_clock::now() - std::chrono::minutes(12), {});
    WorkspaceHomeView home({apps, index, icons, revenue, rates, settings},
                           {[](const ManagedApp&) {}, {}, {}});
    save(home, "workspace-home", {1160, 760});
}

TEST_F(HomeGalleryTest, RendersTheProceedsRowsInBothSchemes) {
    auto holder = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(holder.get());
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    home::ProceedsCard row;
    const std::pair<home::ProceedsCard::Shown, const char*> rows[] = {
        {home::ProceedsCard::Shown::loadingRow, "Loading last week's proceeds\u2026"},
        {home::ProceedsCard::Shown::vendorPrompt,
         "Add your vendor number to see last week's proceeds for every app here."},
        {home::ProceedsCard::Shown::emptyRow, "No sales or downloads reported in the last 7 days."},
        {home::ProceedsCard::Shown::failureRow, "Proceeds aren't available right now."}};
    for (const auto& [shown, text] : rows) {
        row.shown = shown;
        row.rowText = text;
        row.failureMessage =
            "Couldn't reach App Store Connect (timed out). Check your connection and try again.";
        column->addWidget(new ProceedsCardView(row, {[] {}, [] {}, [](const std::string&) {}}, holder.get()));
    }
    save(*holder, "proceeds-rows", {760, 0});
}

TEST_F(HomeGalleryTest, RendersTheAddAppSheetInBothSchemes) {
    addApp(1, "Lumen");
    auto manual = sheet(false);
    manual->model().edit([](AddAppSheetModel::Fields& f) {
        f.displayName = "Lumen";
        f.bundleId = "com.example.1";
        f.useCustomCredentials = true;
        f.customKeyID = "ABCD123EFG";
        f.customIssuerID = "69a6de7f-0000-4000-8000-000000000001";
        f.customPrivateKeyPEM = "-----BEGIN PRIVATE KEY-----";
        f.customPrivateKeyFileName = "AuthKey_ABCD123EFG.p8";
    });
    manual->create();
    save(*manual, "add-app-manual", {660, 900});

    client->enqueueAnswer("getApps",
                          std::vector<Record>{{"701", "apps", {"com.example.1", "Lumen", {}, {}, {}}},
                                              {"702", "apps", {"com.example.quill", "Quill", {}, {}, {}}},
                                              {"703", "apps", {"com.example.orbit", "Orbit", {}, {}, {}}}});
    auto importing = sheet(true);
    importing->show();
    for (int i = 0; i < 3; ++i) {
        pool.runAll();
        QCoreApplication::processEvents();
    }
    save(*importing, "add-app-import", {660, 560});
}

}  // namespace
}  // namespace vantrel::app
