// Vantrel/Generator/Views/GeneratorWindowLauncher.cpp
#include "Vantrel/Generator/Views/GeneratorWindowLauncher.hpp"

#include "Core/Foundation/Log.hpp"
#include "Core/Metadata/MetadataFolder.hpp"
#include "Core/Stores/ContextsStore.hpp"
#include "Vantrel/Generator/GeneratorWorkspace.hpp"
#include "Vantrel/Generator/Views/GeneratorWindow.hpp"
#include "Vantrel/Metadata/MetadataController.hpp"

namespace vantrel::app {

namespace {

const Logger& log() {
    static const Logger logger(std::string(kLogSubsystem), "Generator");
    return logger;
}

// No store, an empty id and a failed read all give an empty result, so open() goes on without an
// app instead of failing.
std::optional<ManagedApp> storedApp(const std::shared_ptr<CoreStore>& store, const std::string& appID) {
    if (!store || appID.empty())
        return std::nullopt;
    try {
        return store->app(appID);
    } catch (const std::exception& error) {
        log().error(std::string("Could not read the app: ") + error.what());
        return std::nullopt;
    }
}

}  // namespace

GeneratorWindowLauncher::GeneratorWindowLauncher(GeneratorServices services, GeneratorViewServices views,
                                                 QWidget* window)
    : services_(std::move(services)), views_(views), window_(window) {}

GeneratorFolders GeneratorWindowLauncher::foldersFor(const ManagedApp& app) {
    const auto resolved = MetadataController::resolveFolder(app.metadataFolderBookmark, app.slug);
    if (!resolved.url)
        return {};
    const MetadataFolder root(*resolved.url);
    // Both folders start at the resolved root; that is also the answer when no contexts are stored
    // or reading them throws.
    GeneratorFolders folders{*resolved.url, *resolved.url};
    try {
        const auto stored = ContextsStore(root.rootURL()).load();
        if (!stored || stored->contexts.empty())
            return folders;
        // The first context stands in when no selection is stored or the stored id matches none of
        // them.
        auto chosen = stored->contexts.front();
        for (const auto& context : stored->contexts)
            if (stored->selectedContextId && context.id() == *stored->selectedContextId)
                chosen = context;
        // Only the locales tree moves into the context's scope; the other folder stays at the
        // root.
        folders.localesTree = root.scoped(chosen).rootURL();
    } catch (const std::exception& error) {
        log().error(std::string("Could not read the app's contexts: ") + error.what());
    }
    return folders;
}

void GeneratorWindowLauncher::open(const std::string& appID, CanvasKind kind) {
    const auto app = storedApp(services_.store, appID);
    const auto folders = app ? foldersFor(*app) : GeneratorFolders{};
    auto services = services_;
    if (!services.alerts)
        services.alerts = views_.alerts;  // the question before an export replaces another's PNG
    // The window keeps a reference to this local, so it must be declared first and outlive it.
    // exec() returns only once the window has closed, and the slides go with the workspace.
    GeneratorWorkspace workspace(app, services, folders, kind);
    auto views = views_;
    if (!views.library) {
        // A library passed in by the caller wins; otherwise the standard one is made at the first
        // opening and kept in library_ for later ones.
        if (!library_)
            library_ = IllustrationLibrary::standard(services_.pool);
        views.library = library_.get();
    }
    GeneratorWindow window(workspace, views, window_);
    window.exec();
}

}  // namespace vantrel::app
