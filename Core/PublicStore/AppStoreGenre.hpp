// Core/PublicStore/AppStoreGenre.hpp
//
// The App Store's genres under their numeric ids, with English display names, in table order. An id
// outside the table (6019 included) is no genre. Encoded in JSON as the integer id.
//
// Thread-safety: constant tables.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "Core/Foundation/JSON.hpp"

namespace vantrel {

enum class AppStoreGenre {
    all = 36,
    business = 6000,
    weather = 6001,
    utilities = 6002,
    travel = 6003,
    sports = 6004,
    socialNetworking = 6005,
    reference = 6006,
    productivity = 6007,
    photoVideo = 6008,
    news = 6009,
    navigation = 6010,
    music = 6011,
    lifestyle = 6012,
    healthFitness = 6013,
    games = 6014,
    finance = 6015,
    entertainment = 6016,
    education = 6017,
    books = 6018,
    medical = 6020,
    newsstand = 6021,
    catalogs = 6022,
    foodDrink = 6023,
    shopping = 6024,
    stickers = 6025,
    developerTools = 6026,
    graphicsDesign = 6027,
};

inline int rawValue(AppStoreGenre genre) {
    return static_cast<int>(genre);
}
std::optional<AppStoreGenre> appStoreGenreFromRawValue(long long id);
std::string_view displayName(AppStoreGenre genre);
const std::vector<AppStoreGenre>& allAppStoreGenres();

void from_json(const JSONReader& reader, AppStoreGenre& out);
JSON toJSON(AppStoreGenre genre);

}  // namespace vantrel
