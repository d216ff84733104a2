/*
 * Walks the two font folders in order and hands suitable files to the registrar, while one set of
 * file names, shared by both folders, decides which copy of a font counts. Problems with a folder
 * or a font end only that step, so the loop goes on to the next.
 */
#include "Vantrel/Shell/BundledFonts.hpp"

#include <algorithm>
#include <set>
#include <system_error>
#include <vector>

#include "Core/Foundation/Log.hpp"

namespace vantrel::app {

namespace fs = std::filesystem;

namespace {

std::string lowerASCII(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

void registerBundledFonts(const fs::path& resourcesFolder, FontRegistrar& registrar) {
    if (resourcesFolder.empty())
        return;
    const Logger logger(std::string(kLogSubsystem), "Fonts");
    std::set<std::string> registered;
    for (const fs::path& folder : {resourcesFolder / "Fonts", resourcesFolder}) {
        std::error_code error;
        fs::directory_iterator entries(folder, error);
        if (error)
            continue;
        std::vector<fs::path> files;
        for (const auto& entry : entries)
            files.push_back(entry.path());
        // Directory iteration has no specified order; sorting makes registration and log order
        // repeatable.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            const std::string extension = lowerASCII(file.extension().string());
            if (extension != ".ttf" && extension != ".otf")
                continue;
            const std::string name = file.filename().string();
            // The name is recorded before the attempt, so a failed "Fonts"/A.ttf also blocks A.ttf
            // in the resources folder.
            if (!registered.insert(name).second)
                continue;
            const auto failure = registrar.registerFont(file);
            if (!failure)
                continue;
            const std::string description = failure->empty() ? "unknown" : *failure;
            if (lowerASCII(description).find("already") != std::string::npos)
                continue;
            logger.error("Failed to register " + name + ": " + description);
        }
    }
}

}  // namespace vantrel::app
