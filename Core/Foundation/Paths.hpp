// Core/Foundation/Paths.hpp
//
// The per-user folders every component uses. Read from the environment on each call, so tests can
// point HOME, XDG_DATA_HOME and XDG_CACHE_HOME at a temporary folder.
#pragma once

#include <filesystem>
#include <string>

namespace vantrel::paths {

// $HOME, else the password database's home of the current user.
std::filesystem::path homeFolder();
// $XDG_DATA_HOME when set and absolute, else ~/.local/share.
std::filesystem::path applicationSupportFolder();
// applicationSupportFolder()/"Pondrel": the application's own data (its data store).
std::filesystem::path appDataFolder();
// applicationSupportFolder()/"Pondrel"/"com.quenlow.pondrel": the files both programs share
// (credentials, hand-off, usage ledger, build configurations, jobs, snapshots).
std::filesystem::path sharedSupportFolder();
// $XDG_CACHE_HOME when set and absolute, else ~/.cache.
std::filesystem::path cacheFolder();

// The path for people: "~" in place of the home folder when the path lies in it (whole components
// only: "/home/ann2" is not in "/home/ann"), else the path unchanged.
std::string abbreviatingHome(const std::filesystem::path& path);

}  // namespace vantrel::paths
