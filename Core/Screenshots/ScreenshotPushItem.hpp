// Core/Screenshots/ScreenshotPushItem.hpp
//
// One local image to upload, tied to a locale and a display type. `progressId` lets a caller
// recognise the item; the upload does not read it. The display type goes to App Store Connect as is.
//
// Thread-safety: a plain value.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vantrel {

struct ScreenshotPushItem {
    std::string locale;
    std::string displayType;
    std::filesystem::path fileURL;
    std::string progressId;

    ScreenshotPushItem() = default;
    // progressId defaults to the path of fileURL.
    ScreenshotPushItem(std::string locale, std::string displayType, std::filesystem::path fileURL,
                       std::optional<std::string> progressId = std::nullopt)
        : locale(std::move(locale)),
          displayType(std::move(displayType)),
          fileURL(std::move(fileURL)),
          progressId(progressId ? std::move(*progressId) : this->fileURL.string()) {}

    friend bool operator==(const ScreenshotPushItem&, const ScreenshotPushItem&) = default;
};

}  // namespace vantrel
