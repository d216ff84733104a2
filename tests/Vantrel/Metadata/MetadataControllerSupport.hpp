// tests/Vantrel/Metadata/MetadataControllerSupport.hpp
//
// What the metadata controller's tests stand on: a temporary home with a real data store, one app
// whose bookmark points at a temporary metadata folder, the stand-in App Store Connect with its
// metadata world (40 locales, three contexts) or a FakeASCClient, recorded usage signals and reveals,
// and a private once-per-launch set. Controllers run on the real worker pool.
//
// Thread-safety: GUI thread only.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/Stores/BookmarkResolver.hpp"
#include "Vantrel/Metadata/MetadataController.hpp"
#include "tests/Vantrel/LogicSupport.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/FakeClaudeClient.hpp"
#include "tests/support/RecordingDesktopServices.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/StandInMetadataWorld.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app::testing {

namespace fs = std::filesystem;
using Status = OperationStatus;
using Kind = OperationStatus::Kind;

}  // namespace vantrel::app::testing

namespace vantrel::app {
inline void PrintTo(const OperationStatus& status, std::ostream* out) {
    *out << "{kind " << static_cast<int>(status.kind) << ", " << status.completed << "/" << status.total
         << ", \"" << status.message << "\"}";
}
}  // namespace vantrel::app

namespace vantrel::app::testing {

// A gate a fake's handler waits at until the test opens it.
class Latch {
public:
    void wait() {
        std::unique_lock guard(lock_);
        reached_ = true;
        reachedChanged_.notify_all();
        opened_.wait(guard, [&] { return open_; });
    }
    bool reached() {
        std::lock_guard guard(lock_);
        return reached_;
    }
    void open() {
        std::lock_guard guard(lock_);
        open_ = true;
        opened_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable opened_;
    std::condition_variable reachedChanged_;
    bool reached_ = false;
    bool open_ = false;
};

// iOS editable 2.1 (40 locales), iOS live 2.0 and macOS live 1.5 (two locales each).
inline JSON threeContextWorld() {
    JSON world = vantrel::testing::StandInMetadataWorld::appWithLocales(40);
    auto localizations = [](const std::string& prefix) {
        return JSON::array(
            {JSON{{"id", prefix + "-en"}, {"locale", "en-US"}, {"description", "Live text."}},
             JSON{{"id", prefix + "-de"}, {"locale", "de-DE"}, {"description", "Live Text."}}});
    };
    auto& versions = world["apps"][0]["versions"];
    versions.push_back(JSON{{"id", "v0"},
                            {"platform", "IOS"},
                            {"versionString", "2.0"},
                            {"appStoreState", "READY_FOR_SALE"},
                            {"createdDate", "2026-06-01T10:00:00Z"},
                            {"localizations", localizations("v0")}});
    versions.push_back(JSON{{"id", "m1"},
                            {"platform", "MAC_OS"},
                            {"versionString", "1.5"},
                            {"appStoreState", "READY_FOR_SALE"},
                            {"createdDate", "2026-05-01T10:00:00Z"},
                            {"localizations", localizations("m1")}});
    return world;
}

// The busy statuses among those seen.
inline std::vector<Status> busyOnes(const std::vector<Status>& seen) {
    std::vector<Status> busy;
    std::copy_if(seen.begin(), seen.end(), std::back_inserter(busy),
                 [](const Status& s) { return s.isBusy(); });
    return busy;
}

// Whether `seen` holds some of `expected`, in their order and nothing else: the runner coalesces
// progress, so an update may be skipped but never reordered or invented.
inline bool inOrderOf(const std::vector<Status>& seen, const std::vector<Status>& expected) {
    auto next = expected.begin();
    for (const auto& status : seen) {
        next = std::find(next, expected.end(), status);
        if (next == expected.end())
            return false;
        ++next;
    }
    return true;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class MetadataControllerFixture : public ::testing::Test {
protected:
    vantrel::testing::ScopedEnvironment loopback{"VANTREL_ALLOW_LOOPBACK_HTTP", "1"};
    vantrel::testing::TemporaryHome home;
    vantrel::testing::TemporaryFolder temporary;
    std::shared_ptr<CoreStore> store = std::make_shared<CoreStore>(home.home() / "vantrel.store");
    // The world outlives the stand-in, whose server thread may still answer a late request from it.
    vantrel::testing::StandInMetadataWorld world{threeContextWorld()};
    vantrel::testing::StandInASC standIn;
    std::shared_ptr<vantrel::testing::FakeASCClient> fake;  // used instead of the stand-in when set
    std::shared_ptr<vantrel::testing::FakeClaudeClient> claude =
        std::make_shared<vantrel::testing::FakeClaudeClient>();
    vantrel::testing::RecordingDesktopServices desktop;
    StoreChanges storeChanges;  // carries what a test emits
    std::shared_ptr<std::set<std::string>> autoPulled = std::make_shared<std::set<std::string>>();
    std::vector<std::string> usage;
    // Clients are made on the pool, where a pull and a build check may ask at once.
    std::mutex nameSpacesLock;
    std::vector<std::string> nameSpaces;
    std::atomic<int> clientsMade{0};
    std::atomic<int> iconLookups{0};
    std::exception_ptr iconFailure;  // thrown by the icon lookup when set
    fs::path root = temporary.path() / "Notes";

    MetadataControllerFixture() : MetadataControllerFixture(threeContextWorld()) {}
    explicit MetadataControllerFixture(JSON initialWorld) : world(std::move(initialWorld)) {
        world.install(standIn);
    }

    ManagedApp makeApp(const std::string& appStoreId = "100", bool withBookmark = true) {
        ManagedApp app;
        app.id = "00000000-0000-4000-8000-000000000027";
        app.slug = "notes";
        app.displayName = "Notes";
        app.bundleId = "com.example.notes";
        app.appStoreId = appStoreId;
        if (withBookmark) {
            fs::create_directories(root);
            app.metadataFolderBookmark = BookmarkResolver::makeBookmark(root);
        }
        store->insert(app);
        return app;
    }

    MetadataController::Services services(TaskPool& pool = WorkerPool::shared()) {
        MetadataController::Services services{.pool = pool};
        services.store = store;
        services.ascClients =
            [this](const std::string& nameSpace) -> std::shared_ptr<const ASCClientProtocol> {
            ++clientsMade;
            {
                std::lock_guard guard(nameSpacesLock);
                nameSpaces.push_back(nameSpace);
            }
            if (fake)
                return fake;
            return std::make_shared<const ASCClient>(standIn.makeClient());
        };
        services.aiClients = [this](const std::string&) -> std::shared_ptr<const ClaudeClientProtocol> {
            return claude;
        };
        services.iconLookup = [this](const std::string& appStoreId,
                                     std::stop_token) -> std::optional<std::string> {
            ++iconLookups;
            if (iconFailure)
                std::rethrow_exception(iconFailure);
            return "https://icons.example/" + appStoreId + ".png";
        };
        services.usage = [this](const std::string& name, const std::string& parameter,
                                const std::string& value) {
            usage.push_back(parameter.empty() ? name : name + " " + parameter + "=" + value);
        };
        services.desktop = &desktop;
        services.autoPulledAppIDs = autoPulled;
        services.changes = &storeChanges;
        return services;
    }

    std::unique_ptr<MetadataController> makeController(const ManagedApp& app) {
        auto controller = std::make_unique<MetadataController>(app, services());
        EXPECT_TRUE(processUntil([&] { return controller->initialLoadFinished(); }));
        return controller;
    }

    // The stand-in's requests for localized texts since the one numbered `first`.
    std::vector<std::string> textRequestsSince(std::size_t first) const {
        std::vector<std::string> paths;
        const auto requests = standIn.requests();
        for (std::size_t i = first; i < requests.size(); ++i)
            if (requests[i].path.find("Localizations") != std::string::npos)
                paths.push_back(requests[i].path);
        return paths;
    }

    static bool pullAndWait(MetadataController& controller) {
        bool done = false;
        const bool started = controller.pull([&] { done = true; });
        EXPECT_TRUE(processUntil([&] { return done; }));
        return started;
    }

    static std::vector<PushOutcome> pushAndWait(MetadataController& controller,
                                                const std::vector<PendingChange>& changes) {
        bool done = false;
        std::vector<PushOutcome> outcomes;
        controller.push(changes, [&](std::vector<PushOutcome> result) {
            outcomes = std::move(result);
            done = true;
        });
        EXPECT_TRUE(processUntil([&] { return done; }));
        return outcomes;
    }
};

}  // namespace vantrel::app::testing
