#include "Vantrel/Shell/StoreSetup.hpp"

#include <system_error>

#include <QDateTime>

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Paths.hpp"
#include "Core/Stores/SQLite.hpp"

namespace vantrel::app {

namespace fs = std::filesystem;

namespace {

fs::path withSuffix(const fs::path& file, const std::string& suffix) {
    return fs::path(file.string() + suffix);
}

bool isPresent(const fs::path& path) {
    std::error_code error;
    const auto type = fs::symlink_status(path, error).type();
    return !error && type != fs::file_type::not_found;
}

struct Renamed {
    bool storeFile = false;  // the store file itself was there and moved
    bool all = true;         // no file that was there stayed
};

// Renames each present file of the store at `from` to the same suffix of `to`; a failure is logged
// ("Could not move <file> <where>: …") and the rest are still moved.
Renamed renameStoreFiles(const fs::path& from, const fs::path& to, const std::string& where,
                         const Logger& logger) {
    Renamed renamed;
    for (const auto& suffix : StoreSetup::suffixes()) {
        const fs::path source = withSuffix(from, suffix);
        if (!isPresent(source))
            continue;
        std::error_code error;
        fs::rename(source, withSuffix(to, suffix), error);
        if (error) {
            logger.error("Could not move " + source.string() + " " + where + ": " + error.message());
            renamed.all = false;
            continue;
        }
        if (suffix.empty())
            renamed.storeFile = true;
    }
    return renamed;
}

}  // namespace

fs::path StoreSetup::storeDirectory() {
    return paths::appDataFolder();
}
fs::path StoreSetup::storeURL() {
    return storeDirectory() / "vantrel.store";
}
fs::path StoreSetup::legacyStoreURL() {
    return paths::applicationSupportFolder() / "default.store";
}

const std::vector<std::string>& StoreSetup::suffixes() {
    static const std::vector<std::string> all{"", "-wal", "-shm"};
    return all;
}

Logger StoreSetup::bootstrapLogger() {
    return Logger(std::string(kLogSubsystem), "Bootstrap");
}

StoreSetup::Opener StoreSetup::defaultOpener() {
    return [](const fs::path& url) { return std::make_shared<CoreStore>(url); };
}

fs::path StoreSetup::resolveStoreURL(const Logger& logger) {
    try {
        files::createFolders(storeDirectory(), 0700);
    } catch (const std::exception& error) {
        logger.error("Could not create store directory: " + std::string(error.what()) +
                     " — using legacy default.store");
        return legacyStoreURL();
    }
    const fs::path store = storeURL();
    const fs::path legacy = legacyStoreURL();
    if (isPresent(store))
        return store;
    if (!isPresent(legacy))
        return store;
    for (const auto& suffix : suffixes()) {
        const fs::path source = withSuffix(legacy, suffix);
        if (!isPresent(source))
            continue;
        std::error_code error;
        // Never over an existing file: a leftover companion of the new store fails the copy.
        fs::copy_file(source, withSuffix(store, suffix), fs::copy_options::none, error);
        if (error) {
            logger.error("Store migration failed on " + source.filename().string() + ": " + error.message() +
                         " — using legacy default.store");
            for (const auto& leftover : suffixes()) {
                std::error_code ignored;
                fs::remove(withSuffix(store, leftover), ignored);
            }
            return legacy;
        }
    }
    logger.notice("Copied SQLite store from default.store to " + store.string());
    return store;
}

std::optional<fs::path> StoreSetup::moveStoreAside(const fs::path& url, const Logger& logger) {
    const std::string stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    fs::path aside = withSuffix(url, ".unreadable-" + stamp);
    for (int attempt = 2; isPresent(aside); ++attempt)
        aside = withSuffix(url, ".unreadable-" + stamp + "-" + std::to_string(attempt));
    if (!renameStoreFiles(url, aside, "aside", logger).storeFile)
        return std::nullopt;
    return aside;
}

std::string StoreSetup::keptAsideMessage(const fs::path& keptAside) {
    return "Vantrel couldn't open its data store and started with an empty one. The old store was kept as " +
           keptAside.string() + ".";
}

bool StoreSetup::putStoreBack(const fs::path& aside, const fs::path& url, const Logger& logger) {
    // The fresh store's files go first, so no companion of it pairs with the old store.
    for (const auto& suffix : suffixes()) {
        std::error_code error;
        fs::remove(withSuffix(url, suffix), error);
        if (error) {
            logger.error("Could not remove " + withSuffix(url, suffix).string() + ": " + error.message());
            return false;
        }
    }
    return renameStoreFiles(aside, url, "back", logger).all;
}

std::string StoreSetup::leftAloneMessage(const fs::path& url, const std::string& reason) {
    return "Vantrel couldn't open its data store at " + url.string() + " and left it as it is: " + reason;
}

StoreSetup::Result StoreSetup::makeCoreStore(const Opener& open) {
    const Logger logger = bootstrapLogger();
    fs::path url = resolveStoreURL(logger);
    try {
        return {open(url), std::nullopt};
    } catch (const StoreError& error) {
        // Busy, locked, unreadable, full or newer: another process or the disk is in the way, and the
        // files must stay where they are.
        if (!error.meansDamagedFile())
            throw StoreSetupError(leftAloneMessage(url, error.what()));
        logger.error("CoreStore init failed: " + std::string(error.what()) + " — attempting fresh store.");
    } catch (const std::exception& error) {
        throw StoreSetupError(leftAloneMessage(url, error.what()));
    }
    std::optional<fs::path> keptAside;
    if (url == legacyStoreURL())
        url = storeURL();  // the earlier release's files stay as they are
    else
        keptAside = moveStoreAside(url, logger);
    try {
        return {open(url), keptAside};
    } catch (const std::exception& error) {
        std::string message =
            "Failed to initialize CoreStore even after fresh store: " + std::string(error.what());
        // The old store goes back, so the next launch meets it again rather than an empty one.
        if (keptAside && !putStoreBack(*keptAside, url, logger))
            message += " The old store was kept as " + keptAside->string() + ".";
        throw StoreSetupError(message);
    }
}

}  // namespace vantrel::app
