/*
 * Runs the push scanner over both screenshot folders and pools what it finds, then keeps one file
 * per display type for the wanted locale and sorts those files for display. Placing a file by its
 * path is left wholly to the push scanner; this code only picks among the placed items by time and
 * path. The scanner's warnings are dropped here, so an image it cannot place is simply absent from
 * the result.
 */
#include "Core/Screenshots/LocalScreenshotScanner.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <system_error>

#include "Core/Metadata/AppleLocales.hpp"
#include "Core/Screenshots/ScreenshotDisplayType.hpp"
#include "Core/Screenshots/ScreenshotPushScanner.hpp"

namespace vantrel::LocalScreenshotScanner {

namespace fs = std::filesystem;

std::vector<fs::path> scan(const fs::path& metadataRoot, std::string_view sourceLocale) {
    // The scanner answers with the spelling held in this set, which is why the exact locale
    // comparison below works for a folder written in another letter case.
    const std::set<std::string, std::less<>> known(AppleLocales::all.begin(), AppleLocales::all.end());
    std::vector<ScreenshotPushItem> items;
    for (const char* name : {"generated", "manual"}) {
        const auto folder = metadataRoot / "screenshots" / name;
        std::error_code error;
        if (!fs::exists(folder, error))
            continue;
        auto found = ScreenshotPushScanner::scan(folder, ScreenshotDisplayType::iphone67, known);
        items.insert(items.end(), found.items.begin(), found.items.end());
    }

    struct Kept {
        std::string displayType;
        fs::path file;
        fs::file_time_type modified;
    };
    std::vector<Kept> kept;  // first-seen order of display types
    for (const auto& item : items) {
        if (item.locale != sourceLocale)
            continue;
        std::error_code error;
        auto modified = fs::last_write_time(item.fileURL, error);
        // The file still takes a slot when it is the only one of its type, but loses to one with a
        // later time.
        if (error)
            modified = fs::file_time_type::min();
        auto slot = std::find_if(kept.begin(), kept.end(),
                                 [&](const Kept& k) { return k.displayType == item.displayType; });
        if (slot == kept.end()) {
            kept.push_back({item.displayType, item.fileURL, modified});
        } else if (modified > slot->modified ||
                   (modified == slot->modified && item.fileURL.string() < slot->file.string())) {
            slot->file = item.fileURL;
            slot->modified = modified;
        }
    }
    // Unlisted types all share the largest position, so only a stable sort keeps them in
    // first-seen order.
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
        return ScreenshotDisplayType::position(a.displayType) <
               ScreenshotDisplayType::position(b.displayType);
    });
    std::vector<fs::path> result;
    for (const auto& k : kept)
        result.push_back(k.file);
    return result;
}

}  // namespace vantrel::LocalScreenshotScanner
