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

std::set<std::filesystem::path> pictureFiles(const std::vector<CanvasState>& designs) {
    std::set<std::filesystem::path> files;
    const auto add = [&files](const std::optional<FileURL>& file) {
        if (file)
            files.insert(*file);
    };
    for (const auto& design : designs) {
        if (const auto* image = std::get_if<ImageBackground>(&design.background))
            add(image->url);
        for (const auto& layer : design.layers) {
            if (!layer.visible || layer.opacity <= 0)
                continue;
            if (const auto* image = std::get_if<ImageSpec>(&layer.kind))
                add(image->url);
            else if (const auto* phone = std::get_if<PhoneFrameSpec>(&layer.kind))
                add(phone->screenshotURL);
            else if (const auto* iPad = std::get_if<IPadFrameSpec>(&layer.kind))
                add(iPad->screenshotURL);
        }
    }
    return files;
}

int drawingsAtOnce(CanvasKind kind, int threads, std::optional<std::uint64_t> availableBytes,
                   std::uint64_t pictureBytes) {
    const int wanted = std::max(threads, 1);
    if (!availableBytes)
        return wanted;
    const std::uint64_t budget = *availableBytes / 2;
    const std::uint64_t fitting = budget > pictureBytes ? (budget - pictureBytes) / bytesPerDrawing(kind) : 0;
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
