// Vantrel/Shell/SingleInstance.hpp
//
// One Vantrel per user: the lock file "vantrel.lock" in the application's data folder, held for the
// life of the value. claim() takes it, or, when another running Vantrel holds it, asks that one to
// show its window; a lock left by a process that ended is free again and simply taken. Once claimed,
// serve() answers later launches' requests by showing the window.
//
// Errors: none thrown; a lock file that cannot be made is logged and the program runs on as the one
// instance (better two windows than none).
//
// Thread-safety: GUI thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "Core/Foundation/FileLock.hpp"
#include "Vantrel/Foundation/InstanceActivation.hpp"

namespace vantrel::app {

class SingleInstance {
public:
    static std::filesystem::path defaultLockFile();  // paths::appDataFolder()/"vantrel.lock"

    SingleInstance(std::filesystem::path lockFile, InstanceActivation& activation);

    // True when this process is the one instance; false when the running one was asked to show its
    // window (this process then ends).
    bool claim();
    void serve(std::function<void()> showWindow);

private:
    std::filesystem::path lockFile_;
    InstanceActivation& activation_;
    std::unique_ptr<files::FileLock> lock_;
};

}  // namespace vantrel::app
