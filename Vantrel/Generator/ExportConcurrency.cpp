#include "Vantrel/Generator/ExportConcurrency.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace vantrel::app::ExportConcurrency {

namespace {

constexpr std::uint64_t kImagesPerDrawing = 4;
constexpr std::uint64_t kBytesPerPixel = 4;

}  // namespace

std::uint64_t bytesPerDrawing(CanvasKind kind) {
    const QSize size = pixelSize(kind);
    return kImagesPerDrawing * kBytesPerPixel * static_cast<std::uint64_t>(size.width()) *
           static_cast<std::uint64_t>(size.height());
}

int drawingsAtOnce(CanvasKind kind, int threads, std::optional<std::uint64_t> availableBytes) {
    const int wanted = std::max(threads, 1);
    if (!availableBytes)
        return wanted;
    const std::uint64_t fitting = *availableBytes / 2 / bytesPerDrawing(kind);
    return static_cast<int>(std::clamp<std::uint64_t>(fitting, 1, static_cast<std::uint64_t>(wanted)));
}

std::optional<std::uint64_t> availableMemory() {
    std::ifstream info("/proc/meminfo");
    std::string line;
    while (std::getline(info, line)) {
        // "MemAvailable:   16333692 kB"
        std::istringstream fields(line);
        std::string key;
        std::uint64_t kibibytes = 0;
        if (fields >> key >> kibibytes && key == "MemAvailable:")
            return kibibytes * 1024;
    }
    return std::nullopt;
}

}  // namespace vantrel::app::ExportConcurrency
