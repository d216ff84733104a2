// tests/Vantrel/Generator/SlideTesting.hpp
//
// A temporary data store with one app, a metadata folder whose selected context is "ios/next", and
// the slides of the generator made over them, for the slide tests of the logic and of the canvas. The
// slides announce their written screenshots on the world's StoreChanges.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QSignalSpy>
#include <QTest>

#include "Core/Stores/CoreStore.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Generator/GeneratorViewModel.hpp"
#include "tests/support/AnsweringAlerts.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app::testing {

// Every call makes a new id, so layers with equal text still differ in selection and lookup. The
// default box spans x 100 to 900 and y 200 to 400, with canvas point (500, 300) at its centre.
inline CanvasLayer textLayer(const std::string& content, double x = 100, double y = 200) {
    CanvasLayer layer;
    layer.id = QUuid::createUuid();
    layer.name = "Text";
    layer.kind = TextSpec{content,   TextFontFamily::sfPro,     80, TextFontWeight::bold,
                          "#FFFFFF", TextAlignmentSpec::center, 0,  0};
    layer.x = x;
    layer.y = y;
    layer.width = 800;
    layer.height = 200;
    return layer;
}

// The layers keep the order of the texts, the last one in front. They all take the default
// position of textLayer, so two texts overlap exactly.
inline CanvasState designWithTexts(const std::vector<std::string>& texts,
                                   CanvasKind kind = CanvasKind::iPhone69) {
    CanvasState canvas{kind, SolidBackground{"#112233"}, {}};
    for (const auto& text : texts)
        canvas.layers.push_back(textLayer(text));
    return canvas;
}

// Records the app of every announcement of written screenshots.
class AnnouncedScreenshots {
public:
    explicit AnnouncedScreenshots(StoreChanges& changes) {
        connection_ =
            QObject::connect(&changes, &StoreChanges::generatedScreenshotsChanged,
                             [this](const std::optional<std::string>& appID) { appIDs.push_back(appID); });
    }
    // The connection has no receiver object, and its lambda captures this. Without the disconnect,
    // an announcement after the recorder's end would write into a destroyed vector.
    ~AnnouncedScreenshots() { QObject::disconnect(connection_); }
    std::vector<std::optional<std::string>> appIDs;

private:
    QMetaObject::Connection connection_;
};

class SlideWorld {
public:
    explicit SlideWorld(std::shared_ptr<CanvasRasterizer> rasterizer) : rasterizer_(std::move(rasterizer)) {
        std::filesystem::create_directories(root / "ios" / "next");
        std::filesystem::create_directories(root / "screenshots" / "manual");
    }

    // The id is fixed, so a second call on one world inserts the same id again. Changes a test
    // makes to the returned app are not written to the store.
    ManagedApp storedApp(const std::string& sourceLocale = "en-US", const std::string& name = "Acme Notes") {
        ManagedApp app;
        app.id = "11111111-1111-4111-8111-111111111111";
        app.displayName = name;
        app.slug = "acme";
        app.sourceLocale = sourceLocale;
        app.brandVoice = "Calm";
        app.protectedTerms = {"Acme"};
        app.glossary = {{"de-DE", {{"Notes", "Notizen"}}}};
        store->insert(app);
        return app;
    }

    void localeFolders(const std::vector<std::string>& codes) {
        for (const auto& code : codes)
            std::filesystem::create_directories(root / "ios" / "next" / code);
    }

    // The announcements and alerts are passed by address, so the world must outlive every slide
    // made with these services.
    GeneratorServices services(GeneratorServices::ClaudeFactory claude = {},
                               TaskPool& pool = WorkerPool::shared()) {
        GeneratorServices services{.pool = pool};
        services.store = store;
        services.rasterizer = rasterizer_;
        services.claude = std::move(claude);
        services.resources = temp.path() / "resources";
        services.changes = &changes;
        services.alerts = &alerts;
        return services;
    }

    // Without an app both folders stay empty, which is the state of a generator opened on its own.
    std::unique_ptr<GeneratorViewModel> slide(const std::optional<ManagedApp>& app,
                                              GeneratorServices::ClaudeFactory claude = {},
                                              CanvasKind kind = CanvasKind::iPhone69) {
        GeneratorFolders folders;
        if (app)
            folders = {root, root / "ios" / "next"};
        return std::make_unique<GeneratorViewModel>(app, services(std::move(claude)), folders, kind);
    }

    // Waiting runs the event loop, so results queued for this thread arrive meanwhile. It returns
    // false if the slide is still busy after 60 seconds, hence callers assert on it.
    static bool settle(GeneratorViewModel& slide) {
        return QTest::qWaitFor([&] { return !slide.isBusy(); }, 60000);
    }

    ::vantrel::testing::TemporaryFolder temp;
    StoreChanges changes;
    ::vantrel::testing::AnsweringAlerts alerts;  // declines replacing a PNG the slide did not write
    // root and store build their paths from temp, so temp has to stay declared above them.
    // Destruction runs in reverse, which drops the world's share of the store before the folder
    // goes.
    std::filesystem::path root = temp.path() / "meta";
    std::shared_ptr<CoreStore> store = std::make_shared<CoreStore>(temp.path() / "store.sqlite");

private:
    std::shared_ptr<CanvasRasterizer> rasterizer_;
};

}  // namespace vantrel::app::testing
