/*
 * Answers App Store Connect requests about customer reviews and the responses to them from two
 * flat lists in a shared JSON document. answer() takes the request first: GETs go to read(), a
 * POST of a response to respond(), and a DELETE is carried out on the spot. An absent answer means
 * that the path belongs to another family. The helpers find entries in the lists and reshape them
 * into resources with type, id and attributes. Writes change the same document that reads use, so
 * a later GET shows them.
 */
#include "tests/support/StandInCustomerReviews.hpp"

#include <algorithm>
#include <chrono>
#include <vector>

#include "Core/Client/HTTPClient.hpp"
#include "Core/Foundation/Time.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/StandInPaging.hpp"
#include "tests/support/StandInRequestParts.hpp"

namespace vantrel::testing {

namespace {

// Both words serve as the list's key in the world, the resource type in answers and the path
// segment in requests.
constexpr const char* kReviews = "customerReviews";
constexpr const char* kResponses = "customerReviewResponses";

// Adds a missing list as an empty array, so a world without reviews or responses can be searched
// and appended to; even a read may add the key.
JSON& listOf(JSON& world, const char* name) {
    if (!world.contains(name))
        world[name] = JSON::array();
    return world[name];
}

// The pointer leads into the list itself and lasts until the list grows or shrinks. With a
// repeated id the first entry wins.
JSON* withId(JSON& list, const std::string& id) {
    for (auto& item : list) {
        if (item.value("id", "") == id)
            return &item;
    }
    return nullptr;
}

JSON* responseOf(JSON& world, const std::string& reviewId) {
    for (auto& response : listOf(world, kResponses)) {
        if (response.value("review", "") == reviewId)
            return &response;
    }
    return nullptr;
}

// An entry without the key counts as holding an empty string. The count lets the DELETE in
// answer() tell a removal from an unknown id.
std::size_t eraseWhere(JSON& list, const char* key, const std::string& value) {
    const auto before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const JSON& item) { return item.value(key, "") == value; }),
               list.end());
    return before - list.size();
}

JSON ref(const char* type, const std::string& id) {
    return JSON{{"type", type}, {"id", id}};
}

JSON responseResource(const JSON& flat) {
    JSON attributes = JSON::object();
    // A field the flat entry lacks is left out of the attributes, not sent as null.
    for (const char* key : {"responseBody", "lastModifiedDate", "state"}) {
        if (flat.contains(key))
            attributes[key] = flat[key];
    }
    return JSON{{"type", kResponses},
                {"id", flat.at("id")},
                {"attributes", attributes},
                {"relationships", {{"review", {{"data", ref(kReviews, flat.value("review", ""))}}}}}};
}

// The review as App Store Connect sends it; with its response's reference when responses are included.
JSON reviewResource(JSON& world, const JSON& flat, bool includeResponse, JSON& included) {
    JSON attributes = JSON::object();
    for (const auto& [key, value] : flat.items()) {
        if (key != "id" && key != "app")
            attributes[key] = value;
    }
    JSON resource{{"type", kReviews}, {"id", flat.at("id")}, {"attributes", attributes}};
    if (!includeResponse)
        return resource;
    const JSON* response = responseOf(world, flat.at("id").get<std::string>());
    // A review without a response gets null data, which appReviews() tests for when it picks the
    // page's responses.
    resource["relationships"]["response"]["data"] =
        response == nullptr ? JSON() : ref(kResponses, response->at("id").get<std::string>());
    if (response != nullptr)
        included.push_back(responseResource(*response));
    return resource;
}

ScriptedAnswer document(int status, JSON data, const JSON& included = JSON::array()) {
    JSON body{{"data", std::move(data)}};
    if (!included.empty())
        body["included"] = included;
    return ScriptedAnswer{status, {}, body.dump()};
}

ScriptedAnswer notFound(const std::string& what) {
    return StandInASC::errorDocument(404, "NOT_FOUND", "There is no " + what + ".");
}

std::string serverOf(const RecordedRequest& request) {
    return "http://" + headerValue(request.headers, "Host").value_or("127.0.0.1");
}

bool includesResponse(const std::map<std::string, std::string>& query) {
    const auto include = query.find("include");
    return include != query.end() && include->second.find("response") != std::string::npos;
}

// Newest first by default, as the reviews' listing is asked for; "rating"/"-rating" and "createdDate" too.
void sortReviews(std::vector<JSON>& reviews, const std::string& sort) {
    // For "-rating" the sign is cut off and the key is "rating"; for "rating" nothing is cut and
    // the order is ascending.
    const bool descending = sort.empty() || sort.starts_with('-');
    const std::string key = sort.empty() ? "createdDate" : sort.substr(descending ? 1 : 0);
    // Descending order swaps the two operands rather than negating the result, so equal reviews
    // still compare as equal and the stable sort keeps them in the world's order.
    std::stable_sort(reviews.begin(), reviews.end(), [&](const JSON& a, const JSON& b) {
        const JSON& left = descending ? b : a;
        const JSON& right = descending ? a : b;
        if (key == "rating")
            return left.value("rating", 0) < right.value("rating", 0);
        // Dates are compared as text, which is also their order in time as long as they share one
        // ISO 8601 form and zone.
        return left.value(key, "") < right.value(key, "");
    });
}

ScriptedAnswer appReviews(JSON& world, const std::string& appId, const RecordedRequest& request) {
    const auto query = requestQuery(request.query);
    if (withId(listOf(world, "apps"), appId) == nullptr)
        return notFound("app " + appId);
    const auto territories = query.find("filter[territory]");
    // Commas on both sides make whole codes match: the filter "USA,DEU" becomes ",USA,DEU,", which
    // contains ",USA," but not ",US,".
    const auto inTerritory = [&](const JSON& review) {
        return territories == query.end() ||
               ("," + territories->second + ",").find("," + review.value("territory", "") + ",") !=
                   std::string::npos;
    };
    // Copies are sorted, so the order of the world's own list stays as it was.
    std::vector<JSON> reviews;
    for (const auto& review : listOf(world, kReviews)) {
        if (review.value("app", "") == appId && inTerritory(review))
            reviews.push_back(review);
    }
    sortReviews(reviews, query.contains("sort") ? query.at("sort") : "");
    JSON all = JSON::array();
    JSON responses = JSON::array();
    for (const auto& review : reviews)
        all.push_back(reviewResource(world, review, includesResponse(query), responses));
    ScriptedAnswer page = pagedList(serverOf(request), request.path, request.query, all);
    // Responses are gathered only when the request includes them, so past this check each review
    // on the page has the relationship read below.
    if (page.status != 200 || responses.empty())
        return page;
    // Only the responses of the page's reviews go with it.
    JSON body = JSON::parse(page.body);
    JSON included = JSON::array();
    for (const auto& review : body["data"]) {
        const JSON& ref = review["relationships"]["response"]["data"];
        for (const auto& response : responses) {
            if (!ref.is_null() && response["id"] == ref["id"])
                included.push_back(response);
        }
    }
    if (!included.empty())
        body["included"] = included;
    page.body = body.dump();
    return page;
}

}  // namespace

std::optional<ScriptedAnswer> StandInCustomerReviews::answer(JSON& world, const RecordedRequest& request) {
    const auto parts = requestSegments(request.path);
    if (parts.size() < 2 || parts[0] != "v1")
        return std::nullopt;
    // read() also covers the listing under an app's path; the other methods are taken for the
    // responses family alone.
    if (request.method == "GET")
        return read(world, request);
    if (parts[1] != kResponses)
        return std::nullopt;
    if (request.method == "POST" && parts.size() == 2)
        return respond(world, request.body);
    if (request.method == "DELETE" && parts.size() == 3) {
        if (eraseWhere(listOf(world, kResponses), "id", parts[2]) == 0)
            return notFound("response " + parts[2]);
        return ScriptedAnswer{204, {}, ""};
    }
    return std::nullopt;
}

std::optional<ScriptedAnswer> StandInCustomerReviews::read(JSON& world,
                                                           const RecordedRequest& request) const {
    const auto parts = requestSegments(request.path);
    const auto query = requestQuery(request.query);
    if (parts.size() == 4 && parts[1] == "apps" && parts[3] == kReviews)
        return appReviews(world, parts[2], request);
    if (parts.size() < 3 || (parts[1] != kReviews && parts[1] != kResponses))
        return std::nullopt;
    if (parts[1] == kResponses && parts.size() == 3) {
        const JSON* response = withId(listOf(world, kResponses), parts[2]);
        return response == nullptr ? notFound("response " + parts[2])
                                   : document(200, responseResource(*response));
    }
    if (parts[1] != kReviews || parts.size() > 4 || (parts.size() == 4 && parts[3] != "response"))
        return std::nullopt;
    const JSON* review = withId(listOf(world, kReviews), parts[2]);
    if (review == nullptr)
        return notFound("customer review " + parts[2]);
    if (parts.size() == 4) {
        const JSON* response = responseOf(world, parts[2]);
        return document(200, response == nullptr ? JSON() : responseResource(*response));
    }
    JSON included = JSON::array();
    JSON data = reviewResource(world, *review, includesResponse(query), included);
    return document(200, std::move(data), included);
}

// Checks run in order: a body that is not JSON gets 400, an unknown review 404 and a missing or
// empty text 409. The list of responses is changed after all three have passed, so a refused
// request leaves the old response in place.
ScriptedAnswer StandInCustomerReviews::respond(JSON& world, const std::string& body) {
    JSON sent;
    try {
        sent = JSON::parse(body);
    } catch (const JSON::exception&) {
        return StandInASC::errorDocument(400, "PARAMETER_ERROR.INVALID", "The body is not JSON.");
    }
    const std::string reviewId = relationshipId(sent, "review");
    if (withId(listOf(world, kReviews), reviewId) == nullptr)
        return notFound("customer review " + reviewId);
    // A body without data or attributes falls back to empty objects, ends as an empty text and
    // gets the 409.
    const std::string text =
        sent.value("data", JSON::object()).value("attributes", JSON::object()).value("responseBody", "");
    if (text.empty())
        return StandInASC::errorDocument(409, "ENTITY_ERROR.ATTRIBUTE.REQUIRED",
                                         "A response needs a responseBody.");
    // A review has one response: a new one takes the place of the old.
    JSON& responses = listOf(world, kResponses);
    eraseWhere(responses, "review", reviewId);
    JSON created{{"id", "response-" + std::to_string(++created_)},
                 {"review", reviewId},
                 {"responseBody", text},
                 {"lastModifiedDate", iso8601(std::chrono::system_clock::now())},
                 {"state", "PENDING_PUBLISH"}};
    // An id in the world may already have the counter's form: if "response-1" belongs to another
    // review, the first response created here becomes "response-2".
    while (withId(responses, created["id"].get<std::string>()) != nullptr)
        created["id"] = "response-" + std::to_string(++created_);
    responses.push_back(created);
    return document(201, responseResource(created));
}

}  // namespace vantrel::testing
