// tests/Vantrel/Screens/ScreenshotsSeed.hpp
//
// The Screenshots tab's world for the screen runs: Quill Journal's version 2.1 made editable
// (PREPARE_FOR_SUBMISSION), its screenshot catalog as if pulled two hours ago (en-US and de-DE, each
// with an iPhone 6.7″ set of three and an iPad Pro 12.9″ set of two, every screenshot with its cached
// thumbnail) and two generated PNGs of the design "Calm Gradient" for the iPhone. The same screenshots
// as App Store Connect lists them go to the stand-in: one "serve" command line per listing on standard
// output. Images drawn here, so every card shows which screenshot it is.
//
// Ids: set "set-<locale>-iphone" / "set-<locale>-ipad", screenshot "shot-<locale>-iphone-<n>"
// (n from 1); the version localizations are "version-1-<locale>", as the run's world names them.
// The image host: GET <imageBase>/shots/<screenshot id>/<size>.png answers <imageFolder>/<id>.jpg.
//
// Errors: returns EXIT_FAILURE (said on standard error) before the apps are seeded or when a file
// cannot be written. Needs a QGuiApplication for the drawing.
#pragma once

#include <filesystem>
#include <string>

namespace vantrel::screens {

int seedScreenshots(const std::string& imageBase, const std::filesystem::path& imageFolder);

}  // namespace vantrel::screens
