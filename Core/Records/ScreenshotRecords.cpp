/*
 * Decodes screenshot sets, screenshots and upload operations, compares them, and turns an image's
 * address template into a concrete address. The resolvedURL overload that takes only a width works
 * out the height and passes both to the other overload, which fills the placeholders with
 * replaceAll and lets isValidURL judge the result through libcurl.
 */
#include "Core/Records/ScreenshotRecords.hpp"

#include <cmath>
#include <memory>

#include "Core/Foundation/CurlLibrary.hpp"
#include "Core/Records/RecordSupport.hpp"

namespace vantrel {

using records::sameFields;

namespace {

// The search resumes after the inserted text, so a replacement is not scanned again. With
// "{w}x{w}" and "100", the first match at 0 moves the position to 3 and the second is found at 4,
// giving "100x100". The placeholder must not be empty, as an empty one matches everywhere and the
// loop would not end.
void replaceAll(std::string& text, std::string_view placeholder, std::string_view replacement) {
    std::size_t position = 0;
    while ((position = text.find(placeholder, position)) != std::string::npos) {
        text.replace(position, placeholder.size(), replacement);
        position += replacement.size();
    }
}

// An absolute URL with a scheme and a host, without spaces or control characters.
bool isValidURL(const std::string& text) {
    const auto& curl = CurlLibrary::get();
    // The handle is released with libcurl's own cleanup function on every return path.
    std::unique_ptr<CURLU, decltype(curl.url_cleanup)> url(curl.url(), curl.url_cleanup);
    // libcurl gives no handle when memory runs out; the address then counts as not valid.
    if (!url)
        return false;
    // The flag accepts schemes that libcurl cannot transfer itself. No default scheme is
    // requested, so a text without one is refused.
    return curl.url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
}

}  // namespace

std::optional<std::string> ASCImageAsset::resolvedURL(std::int64_t targetWidth,
                                                      std::int64_t targetHeight) const {
    if (!templateUrl)
        return std::nullopt;
    // Works on a copy, so the template can be resolved again for another size.
    std::string text = *templateUrl;
    replaceAll(text, "{w}", std::to_string(targetWidth));
    replaceAll(text, "{h}", std::to_string(targetHeight));
    replaceAll(text, "{f}", "png");
    replaceAll(text, "{c}", "bb");
    if (!isValidURL(text))
        return std::nullopt;
    return text;
}

std::optional<std::string> ASCImageAsset::resolvedURL(std::int64_t targetWidth) const {
    // A width below 1 is refused before the division, which rules out dividing by zero and a
    // negative ratio from the width.
    if (!templateUrl || !width || !height || *width < 1)
        return std::nullopt;
    // The product is formed in floating point, where it cannot wrap as a 64-bit integer product
    // could. A 1290 by 2796 asset at width 300 gives 838800 / 1290, about 650.23, and so a height
    // of 650.
    const double exact =
        static_cast<double>(targetWidth) * static_cast<double>(*height) / static_cast<double>(*width);
    const double rounded = std::round(exact);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(rounded) || rounded >= 9223372036854775808.0 || rounded < -9223372036854775808.0) {
        return std::nullopt;
    }
    // The cast is defined only because the range was tested first. A 2000 by 1 asset at width 300
    // gives 0.15, which rounds to 0 and is raised to 1.
    const auto targetHeight = std::max<std::int64_t>(static_cast<std::int64_t>(rounded), 1);
    return resolvedURL(targetWidth, targetHeight);
}

bool operator==(const AppScreenshotSetAttributes& a, const AppScreenshotSetAttributes& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const ASCUploadHeader& a, const ASCUploadHeader& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const ASCUploadOperation& a, const ASCUploadOperation& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const ASCImageAsset& a, const ASCImageAsset& b) {
    return sameFields(a.fields(), b.fields());
}
bool operator==(const ASCAssetDeliveryState& a, const ASCAssetDeliveryState& b) {
    return sameFields(a.fields(), b.fields());
}
// The nested asset, delivery state and upload operations reach their own operator== through
// sameValue, so text compares by canonical equivalence at those depths too. The same operations in
// another order make two records unequal.
bool operator==(const AppScreenshotAttributes& a, const AppScreenshotAttributes& b) {
    return sameFields(a.fields(), b.fields());
}

void from_json(const JSONReader& reader, AppScreenshotSetAttributes& out) {
    out.screenshotDisplayType = reader.get<std::string>("screenshotDisplayType");
}

void from_json(const JSONReader& reader, ASCUploadHeader& out) {
    out.name = reader.get<std::string>("name");
    out.value = reader.get<std::string>("value");
}

void from_json(const JSONReader& reader, ASCUploadOperation& out) {
    out.method = reader.get<std::string>("method");
    out.url = reader.get<std::string>("url");
    out.length = reader.get<std::int64_t>("length");
    out.offset = reader.get<std::int64_t>("offset");
    out.requestHeaders = reader.getOptional<std::vector<ASCUploadHeader>>("requestHeaders");
}

void from_json(const JSONReader& reader, ASCImageAsset& out) {
    out.templateUrl = reader.getOptional<std::string>("templateUrl");
    out.width = reader.getOptional<std::int64_t>("width");
    out.height = reader.getOptional<std::int64_t>("height");
}

void from_json(const JSONReader& reader, ASCAssetDeliveryState& out) {
    out.state = reader.getOptional<std::string>("state");
}

// An optional list does not relax its elements: without uploadOperations the record decodes, but
// one listed operation lacking its url fails the document.
void from_json(const JSONReader& reader, AppScreenshotAttributes& out) {
    out.fileSize = reader.getOptional<std::int64_t>("fileSize");
    out.fileName = reader.getOptional<std::string>("fileName");
    out.sourceFileChecksum = reader.getOptional<std::string>("sourceFileChecksum");
    out.imageAsset = reader.getOptional<ASCImageAsset>("imageAsset");
    out.assetDeliveryState = reader.getOptional<ASCAssetDeliveryState>("assetDeliveryState");
    out.uploaded = reader.getOptional<bool>("uploaded");
    out.uploadOperations = reader.getOptional<std::vector<ASCUploadOperation>>("uploadOperations");
}

}  // namespace vantrel
