// Vantrel/Shell/Views/QtFontRegistrar.hpp
//
// Registers font files with QFontDatabase for this process. Qt gives no reason for a failure, so its
// description is "unknown".
//
// Thread-safety: any thread (QFontDatabase::addApplicationFont is thread-safe).
#pragma once

#include "Vantrel/Shell/BundledFonts.hpp"

namespace vantrel::app {

class QtFontRegistrar final : public FontRegistrar {
public:
    std::optional<std::string> registerFont(const std::filesystem::path& file) override;
};

}  // namespace vantrel::app
