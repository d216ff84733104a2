// Core/Records/ScreenshotRecords.hpp
//
// Screenshot sets and screenshots as App Store Connect reports them, the upload instructions of a
// reservation, and the image asset of an uploaded screenshot with the rule that turns its address
// template into the address of an image of a chosen size. Decode-only.
//
// Required: a set's `screenshotDisplayType`, an upload operation's `method`, `url`, `length` and
// `offset`, a header's `name` and `value`; missing, null or mistyped, they fail the whole document.
// Everything else is optional (missing or null reads as absent). Equality is memberwise.
//
// Thread-safety: plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Core/Foundation/JSON.hpp"

namespace vantrel {

struct AppScreenshotSetAttributes {
    std::string screenshotDisplayType{};  // "APP_IPHONE_67" and the like, as received

    auto fields() const { return std::tie(screenshotDisplayType); }
    friend bool operator==(const AppScreenshotSetAttributes& a, const AppScreenshotSetAttributes& b);
};

struct ASCUploadHeader {
    std::string name{};
    std::string value{};

    auto fields() const { return std::tie(name, value); }
    friend bool operator==(const ASCUploadHeader& a, const ASCUploadHeader& b);
};

struct ASCUploadOperation {
    std::string method{};
    std::string url{};
    std::int64_t length = 0;
    std::int64_t offset = 0;
    std::optional<std::vector<ASCUploadHeader>> requestHeaders{};  // absent differs from []

    auto fields() const { return std::tie(method, url, length, offset, requestHeaders); }
    friend bool operator==(const ASCUploadOperation& a, const ASCUploadOperation& b);
};

struct ASCImageAsset {
    std::optional<std::string> templateUrl{};  // holds "{w}", "{h}", "{f}" and "{c}"
    std::optional<std::int64_t> width{};
    std::optional<std::int64_t> height{};

    // The template with {w} and {h} set to the given size, {f} to "png" and {c} to "bb", in that order;
    // absent without a template or when the result is not an absolute URL.
    std::optional<std::string> resolvedURL(std::int64_t width, std::int64_t height) const;
    // The same at the asset's aspect ratio: the height is targetWidth × height ÷ width rounded half
    // away from zero, at least 1. Absent without a template, width or height, with a width below 1,
    // or when the height would not fit a 64-bit integer.
    std::optional<std::string> resolvedURL(std::int64_t targetWidth) const;

    auto fields() const { return std::tie(templateUrl, width, height); }
    friend bool operator==(const ASCImageAsset& a, const ASCImageAsset& b);
};

// Other members of the delivery state (its errors and warnings) are ignored.
struct ASCAssetDeliveryState {
    std::optional<std::string> state{};

    auto fields() const { return std::tie(state); }
    friend bool operator==(const ASCAssetDeliveryState& a, const ASCAssetDeliveryState& b);
};

struct AppScreenshotAttributes {
    std::optional<std::int64_t> fileSize{};
    std::optional<std::string> fileName{};
    std::optional<std::string> sourceFileChecksum{};
    std::optional<ASCImageAsset> imageAsset{};
    std::optional<ASCAssetDeliveryState> assetDeliveryState{};
    std::optional<bool> uploaded{};
    std::optional<std::vector<ASCUploadOperation>> uploadOperations{};  // present on a fresh reservation

    auto fields() const {
        return std::tie(fileSize, fileName, sourceFileChecksum, imageAsset, assetDeliveryState, uploaded,
                        uploadOperations);
    }
    friend bool operator==(const AppScreenshotAttributes& a, const AppScreenshotAttributes& b);
};

void from_json(const JSONReader& reader, AppScreenshotSetAttributes& out);
void from_json(const JSONReader& reader, ASCUploadHeader& out);
void from_json(const JSONReader& reader, ASCUploadOperation& out);
void from_json(const JSONReader& reader, ASCImageAsset& out);
void from_json(const JSONReader& reader, ASCAssetDeliveryState& out);
void from_json(const JSONReader& reader, AppScreenshotAttributes& out);

}  // namespace vantrel
