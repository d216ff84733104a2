/*
 * Reads each app's id and rating out of a search reply as a stream of JSON events, without
 * building a document. The reader is a state machine: place_ says where in the reply the next
 * event falls, key() stores the member's name, and the value event that follows checks the type,
 * keeps or drops the value and moves place_ back to the enclosing object. Unknown members are
 * passed over whole, nested ones by counting open containers until they close. An event that
 * returns false ends the read, and the caller then gets nothing rather than a partial list.
 */
#include "Core/PublicStore/ITunesRankedResults.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "Core/Foundation/JSONSkimmer.hpp"

namespace vantrel {

namespace {

// What the strict decoding of a result accepts for each member it knows.
enum class Kind { skipped, integer, number, text, texts };

// Names must match exactly, case included; one outside the table is skipped, so a value of another
// type does no harm there. Members whose values are dropped later are listed too, because a wrong
// type in them would still fail the strict decoding: fileSizeBytes is text, so a bare number in it
// is refused. A member newly checked by that decoding needs a row here, or this pass would accept
// replies the full one rejects.
Kind resultMemberKind(const std::string& key) {
    static const std::pair<const char*, Kind> table[] = {{"trackId", Kind::integer},
                                                         {"trackName", Kind::text},
                                                         {"bundleId", Kind::text},
                                                         {"sellerName", Kind::text},
                                                         {"artistName", Kind::text},
                                                         {"primaryGenreName", Kind::text},
                                                         {"genres", Kind::texts},
                                                         {"averageUserRating", Kind::number},
                                                         {"userRatingCount", Kind::integer},
                                                         {"formattedPrice", Kind::text},
                                                         {"price", Kind::number},
                                                         {"currency", Kind::text},
                                                         {"description", Kind::text},
                                                         {"releaseNotes", Kind::text},
                                                         {"releaseDate", Kind::text},
                                                         {"currentVersionReleaseDate", Kind::text},
                                                         {"version", Kind::text},
                                                         {"artworkUrl60", Kind::text},
                                                         {"artworkUrl100", Kind::text},
                                                         {"artworkUrl512", Kind::text},
                                                         {"screenshotUrls", Kind::texts},
                                                         {"ipadScreenshotUrls", Kind::texts},
                                                         {"trackViewUrl", Kind::text},
                                                         {"languageCodesISO2A", Kind::texts},
                                                         {"minimumOsVersion", Kind::text},
                                                         {"fileSizeBytes", Kind::text},
                                                         {"advisories", Kind::texts}};
    for (const auto& [name, kind] : table)
        if (key == name)
            return kind;
    return Kind::skipped;
}

// Far below the full reader's limit; a reply nested deeper goes to it.
constexpr std::size_t kMaxDepth = 64;

// Every event returns false, ending the read, at the first thing the strict decoding might not take
// the same way.
class RankedReader final : public nlohmann::json_sax<JSON> {
public:
    std::vector<ITunesRankedApp> results;

    // True only once the outer object has closed and both top members were seen with the right
    // type. A reply with resultCount 0 and an empty results list is complete, and gives an empty
    // list rather than an absent one.
    bool complete() const { return place_ == Place::done && sawCount_ && sawResults_; }

    bool null() override {
        if (skipping())
            return true;
        // Clearing what an earlier duplicate set makes the last value count: trackId 5 followed by
        // trackId null leaves sawId_ false, and end_object then refuses the result.
        if (place_ == Place::resultMember) {
            // An optional member that is null is absent; a required one fails.
            if (member_ == "trackId")
                sawId_ = false;
            else if (member_ == "trackName")
                sawName_ = false;
            else if (member_ == "averageUserRating")
                current_.averageUserRating.reset();
            else if (member_ == "userRatingCount")
                current_.userRatingCount.reset();
            place_ = Place::result;
            return true;
        }
        if (place_ == Place::topMember) {
            // Neither of these two is optional, so a null in them ends the read.
            if (member_ == "resultCount" || member_ == "results")
                return false;
            place_ = Place::top;
            return true;
        }
        return false;
    }
    bool boolean(bool) override { return scalar(Kind::skipped); }
    bool number_integer(number_integer_t value) override { return integer(value); }
    bool number_unsigned(number_unsigned_t value) override {
        // Values up to 9223372036854775807 fit the signed type and go on as integers. One more
        // than that is taken as a double for averageUserRating, but ends the read for trackId.
        if (value <= static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return integer(static_cast<std::int64_t>(value));
        return fraction(static_cast<double>(value));  // no integer member takes it
    }
    bool number_float(number_float_t value, const string_t&) override { return fraction(value); }
    bool fraction(double value) {
        if (const auto decided = outsideResult())
            return *decided;
        const Kind kind = memberKind();
        if (kind == Kind::skipped)
            return (place_ = Place::result, true);
        if (kind != Kind::number || !std::isfinite(value))
            return false;  // whole floats as integers are the full reader's to judge
        setNumber(value);
        return true;
    }
    bool string(string_t&) override {
        // Entries of a string list are checked for type only; place_ stays at texts until
        // end_array closes the list.
        if (place_ == Place::texts && !skipping())
            return true;
        if (const auto decided = outsideResult())
            return *decided;
        const Kind kind = memberKind();
        if (kind != Kind::text && kind != Kind::skipped)
            return false;
        if (member_ == "trackName")
            sawName_ = true;
        place_ = Place::result;
        return true;
    }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override {
        // Skipped containers count too, so the limit also holds inside unknown members: the 64th
        // open level passes, the 65th ends the read.
        if (++depth_ > kMaxDepth)
            return false;
        if (skipping())
            return ++skipDepth_, true;
        switch (place_) {
            case Place::start:
                place_ = Place::top;
                return true;
            case Place::results:
                // Cleared for each result, so that an id or rating from the previous one cannot
                // stand in for a member this one lacks.
                current_ = {};
                sawId_ = sawName_ = false;
                place_ = Place::result;
                return true;
            case Place::topMember:
                // resultCount and results must not be objects. An unknown member is skipped whole,
                // after which reading resumes in the outer object.
                return !isTopMember() && startSkipping(Place::top);
            case Place::resultMember:
                return memberKind() == Kind::skipped && startSkipping(Place::result);
            default:
                return false;
        }
    }
    bool key(string_t& name) override {
        if (skipping())
            return true;
        if (place_ == Place::top) {
            member_ = name;
            place_ = Place::topMember;
            return true;
        }
        if (place_ == Place::result) {
            member_ = name;
            place_ = Place::resultMember;
            return true;
        }
        return false;
    }
    bool end_object() override {
        --depth_;
        if (skipping())
            return endSkipped();
        if (place_ == Place::result) {
            // A result lacking one of the required members ends the whole read. Leaving just that
            // result out would move every later app up one rank.
            if (!sawId_ || !sawName_)
                return false;
            results.push_back(current_);
            place_ = Place::results;
            return true;
        }
        if (place_ == Place::top) {
            place_ = Place::done;
            return true;
        }
        return false;
    }
    bool start_array(std::size_t) override {
        if (++depth_ > kMaxDepth)
            return false;
        if (skipping())
            return ++skipDepth_, true;
        if (place_ == Place::topMember) {
            if (member_ == "results") {
                results.clear();  // of two, the last one counts
                sawResults_ = true;
                place_ = Place::results;
                return true;
            }
            // A list is no valid resultCount; under an unknown name it is skipped.
            return member_ != "resultCount" && startSkipping(Place::top);
        }
        if (place_ == Place::resultMember) {
            const Kind kind = memberKind();
            if (kind == Kind::texts)
                return (place_ = Place::texts, true);
            return kind == Kind::skipped && startSkipping(Place::result);
        }
        return false;
    }
    bool end_array() override {
        --depth_;
        if (skipping())
            return endSkipped();
        if (place_ == Place::texts || place_ == Place::results) {
            place_ = place_ == Place::texts ? Place::result : Place::top;
            return true;
        }
        return false;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    // For {"resultCount":1,"results":[{"trackId":5,"trackName":"A"}]} the places run start, top,
    // topMember, top, topMember, results, result, then resultMember and result for each of the two
    // members, then results, top and done.
    enum class Place { start, top, topMember, results, result, resultMember, texts, done };

    bool skipping() const { return skipDepth_ > 0; }
    bool isTopMember() const { return member_ == "resultCount" || member_ == "results"; }
    Kind memberKind() const { return resultMemberKind(member_); }

    // Called on the event that opens the unread value, so the count begins at 1. For [[1],2] it
    // runs 1, 2, 1, 0, and the last close sets place_ to the place given here.
    bool startSkipping(Place after) {
        skipDepth_ = 1;
        afterSkip_ = after;
        return true;
    }
    bool endSkipped() {
        if (--skipDepth_ == 0)
            place_ = afterSkip_;
        return true;
    }
    // A scalar's fate unless it is a result's member: taken when skipped or the value of an unread
    // top member, refused where the reply holds no scalars.
    std::optional<bool> outsideResult() {
        if (skipping())
            return true;
        if (place_ == Place::topMember) {
            // Fractions, texts and booleans arrive here, and none of them is valid for either
            // known member. An integer resultCount is handled by integer() instead.
            if (isTopMember())
                return false;
            place_ = Place::top;
            return true;
        }
        // Refuses a bare value as the whole reply or as an entry of the results list.
        if (place_ != Place::resultMember)
            return false;
        return std::nullopt;
    }
    bool scalar(Kind kind) {
        if (const auto decided = outsideResult())
            return *decided;
        if (memberKind() != kind)
            return false;
        place_ = Place::result;
        return true;
    }
    // Makes its own checks instead of calling outsideResult, which would refuse resultCount.
    bool integer(std::int64_t value) {
        if (skipping())
            return true;
        if (place_ == Place::topMember) {
            if (member_ == "results")
                return false;
            // Only the presence of an integer count is recorded; its value is not compared with
            // the number of results read.
            sawCount_ = sawCount_ || member_ == "resultCount";
            place_ = Place::top;
            return true;
        }
        if (place_ != Place::resultMember)
            return false;
        const Kind kind = memberKind();
        // A whole rating may be written without a fraction: 4 arrives here and is stored as 4.0.
        if (kind == Kind::number) {
            setNumber(static_cast<double>(value));
            return true;
        }
        if (kind == Kind::skipped)
            return (place_ = Place::result, true);
        if (kind != Kind::integer)
            return false;
        if (member_ == "trackId") {
            current_.trackId = value;
            sawId_ = true;
        } else if (member_ == "userRatingCount") {
            current_.userRatingCount = value;
        }
        place_ = Place::result;
        return true;
    }
    void setNumber(double value) {
        // price is a number as well; it has passed the type check by now and is dropped.
        if (member_ == "averageUserRating")
            current_.averageUserRating = value;
        place_ = Place::result;
    }

    Place place_ = Place::start;
    Place afterSkip_ = Place::start;
    // Open objects and arrays, skipped ones included.
    std::size_t depth_ = 0;
    // Open containers within the value being skipped, itself included. While this is above zero,
    // events leave place_ alone until the last close.
    std::size_t skipDepth_ = 0;
    std::string member_;
    // The result being read; it enters the list only when its object closes with both required
    // members seen.
    ITunesRankedApp current_;
    bool sawId_ = false;
    bool sawName_ = false;
    // These two flags cover the whole reply and are not reset, unlike sawId_ and sawName_, which
    // start afresh with each result.
    bool sawCount_ = false;
    bool sawResults_ = false;
};

}  // namespace

std::optional<std::vector<ITunesRankedApp>> readRankedResults(std::string_view body) {
    auto reader = readJSONEvents<RankedReader>(body);
    // Well-formed text is not enough: {} reaches done with neither top member seen, and must go to
    // the full decoding.
    if (!reader || !reader->complete())
        return std::nullopt;
    return std::move(reader->results);
}

}  // namespace vantrel
