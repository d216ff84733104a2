/*
 * Works out how many drawings fit in memory at the same time. availableMemory() gathers the
 * system's and the process's figures and memoryLeft() combines them; drawingsAtOnce() sets such a
 * figure against the cost of one drawing and of the shared pictures, whose paths pictureFiles()
 * collects. An unknown figure travels as none and not as 0, since 0 would mean no memory and cut
 * the result to one drawing.
 */
#include "Vantrel/Generator/ExportConcurrency.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/resource.h>

namespace vantrel::app::ExportConcurrency {

namespace {

constexpr std::uint64_t kImagesPerDrawing = 4;
constexpr std::uint64_t kBytesPerPixel = 4;

}  // namespace

std::uint64_t bytesPerDrawing(CanvasKind kind) {
    const QSize size = pixelSize(kind);
    // The factors are 64-bit, so the product does not overflow an int. A kind of 1290 × 2796
    // pixels costs 16 × 3,606,840 = 57,709,440 bytes.
    return kImagesPerDrawing * kBytesPerPixel * static_cast<std::uint64_t>(size.width()) *
           static_cast<std::uint64_t>(size.height());
}

std::set<std::filesystem::path> pictureFiles(const std::vector<CanvasState>& designs) {
    std::set<std::filesystem::path> files;
    // Skips an absent file, and the set drops repeats, so a picture used by several designs is
    // listed once.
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
    // At least 1 even for a zero or negative thread count, which also keeps the bounds of the
    // clamp below in order.
    const int wanted = std::max(threads, 1);
    if (!availableBytes)
        return wanted;
    const std::uint64_t budget = *availableBytes / 2;
    // Compared before subtracting because the unsigned difference would wrap. With 2,000,000,000
    // bytes available, 400,000,000 of pictures and 57,709,440 per drawing, 600,000,000 are left
    // and 10 drawings fit: 16 threads are cut to 10, 8 stay 8.
    const std::uint64_t fitting = budget > pictureBytes ? (budget - pictureBytes) / bytesPerDrawing(kind) : 0;
    // Clamped while still 64-bit, so a huge count cannot overflow the int.
    return static_cast<int>(std::clamp<std::uint64_t>(fitting, 1, static_cast<std::uint64_t>(wanted)));
}

namespace {

// A "<key>   16333692 kB" line of a /proc file, in bytes.
std::optional<std::uint64_t> procBytes(const char* file, const std::string& wanted) {
    std::ifstream info(file);
    std::string line;
    while (std::getline(info, line)) {
        std::istringstream fields(line);
        std::string key;
        std::uint64_t kibibytes = 0;
        // The key is compared with its colon, as in "VmSize:". Lines whose second field is not a
        // number fail the extraction and are passed over; a file that cannot be opened yields no
        // lines and so none.
        if (fields >> key >> kibibytes && key == wanted)
            return kibibytes * 1024;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> addressSpaceLimit() {
    rlimit limit{};
    // No limit and a failed query both give none, which memoryLeft() treats as unlimited.
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace

std::optional<std::uint64_t> memoryLeft(std::optional<std::uint64_t> systemAvailable,
                                        std::optional<std::uint64_t> addressSpaceLimit,
                                        std::uint64_t addressSpaceUsed) {
    if (!addressSpaceLimit)
        return systemAvailable;
    // Usage at or above the limit leaves 0; a plain subtraction would wrap to a huge number.
    const std::uint64_t leftByLimit =
        *addressSpaceLimit > addressSpaceUsed ? *addressSpaceLimit - addressSpaceUsed : 0;
    return systemAvailable ? std::min(*systemAvailable, leftByLimit) : leftByLimit;
}

std::optional<std::uint64_t> availableMemory() {
    const auto limit = addressSpaceLimit();
    // The process's size matters only against a limit, so it is read only when there is one. If it
    // cannot be read it counts as 0 and the whole limit is taken as free.
    const auto used = limit ? procBytes("/proc/self/status", "VmSize:") : std::nullopt;
    return memoryLeft(procBytes("/proc/meminfo", "MemAvailable:"), limit, used.value_or(0));
}

}  // namespace vantrel::app::ExportConcurrency
