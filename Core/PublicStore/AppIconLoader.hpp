// Core/PublicStore/AppIconLoader.hpp
//
// Finds the address of an app's icon in the public App Store lookup service, asking one storefront
// country after another until one knows the app. Downloads no image, stores nothing. The service's
// base address is a setting: "https://itunes.apple.com", or VANTREL_ITUNES_BASE_URL when set.
//
// Errors: a transport failure (ASCError from the HTTP seam) or an answer that does not decode
// (ASCError decodingFailed) in one country is remembered; when no country gives an icon, the last
// such error is thrown, else the result is absent. A non-2xx answer is "not known here".
//
// Thread-safety: no state of its own; the HTTP client is shared and thread-safe.
#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Core/Client/HTTPClient.hpp"

namespace vantrel {

class AppIconLoader {
public:
    struct Result {
        std::string artworkURL;
        std::string country;
        friend bool operator==(const Result&, const Result&) = default;
    };

    static const std::vector<std::string>& defaultCountries();  // us, gb, de, fr, jp, br, in
    // VANTREL_ITUNES_BASE_URL when set and not empty, else "https://itunes.apple.com".
    static std::string defaultBaseURL();

    explicit AppIconLoader(std::shared_ptr<const HTTPClient> http, std::string baseURL = defaultBaseURL());

    std::optional<Result> fetchIcon(const std::string& appStoreId, const std::vector<std::string>& countries,
                                    std::stop_token stop = {}) const;

private:
    std::optional<Result> fetchOnce(const std::string& appStoreId, const std::string& country,
                                    std::stop_token stop) const;

    std::shared_ptr<const HTTPClient> http_;
    std::string baseURL_;
};

}  // namespace vantrel
