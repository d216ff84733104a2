// Vantrel/Shell/StoreSetup.hpp
//
// Opens the application's data store once at start-up, before any window: appDataFolder()/
// "vantrel.store" (the folder made 0700), carried over once from the earlier release's
// applicationSupportFolder()/"default.store" with its "-wal" and "-shm" companions (copied, never
// changed; a failed copy is rolled back and the old store used for this run).
//
// Only a file SQLite finds to be no database or a damaged one is moved aside, never deleted: it is
// renamed with its companions ("vantrel.store.unreadable-<yyyyMMdd-HHmmss>", "-wal", "-shm" after
// that, so they still pair), an empty one is opened in its place and the result names the kept file
// for the user. When the empty one cannot be opened either, the old files are put back before
// start-up ends (the error names where they are when that fails). The earlier release's files are
// never touched: when they fail to open, an empty store is made at the new place. Any other failure
// (busy or locked by another process, unreadable, disk full, written by a newer version) leaves the
// files alone and ends start-up with a message naming the store.
//
// Errors: makeCoreStore throws StoreSetupError with the text the user sees when no store can be
// opened. Everything else is logged under "Bootstrap" and does not fail.
//
// Thread-safety: start-up only; touches files and the process's environment-derived folders.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "Core/Foundation/Log.hpp"
#include "Core/Stores/CoreStore.hpp"

namespace vantrel::app {

class StoreSetupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct StoreSetup {
    using Opener = std::function<std::shared_ptr<CoreStore>(const std::filesystem::path&)>;

    struct Result {
        std::shared_ptr<CoreStore> store;
        std::optional<std::filesystem::path> keptAside;  // the unreadable store's new name
    };

    static std::filesystem::path storeDirectory();  // paths::appDataFolder()
    static std::filesystem::path storeURL();
    static std::filesystem::path legacyStoreURL();
    // The store and its companions, in copy order.
    static const std::vector<std::string>& suffixes();  // "", "-wal", "-shm"

    static Result makeCoreStore(const Opener& open = defaultOpener());
    static std::filesystem::path resolveStoreURL(const Logger& logger);
    // Renames the store at `url` and its companions aside; returns the store file's new path, or none
    // when there was nothing to move or the move failed (logged).
    static std::optional<std::filesystem::path> moveStoreAside(const std::filesystem::path& url,
                                                               const Logger& logger);
    // Removes the fresh store at `url` and renames the files kept at `aside` back; false when some
    // stayed aside (logged).
    static bool putStoreBack(const std::filesystem::path& aside, const std::filesystem::path& url,
                             const Logger& logger);
    // Start-up's end when the store was left as it is.
    static std::string leftAloneMessage(const std::filesystem::path& url, const std::string& reason);
    // The alert shown once the window is up after a store was moved aside.
    static std::string keptAsideMessage(const std::filesystem::path& keptAside);
    static Opener defaultOpener();
    static Logger bootstrapLogger();
};

}  // namespace vantrel::app
