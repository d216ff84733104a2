#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Vantrel/Foundation/UsageSignals.hpp"
#include "Vantrel/Shell/ASCCredentials.hpp"
#include "Vantrel/Shell/BundledFonts.hpp"
#include "Vantrel/Shell/PondrelApp.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using vantrel::testing::CapturedLog;
using vantrel::testing::InMemorySecretBackend;
using vantrel::testing::ManualTaskPool;
using vantrel::testing::TemporaryHome;

std::vector<JSON> lines(const fs::path& file) {
    std::vector<JSON> result;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        result.push_back(JSON::parse(line));
    return result;
}

class Journal {
public:
    void note(const std::string& step) { steps.push_back(step); }
    std::vector<std::string> steps;
};

class RecordingPausing final : public PausingService {
public:
    RecordingPausing(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void start() override { journal_.note(name_ + ".start"); }
    void stop() override { journal_.note(name_ + ".stop"); }

private:
    Journal& journal_;
    std::string name_;
};

class RecordingMonitor final : public MonitoringService {
public:
    explicit RecordingMonitor(Journal& journal) : journal_(journal) {}
    void start() override { journal_.note("monitor.start"); }
    void checkIfDue() override { journal_.note("monitor.checkIfDue"); }

private:
    Journal& journal_;
};

class LaunchServicesTest : public ::testing::Test {
protected:
    TemporaryHome home;
    ManualTaskPool pool;
    Journal journal;
    fs::path signalFile = home.home() / "signalFile.jsonl";

    PondrelApp::Setup setup() {
        PondrelApp::Setup result{.pool = pool};
        result.usageWriter = std::make_shared<UsageSignalWriter>(signalFile, "APP-ID");
        result.openStore = [this](const fs::path& url) {
            // The usage signalFile are ready before the store opens, and no font work has begun.
            journal.note(pool.queued() == 0 ? "store" : "store after fonts");
            return std::make_shared<CoreStore>(url);
        };
        result.registerFonts = [this] { journal.note("fonts"); };
        return result;
    }
    void TearDown() override { UsageSignals::shutdown(); }
};

TEST_F(LaunchServicesTest, RegistersTheFontsOnThePoolOnceTheContentAppeared) {
    PondrelApp app(setup());
    EXPECT_EQ(journal.steps, std::vector<std::string>{"store"});
    EXPECT_TRUE(app.workspaceIndex().summaries().empty());
    EXPECT_EQ(pool.queued(), 0u) << "no font work while the window is being made";
    const auto registered = app.fontsRegistered();
    app.mainContentAppeared();
    app.mainContentAppeared();
    EXPECT_EQ(pool.queued(), 1u) << "the fonts are registered on the pool, once";
    EXPECT_EQ(registered.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    pool.runAll();
    EXPECT_EQ(journal.steps, (std::vector<std::string>{"store", "fonts"}));
    EXPECT_EQ(registered.wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

TEST_F(LaunchServicesTest, WithNoFontsToRegisterTheRegistrationHasEnded) {
    auto nothing = setup();
    nothing.registerFonts = {};
    PondrelApp app(std::move(nothing));
    EXPECT_EQ(pool.queued(), 0u);
    EXPECT_EQ(app.fontsRegistered().wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

struct PhaseCase {
    std::vector<Qt::ApplicationState> states;
    std::vector<std::string> expected;  // after the content appeared
};

class PhaseTest : public LaunchServicesTest, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(PhaseTest, StartsAndStopsTheServicesByTheApplicationsState) {
    PondrelApp app(setup());
    RecordingPausing daemon(journal, "daemon");
    RecordingPausing notifier(journal, "notifier");
    RecordingMonitor monitor(journal);
    app.addPausingService(daemon);
    app.addPausingService(notifier);
    app.addMonitoringService(monitor);
    journal.steps.clear();
    app.mainContentAppeared();
    for (const auto state : GetParam().states)
        app.applicationStateChanged(state);
    EXPECT_EQ(journal.steps, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    States, PhaseTest,
    ::testing::Values(
        PhaseCase{{}, {"daemon.start", "notifier.start", "monitor.start"}},
        PhaseCase{{Qt::ApplicationInactive},
                  {"daemon.start", "notifier.start", "monitor.start", "daemon.stop", "notifier.stop"}},
        PhaseCase{{Qt::ApplicationHidden, Qt::ApplicationActive},
                  {"daemon.start", "notifier.start", "monitor.start", "daemon.stop", "notifier.stop",
                   "daemon.start", "notifier.start", "monitor.start", "monitor.checkIfDue"}},
        PhaseCase{{Qt::ApplicationSuspended},
                  {"daemon.start", "notifier.start", "monitor.start", "daemon.stop", "notifier.stop"}}));

TEST_F(LaunchServicesTest, EachAppearanceSendsTheLaunchSignal) {
    PondrelApp app(setup());
    app.mainContentAppeared();
    app.mainContentAppeared();
    UsageSignals::appAdded(true);
    UsageSignals::pushCompleted(5);
    UsageSignals::shutdown();
    const auto written = lines(signalFile);
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[0]["name"], "App.launched");
    EXPECT_EQ(written[1]["name"], "App.launched");
    EXPECT_EQ(written[0]["parameters"], JSON::object());
    EXPECT_EQ(written[0]["appID"], "APP-ID");
    EXPECT_EQ(written[2]["parameters"], (JSON{{"pullOnCreate", "true"}}));
    EXPECT_EQ(written[3]["parameters"], (JSON{{"fields", "5"}}));
    EXPECT_TRUE(parseISO8601Fractional(written[0]["time"].get<std::string>()));
}

TEST(UsageSignalWriterTest, WritesInOrderToAPrivateFileAndRotatesPastTheLimit) {
    TemporaryHome home;
    const fs::path file = home.home() / "nested" / "usage-signalFile.jsonl";
    {
        UsageSignalWriter writer(file, "APP", 400);
        for (int index = 0; index < 10; ++index)
            writer.write("Signal." + std::to_string(index), {});
    }
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto older = lines(fs::path(file.string() + ".1"));
    const auto newer = lines(file);
    ASSERT_FALSE(older.empty());
    ASSERT_FALSE(newer.empty());
    EXPECT_LE(fs::file_size(file), 400u);
    EXPECT_EQ(newer.back()["name"], "Signal.9");
    // Together the two files end with the newest signalFile, in order.
    std::vector<std::string> names;
    for (const auto& line : older)
        names.push_back(line["name"]);
    for (const auto& line : newer)
        names.push_back(line["name"]);
    for (std::size_t index = 1; index < names.size(); ++index)
        EXPECT_LT(std::stoi(names[index - 1].substr(7)), std::stoi(names[index].substr(7)));
}

TEST(UsageSignalsTest, SignalsBeforeConfigurationAreDropped) {
    UsageSignals::shutdown();
    UsageSignals::appLaunched();  // nothing to write to; nothing happens
    SUCCEED();
}

struct CredentialCase {
    std::string keyID, issuerID, pem, path;
    bool expected;
};

class CredentialsTest : public ::testing::TestWithParam<CredentialCase> {};

TEST_P(CredentialsTest, NeedsAllThreeTextsAfterTrimmingSpacesAndTabs) {
    TemporaryHome home;
    auto secrets = std::make_shared<InMemorySecretBackend>();
    KeychainStore store(KeychainStore::defaultService, secrets);
    const auto& c = GetParam();
    using Key = KeychainStore::AccountKey;
    if (!c.keyID.empty())
        store.setString(c.keyID, Key::ascKeyID);
    if (!c.issuerID.empty())
        store.setString(c.issuerID, Key::ascIssuerID);
    if (!c.pem.empty())
        store.setString(c.pem, Key::ascPrivateKeyPEM);
    if (!c.path.empty())
        store.setString(c.path, Key::ascPrivateKeyPath);
    EXPECT_EQ(hasASCCredentials(store), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Stored, CredentialsTest,
                         ::testing::Values(CredentialCase{"KEY", "ISSUER", "-----BEGIN", "", true},
                                           CredentialCase{"KEY", "ISSUER", "", "/keys/AuthKey.p8", false},
                                           CredentialCase{"  \t", "ISSUER", "-----BEGIN", "", false},
                                           CredentialCase{"KEY", "\n", "-----BEGIN", "",
                                                          true},  // line breaks stay
                                           CredentialCase{"", "", "", "", false}));

TEST(CredentialsTest, AnUndecodableValueCountsAsEmpty) {
    TemporaryHome home;
    KeychainStore store(KeychainStore::defaultService, std::make_shared<InMemorySecretBackend>());
    store.setString("ISSUER", KeychainStore::AccountKey::ascIssuerID);
    store.setString("PEM", KeychainStore::AccountKey::ascPrivateKeyPEM);
    fs::create_directories(store.directory());
    std::ofstream(store.fileURL()) << R"({"asc-issuer-id":"s:SVNTVUVS","asc-key-id":"s:%%%"})";
    EXPECT_FALSE(hasASCCredentials(store));
}

TEST(CredentialsTest, ForgettingAnAppsKeyClearsItsEntriesOnlyAndAFailureIsLogged) {
    TemporaryHome home;
    CapturedLog log("Credentials");
    const auto secrets = std::make_shared<InMemorySecretBackend>();
    KeychainStore store(KeychainStore::defaultService, secrets);
    const std::string removed = "6A1B2C3D-0000-4000-8000-000000000001";
    const std::string kept = "6a1b2c3d-0000-4000-8000-000000000002";
    const ASCCredentialsLoader loader(store);
    for (const auto& id : {removed, kept})
        loader.saveAuth("KEY" + id.substr(35), "issuer", "-----BEGIN PRIVATE KEY-----",
                        ASCCredentialsLoader::appNameSpace(id));
    loader.saveAuth("GLOBALKEY1", "issuer", "-----BEGIN PRIVATE KEY-----", std::nullopt);

    forgetAppKey(store, removed);
    EXPECT_FALSE(loader.hasOverride(ASCCredentialsLoader::appNameSpace(removed)));
    EXPECT_TRUE(loader.hasOverride(ASCCredentialsLoader::appNameSpace(kept)));
    EXPECT_TRUE(hasASCCredentials(store));
    for (const auto& [item, value] : secrets->items())
        EXPECT_EQ(item.second.find(ASCCredentialsLoader::appNameSpace(removed)), std::string::npos)
            << item.second;
    EXPECT_TRUE(log.lines().empty());

    secrets->setAvailable(false);
    forgetAppKey(store, kept);  // never throws
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("Could not clear the removed app's own key: ", 0), 0u) << log.lines()[0];
}

class RecordingRegistrar final : public FontRegistrar {
public:
    std::optional<std::string> registerFont(const fs::path& file) override {
        registered.push_back(file.parent_path().filename().string() + "/" + file.filename().string());
        const auto name = file.filename().string();
        if (name.rfind("bad", 0) == 0)
            return std::string("unknown");
        if (name.rfind("twice", 0) == 0)
            return std::string("The font is Already registered");
        return std::nullopt;
    }
    std::vector<std::string> registered;
};

TEST(BundledFontsTest, RegistersEachFileOnceFromTheFirstFolderAndLogsRealFailures) {
    TemporaryHome home;
    const fs::path resources = home.home() / "resources";
    fs::create_directories(resources / "Fonts");
    for (const auto& name : {"Fonts/Brand.ttf", "Fonts/bad.otf", "Brand.ttf", "Mono.OTF", "bad.otf",
                             "twice.ttf", "readme.txt", "Sans.woff"})
        std::ofstream(resources / name) << "x";
    CapturedLog log("Fonts");
    RecordingRegistrar registrar;
    registerBundledFonts(resources, registrar);
    EXPECT_EQ(registrar.registered, (std::vector<std::string>{"Fonts/Brand.ttf", "Fonts/bad.otf",
                                                              "resources/Mono.OTF", "resources/twice.ttf"}));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Failed to register bad.otf: unknown"});
}

TEST(BundledFontsTest, AMissingResourcesFolderIsSkippedSilently) {
    CapturedLog log("Fonts");
    RecordingRegistrar registrar;
    registerBundledFonts("/nonexistent/resources", registrar);
    EXPECT_TRUE(registrar.registered.empty());
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace vantrel::app
