// Vantrel/Shell/BundledFonts.hpp
//
// Registers the fonts shipped beside the program, for this process only: the ".ttf" and ".otf" files
// (extension in any case) of <resources>/"Fonts", then of <resources> itself, each file name once (the
// first folder wins, and a name that failed is not tried again). A folder that cannot be listed is
// skipped silently. A failed registration is logged under "Fonts" as "Failed to register <name>:
// <description>", unless the description says the font is "already" registered; the other fonts are
// still registered.
//
// Thread-safety: run on a worker; the registrar must be safe there (QFontDatabase's is).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vantrel::app {

class FontRegistrar {
public:
    virtual ~FontRegistrar() = default;
    // None on success; the failure's description otherwise ("unknown" when there is none).
    virtual std::optional<std::string> registerFont(const std::filesystem::path& file) = 0;
};

void registerBundledFonts(const std::filesystem::path& resourcesFolder, FontRegistrar& registrar);

}  // namespace vantrel::app
