/*
 * Decides through a lock file whether this process goes on as the one instance or hands over to
 * the one running. claim() comes first; only a process that got true has reason to call serve().
 */
#include "Vantrel/Shell/SingleInstance.hpp"

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Paths.hpp"

namespace vantrel::app {

namespace {

Logger logger() {
    return Logger(std::string(kLogSubsystem), "Bootstrap");
}

}  // namespace

std::filesystem::path SingleInstance::defaultLockFile() {
    return paths::appDataFolder() / "vantrel.lock";
}

SingleInstance::SingleInstance(std::filesystem::path lockFile, InstanceActivation& activation)
    : lockFile_(std::move(lockFile)), activation_(activation) {}

bool SingleInstance::claim() {
    try {
        files::createFolders(lockFile_.parent_path(), 0700);
        lock_ = files::FileLock::tryLock(lockFile_);
    } catch (const std::exception& error) {
        // True with no lock held: a failure here must not keep the program from starting.
        logger().error("Could not take the instance lock: " + std::string(error.what()));
        return true;
    }
    if (lock_)
        return true;
    // An unanswered request changes only the log, since the other process still holds the lock.
    if (!activation_.askRunningToShow())
        logger().notice("The running Vantrel did not answer the request to show its window.");
    return false;
}

void SingleInstance::serve(std::function<void()> showWindow) {
    if (!activation_.listen(std::move(showWindow)))
        logger().notice("Later launches cannot reach this Vantrel's window over the session bus.");
}

}  // namespace vantrel::app
