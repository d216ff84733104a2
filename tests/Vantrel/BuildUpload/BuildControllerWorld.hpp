// tests/Vantrel/BuildUpload/BuildControllerWorld.hpp
//
// A build controller over real workers and stand-ins: the stand-in xcrun (xcodebuild that leaves an
// archive and an export, agvtool that keeps its numbers beside the project, altool that records the key
// folder's modes and its environment), a scripted App Store Connect whose build list the test edits, a
// manual task pool, scheduler and clock, and recorded notifications. Markers beside the project
// steer the tools: FAIL_ARCHIVE, FAIL_EXPORT and FAIL_UPLOAD fail that step; HOLD_ARCHIVE and
// HOLD_UPLOAD hold the step while they exist, after it wrote its pid to ARCHIVING or UPLOADING;
// IGNORE_TERM makes the tools ignore SIGTERM; STAMP holds the build number the archive's Info.plist
// carries (none without it). Header-only.
//
// Thread-safety: one test at a time (the stand-in xcrun sets the process's environment).
#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Files.hpp"
#include "Vantrel/BuildUpload/BuildController.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "tests/support/FakeASCClient.hpp"
#include "tests/support/FakeDesktopNotifications.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/ManualScheduler.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/StandInXcrun.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app::testing {

namespace fs = std::filesystem;
using Kind = BuildController::StatusKind;
using Builds = std::vector<ASCResource<BuildAttributes>>;
using Versions = std::vector<ASCResource<AppStoreVersionAttributes>>;
using namespace std::chrono_literals;

constexpr const char* kPEM = "-----BEGIN PRIVATE KEY-----\nSECRETKEYTEXT\n-----END PRIVATE KEY-----\n";

// Leaves what the real xcodebuild leaves: the archive, or the exported file; steered by the markers.
constexpr const char* kXcodebuild = R"sh(
[ -e IGNORE_TERM ] && trap '' TERM
while [ $# -gt 0 ]; do
  case "$1" in
    -archivePath) archive=$2 ;;
    -exportPath) export=$2 ;;
    -exportArchive) exporting=1 ;;
  esac
  shift
done
if [ -n "$exporting" ]; then
  [ -e FAIL_EXPORT ] && { echo 'error: exportArchive: no signing identity'; echo '** EXPORT FAILED **'; exit 70; }
  touch "$export/App.ipa"
else
  [ -e FAIL_ARCHIVE ] && { echo 'error: Signing requires a development team'; echo '** ARCHIVE FAILED **'; exit 65; }
  if [ -e HOLD_ARCHIVE ]; then echo $$ > ARCHIVING; while [ -e HOLD_ARCHIVE ]; do sleep 0.05; done; fi
  echo 'Compiling App'
  mkdir -p "$archive"
  [ -e STAMP ] && printf '<plist><dict><key>ApplicationProperties</key><dict><key>CFBundleVersion</key><string>%s</string></dict></dict></plist>\n' "$(cat STAMP)" > "$archive/Info.plist"
fi
exit 0
)sh";

inline ASCResource<BuildAttributes> build(const std::string& id, const std::string& number,
                                          const char* state) {
    ASCResource<BuildAttributes> resource;
    resource.id = id;
    resource.attributes.version = number;
    resource.attributes.processingState = state;
    return resource;
}

inline ASCResource<AppStoreVersionAttributes> editable(const char* platform, const char* number) {
    ASCResource<AppStoreVersionAttributes> resource;
    resource.id = std::string("ver-") + platform;
    resource.attributes.platform = platform;
    resource.attributes.versionString = number;
    resource.attributes.appStoreState = "PREPARE_FOR_SUBMISSION";
    return resource;
}

inline bool isArchive(const vantrel::testing::StandInXcrun::Call& call) {
    return std::find(call.arguments.begin(), call.arguments.end(), "archive") != call.arguments.end();
}

inline ManagedApp notesApp() {
    ManagedApp app;
    app.bundleId = "com.x.notes";
    return app;
}

// Members are public: the tests arrange them.
class BuildControllerWorld {
public:
    BuildControllerWorld() {
        // The markers lie beside the project.
        xcrun_.answer("xcodebuild", "cd '" + work_.path().string() + "'\n" + kXcodebuild);
        xcrun_.answer("agvtool", vantrel::testing::StandInXcrun::workingAgvtool);
        const std::string record = (work_.path() / "altool-saw").string();
        xcrun_.answer(
            "altool",
            "cd '" + work_.path().string() +
                "'\n"
                "[ -e IGNORE_TERM ] && trap '' TERM\n"
                "{ stat -c %a \"$API_PRIVATE_KEYS_DIR\" \"$API_PRIVATE_KEYS_DIR\"/AuthKey_KEY1.p8; "
                "env; } > '" +
                record +
                "'\n"
                "if [ -e HOLD_UPLOAD ]; then echo $$ > UPLOADING; while [ -e HOLD_UPLOAD ]; do sleep 0.05; "
                "done; "
                "fi\n"
                "[ -e '" +
                (work_.path() / "FAIL_UPLOAD").string() +
                "' ] && "
                "{ echo '{\"product-errors\":[{\"message\":\"Redundant Binary Upload\"}]}'; exit 1; }\n"
                "echo '{\"success-message\":\"No errors uploading\",\"product-errors\":[]}'\n");
        files::createFolders(project_);
        files::writeFileAtomically(project_ / "project.pbxproj", "// !$*UTF8*$!\n{}\n", 0644);
        files::writeFileAtomically(work_.path() / "marketing", "1.0\n", 0644);
        files::writeFileAtomically(work_.path() / "build", "7\n", 0644);
        BuildConfig config;
        config.projectPath = project_.string();
        config.scheme = "App";
        BuildConfigStore(settings_, mirror()).save(config, app_.bundleId, TargetPlatform::iOS);

        client_->setHandler<Builds>("getRecentBuilds", [this](const JSON&) { return world_; });
        client_->setHandler<Versions>("getEditableAppStoreVersions",
                                      [](const JSON&) { return Versions{editable("IOS", "1.0")}; });
        app_.id = "0a1b2c3d-0000-4000-8000-000000000001";
        app_.displayName = "Notes";
        app_.appStoreId = "123";
        world_ = {build("old00001", "5", "VALID")};
    }

    MCPBuildConfigStore mirror() const {
        return MCPBuildConfigStore("test.service", work_.path() / "mirror");
    }

    std::unique_ptr<BuildController> make(TaskPool* pool = nullptr) {
        BuildController::Services services{.pool = pool ? *pool : pool_};
        services.runner = runner_;
        services.settings = &settings_;
        services.scheduler = &scheduler_;
        services.clock = &clock_;
        services.clients = [this](const std::string& nameSpace) -> std::shared_ptr<const ASCClientProtocol> {
            namespaces_.push_back(nameSpace);
            return client_;
        };
        services.loadKey = [this](const std::string&) {
            if (!keyStored_)
                throw ASCError::missingCredentials();
            return ASCCredentialsLoader::RawCredentials{"KEY1", "issuer-1", kPEM};
        };
        services.notifications = &notifications_;
        services.changes = &changes_;
        services.mirror = mirror();
        services.shipCompleted = [this](const std::string& platform) { shipped_.push_back(platform); };
        services.buildsBase = work_.path() / "Builds";
        auto controller = std::make_unique<BuildController>(app_, std::move(services));
        QObject::connect(controller.get(), &BuildController::changed, [this, c = controller.get()] {
            if (statuses_.empty() || statuses_.back() != c->status().kind)
                statuses_.push_back(c->status().kind);
        });
        return controller;
    }

    // An edit of the form: the controller's configuration with one change.
    static void edit(BuildController& controller, const std::function<void(BuildConfig&)>& change) {
        BuildConfig config = controller.config();
        change(config);
        controller.editConfig(config);
    }

    // Runs queued work and the deliveries it leads to until nothing is left.
    void settle() {
        for (int round = 0; round < 50; ++round) {
            const bool ran = pool_.runNext();
            QCoreApplication::processEvents();
            if (!ran && pool_.queued() == 0) {
                QCoreApplication::processEvents();
                if (pool_.queued() == 0)
                    return;
            }
        }
    }

    // Lets the upload land on App Store Connect and moves the clock and the scheduler to the next poll.
    void nextPoll(std::chrono::seconds clockStep = 30s) {
        clock_.advance(clockStep);
        scheduler_.advance(BuildController::pollIntervalMs);
        settle();
    }

    std::string logText(const BuildController& controller) const {
        return controller.log().text().toStdString();
    }

    vantrel::testing::TemporaryFolder work_;
    vantrel::testing::TemporaryFolder runtime_;
    vantrel::testing::ScopedEnvironment runtimeDir_{"XDG_RUNTIME_DIR", runtime_.path().string()};
    vantrel::testing::StandInXcrun xcrun_;
    fs::path project_ = work_.path() / "App.xcodeproj";
    QTemporaryDir settingsFolder_;
    AppSettings settings_{settingsFolder_.filePath("settings.ini")};
    vantrel::testing::ManualTaskPool pool_;
    vantrel::testing::ManualScheduler scheduler_;
    vantrel::testing::ManualClock clock_;
    vantrel::testing::FakeDesktopNotifications notifications_;
    StoreChanges changes_;
    std::shared_ptr<vantrel::testing::FakeASCClient> client_ =
        std::make_shared<vantrel::testing::FakeASCClient>();
    ManagedApp app_ = notesApp();
    Builds world_;
    const ProcessRunner* runner_ = &defaultProcessRunner();
    bool keyStored_ = true;
    std::vector<Kind> statuses_;
    std::vector<std::string> namespaces_;
    std::vector<std::string> shipped_;
};

}  // namespace vantrel::app::testing
