// Vantrel/Foundation/ProgramResources.hpp
//
// The folder of the resources the build lays beside the program: <program folder>/"resources", with
// its "Fonts" and "Illustrations". Empty while no application object exists.
//
// Thread-safety: any thread once the application object exists.
#pragma once

#include <filesystem>

namespace vantrel::app {

std::filesystem::path programResourcesFolder(const std::filesystem::path& programFolder);
std::filesystem::path programResourcesFolder();

}  // namespace vantrel::app
