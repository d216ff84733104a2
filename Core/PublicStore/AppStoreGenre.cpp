/*
 * Maps App Store genres to and from their numeric ids and to English names. One table backs the
 * lookups by id and name and the list of all genres, so a genre added to the enum must get a row
 * here too: without one it has no name, is missing from the list and fails to decode.
 */
#include "Core/PublicStore/AppStoreGenre.hpp"

#include <string>
#include <utility>

namespace vantrel {

namespace {

const std::vector<std::pair<AppStoreGenre, std::string_view>>& table() {
    using G = AppStoreGenre;
    static const std::vector<std::pair<AppStoreGenre, std::string_view>> rows{
        {G::all, "All"},
        {G::business, "Business"},
        {G::weather, "Weather"},
        {G::utilities, "Utilities"},
        {G::travel, "Travel"},
        {G::sports, "Sports"},
        {G::socialNetworking, "Social Networking"},
        {G::reference, "Reference"},
        {G::productivity, "Productivity"},
        {G::photoVideo, "Photo & Video"},
        {G::news, "News"},
        {G::navigation, "Navigation"},
        {G::music, "Music"},
        {G::lifestyle, "Lifestyle"},
        {G::healthFitness, "Health & Fitness"},
        {G::games, "Games"},
        {G::finance, "Finance"},
        {G::entertainment, "Entertainment"},
        {G::education, "Education"},
        {G::books, "Books"},
        {G::medical, "Medical"},
        {G::newsstand, "Magazines & Newspapers"},
        {G::catalogs, "Catalogs"},
        {G::foodDrink, "Food & Drink"},
        {G::shopping, "Shopping"},
        {G::stickers, "Stickers"},
        {G::developerTools, "Developer Tools"},
        {G::graphicsDesign, "Graphics & Design"},
    };
    return rows;
}

}  // namespace

std::optional<AppStoreGenre> appStoreGenreFromRawValue(long long id) {
    // The id is compared as long long, so a huge value from JSON matches nothing instead of being
    // cut down to a valid genre.
    for (const auto& [genre, name] : table())
        if (rawValue(genre) == id)
            return genre;
    return std::nullopt;
}

std::string_view displayName(AppStoreGenre genre) {
    for (const auto& [candidate, name] : table())
        if (candidate == genre)
            return name;
    return {};
}

const std::vector<AppStoreGenre>& allAppStoreGenres() {
    // Filled on the first call from the table, so both keep the same order.
    static const std::vector<AppStoreGenre> genres = [] {
        std::vector<AppStoreGenre> out;
        for (const auto& row : table())
            out.push_back(row.first);
        return out;
    }();
    return genres;
}

void from_json(const JSONReader& reader, AppStoreGenre& out) {
    const auto id = reader.integer();
    const auto genre = appStoreGenreFromRawValue(id);
    // An unknown id is an error, not a fallback to "all", and out is left as it was. fail must not
    // return, since the next line reads the genre.
    if (!genre)
        reader.fail("unknown genre id " + std::to_string(id));
    out = *genre;
}

JSON toJSON(AppStoreGenre genre) {
    return JSON(rawValue(genre));
}

}  // namespace vantrel
