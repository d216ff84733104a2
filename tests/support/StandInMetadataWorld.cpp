#include "tests/support/StandInMetadataWorld.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "tests/support/StandInPaging.hpp"
#include "tests/support/StandInRequestParts.hpp"

namespace vantrel::testing {

namespace {

// Keys whose values are child resources or lists of ids. They are kept out of a parent's
// attributes; several have a path of their own.
const char* const kNested[] = {"versions",   "appInfos",      "localizations", "builds",
                               "betaGroups", "phasedRelease", "items",         "attachedBuilds"};

bool isNested(const std::string& key) {
    return std::find(std::begin(kNested), std::end(kNested), key) != std::end(kNested);
}

// Whatever is neither the id nor a nested key becomes an attribute, flattened links included: a
// version with {"id": "v1", "build": "b1", "localizations": []} yields {"build": "b1"}.
JSON attributesOf(const JSON& flat) {
    JSON attributes = JSON::object();
    for (const auto& [key, value] : flat.items()) {
        if (key != "id" && !isNested(key))
            attributes[key] = value;
    }
    return attributes;
}

JSON resource(const std::string& type, const JSON& flat) {
    return JSON{{"type", type}, {"id", flat.at("id")}, {"attributes", attributesOf(flat)}};
}

ScriptedAnswer dataDocument(int status, JSON data) {
    return ScriptedAnswer{status, {}, JSON{{"data", std::move(data)}}.dump()};
}

JSON resources(const std::string& type, const JSON& list) {
    JSON data = JSON::array();
    for (const auto& item : list)
        data.push_back(resource(type, item));
    return data;
}

// Each comma ends a piece and the end of the text ends the last one: "A,B" gives "A" and "B", "A,"
// gives "A" and "", and an empty text gives one empty piece. min() turns "no comma found" into the
// end of the text.
std::vector<std::string> commaList(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The check comes before the lookup because operator[] on a writable parent would add the missing
// list as null. The pointer leads into the parent's list and must not be kept past a change to
// that list.
JSON* child(JSON& parent, const char* list, const std::string& id) {
    if (!parent.contains(list))
        return nullptr;
    for (auto& item : parent[list]) {
        if (item.value("id", "") == id)
            return &item;
    }
    return nullptr;
}

ScriptedAnswer duplicateLocale(const std::string& locale) {
    return StandInASC::errorDocument(409, "ENTITY_ERROR.ATTRIBUTE.INVALID.DUPLICATE",
                                     "A localization for " + locale + " already exists.");
}

}  // namespace

// The parameter has been moved from by the time sales_ is built, so sales_ reads world_. Members
// are initialised in the order of their declaration, which means world_ has to be declared before
// sales_.
StandInMetadataWorld::StandInMetadataWorld(JSON world)
    : world_(std::move(world)), sales_(world_.value("salesReports", JSON::array())) {
    for (const char* list : {"apps", "reviewSubmissions", "releaseRequests", "betaReviewSubmissions"}) {
        if (!world_.contains(list))
            world_[list] = JSON::array();
    }
    // An item given as a version id alone is an item ready for review.
    for (auto& submission : world_["reviewSubmissions"]) {
        if (!submission.contains("items"))
            continue;
        int index = 0;
        // The index counts entries given as objects too, so a made-up id tells the position: in
        // submission "rs1" the items "v1", an object and "v2" give "rs1-item-1" and "rs1-item-3".
        for (auto& item : submission["items"]) {
            ++index;
            if (item.is_string())
                item = JSON{{"id", submission.value("id", "") + "-item-" + std::to_string(index)},
                            {"appStoreVersion", item},
                            {"state", "READY_FOR_REVIEW"}};
        }
    }
}

// Takes the server's address, so it has to run before answers that use baseURL_ or analytics_.
// Analytics learn the apps the document holds at this moment. The fallback captures this, so the
// world has to outlive the server's use of it.
void StandInMetadataWorld::install(StandInASC& standIn) {
    baseURL_ = standIn.baseURL();
    analytics_ = std::make_unique<StandInAnalytics>(baseURL_);
    for (const auto& app : world_["apps"])
        analytics_->addApp(app.value("id", ""));
    for (const auto& figures : world_.value("analytics", JSON::array()))
        analytics_->setFigures(figures);
    standIn.setFallback([this](const RecordedRequest& request) { return answer(request); });
}

std::optional<ScriptedAnswer> StandInMetadataWorld::answer(const RecordedRequest& request) {
    // Reports are answered before the lock is taken, since their handlers are not handed world_.
    if (auto report = sales_.answer(request))
        return report;
    if (auto report = analytics_ ? analytics_->answer(request) : std::nullopt)
        return report;
    // Held to the end of the call. The handlers and helpers below take no lock of their own and
    // count on this one, while document(), edit() and removeLocalization() lock for themselves and
    // so are not for use in here.
    std::lock_guard guard(lock_);
    if (auto answer = reviews_.answer(world_, request))
        return answer;
    if (auto answer = screenshots_.answer(world_, request))
        return answer;
    if (request.method == "GET") {
        if (auto answer = releaseGet(request.path, request.query))
            return answer;
        return get(request.path, request.query);
    }
    if (request.method == "DELETE")
        return releaseWrite(request.method, request.path, JSON::object());
    // GET and DELETE are dealt with above, so their bodies may be empty; from here on a body that
    // is not JSON gets a 400 even on an unknown path.
    JSON body;
    try {
        body = JSON::parse(request.body);
    } catch (const JSON::exception&) {
        return StandInASC::errorDocument(400, "PARAMETER_ERROR.INVALID", "The body is not JSON.");
    }
    if (auto answer = releaseWrite(request.method, request.path, body))
        return answer;
    if (request.method == "PATCH")
        return patch(request.path, body);
    if (request.method == "POST")
        return post(request.path, body);
    return std::nullopt;
}

// Serves the list of apps and the child lists of one owner. An owner without the child list gives
// an empty page, while an unknown owner or child name gives no answer.
std::optional<ScriptedAnswer> StandInMetadataWorld::get(const std::string& path,
                                                        const std::string& rawQuery) {
    const auto parts = requestSegments(path);
    const auto query = requestQuery(rawQuery);
    if (parts.size() < 2 || parts[0] != "v1")
        return std::nullopt;
    if (parts.size() == 2 && parts[1] == "apps") {
        JSON apps = JSON::array();
        const auto bundleFilter = query.find("filter[bundleId]");
        for (const auto& app : world_["apps"]) {
            if (bundleFilter == query.end() || app.value("bundleId", "") == bundleFilter->second)
                apps.push_back(app);
        }
        return listOf("apps", apps, path, rawQuery);
    }
    if (parts.size() != 4)
        return std::nullopt;
    JSON* owner = find(parts[2]);
    if (owner == nullptr)
        return std::nullopt;
    if (parts[1] == "apps" && parts[3] == "appStoreVersions") {
        const auto states = query.find("filter[appStoreState]");
        const auto platform = query.find("filter[platform]");
        JSON versions = JSON::array();
        for (const auto& version : owner->value("versions", JSON::array())) {
            // The filter may name several states: "REJECTED,READY_FOR_REVIEW" lets versions in
            // either state through. The platform filter below takes one value, compared as a
            // whole.
            const std::vector<std::string> allowed =
                states == query.end() ? std::vector<std::string>{} : commaList(states->second);
            if (states != query.end() && std::find(allowed.begin(), allowed.end(),
                                                   version.value("appStoreState", "")) == allowed.end())
                continue;
            if (platform != query.end() && version.value("platform", "") != platform->second)
                continue;
            versions.push_back(version);
        }
        return listOf("appStoreVersions", versions, path, rawQuery);
    }
    if (parts[1] == "apps" && parts[3] == "appInfos")
        return listOf("appInfos", owner->value("appInfos", JSON::array()), path, rawQuery);
    if (parts[1] == "appStoreVersions" && parts[3] == "appStoreVersionLocalizations") {
        return listOf("appStoreVersionLocalizations", owner->value("localizations", JSON::array()), path,
                      rawQuery);
    }
    if (parts[1] == "appInfos" && parts[3] == "appInfoLocalizations")
        return listOf("appInfoLocalizations", owner->value("localizations", JSON::array()), path, rawQuery);
    return std::nullopt;
}

// Overwrites the fields the request names and keeps the others. The types accepted are ones
// releaseWrite() passes on: its own list of patchable types has none of them.
std::optional<ScriptedAnswer> StandInMetadataWorld::patch(const std::string& path, const JSON& body) {
    const auto parts = requestSegments(path);
    if (parts.size() != 3 || parts[0] != "v1")
        return std::nullopt;
    const std::string& type = parts[1];
    if (type != "appStoreVersionLocalizations" && type != "appInfoLocalizations" && type != "appInfos")
        return std::nullopt;
    JSON* target = find(parts[2]);
    if (target == nullptr)
        return StandInASC::errorDocument(404, "NOT_FOUND", "There is no resource with id " + parts[2] + ".");
    const JSON data = body.value("data", JSON::object());
    const JSON attributes = data.value("attributes", JSON::object());
    const JSON relationships = data.value("relationships", JSON::object());
    for (const auto& [key, value] : attributes.items())
        (*target)[key] = value;
    // A relationship is stored as a flat field with the id it points to: {"primaryCategory":
    // {"data": {"id": "GAMES"}}} becomes "primaryCategory": "GAMES", and resource() then sends it
    // among the attributes.
    for (const auto& [key, value] : relationships.items())
        (*target)[key] = value.at("data").at("id");
    return dataDocument(200, resource(type, *target));
}

// Adds a localization to a version or an app info, found through the relationship that goes with
// its type. The owner is checked first (404), then the locale (409), and an id is taken from the
// counter once both have passed.
std::optional<ScriptedAnswer> StandInMetadataWorld::post(const std::string& path, const JSON& body) {
    const auto parts = requestSegments(path);
    if (parts.size() != 2 || parts[0] != "v1")
        return std::nullopt;
    const std::string& type = parts[1];
    const char* relationship = type == "appStoreVersionLocalizations" ? "appStoreVersion"
                               : type == "appInfoLocalizations"       ? "appInfo"
                                                                      : nullptr;
    if (relationship == nullptr)
        return std::nullopt;
    const JSON data = body.value("data", JSON::object());
    const std::string ownerId = data.value("relationships", JSON::object())
                                    .value(relationship, JSON::object())
                                    .value("data", JSON::object())
                                    .value("id", "");
    JSON* owner = find(ownerId);
    if (owner == nullptr)
        return StandInASC::errorDocument(404, "NOT_FOUND", "There is no resource with id " + ownerId + ".");
    JSON created = data.value("attributes", JSON::object());
    const std::string locale = created.value("locale", "");
    // operator[] adds a null entry when the owner has no localizations yet; it is turned into an
    // array before use.
    JSON& localizations = (*owner)["localizations"];
    if (localizations.is_null())
        localizations = JSON::array();
    // An owner gets one localization per locale. A request without a locale counts as the empty
    // one, so a second such request is refused too.
    for (const auto& existing : localizations) {
        if (existing.value("locale", "") == locale)
            return duplicateLocale(locale);
    }
    created["id"] = newId(type == "appInfoLocalizations" ? "il-new-" : "vl-new-");
    localizations.push_back(created);
    return dataDocument(201, resource(type, created));
}

namespace {

ScriptedAnswer noContent() {
    return ScriptedAnswer{204, {}, ""};
}

ScriptedAnswer duplicate(const std::string& what) {
    return StandInASC::errorDocument(409, "ENTITY_ERROR.RELATIONSHIP.INVALID.DUPLICATE",
                                     what + " already exists.");
}

}  // namespace

std::optional<ScriptedAnswer> StandInMetadataWorld::releaseGet(const std::string& path,
                                                               const std::string& rawQuery) {
    const auto parts = requestSegments(path);
    const auto query = requestQuery(rawQuery);
    if (parts.size() < 2 || parts[0] != "v1")
        return std::nullopt;
    // A filter the request leaves out lets the item through. The filter's text is compared as a
    // whole with the field, and a field the item lacks counts as empty.
    const auto wanted = [&](const char* key, const JSON& item, const char* field) {
        const auto found = query.find(key);
        return found == query.end() || item.value(field, "") == found->second;
    };
    if (parts.size() == 2 && parts[1] == "builds") {
        // Builds are kept inside their app, so the filter's id picks the app whose list is read;
        // an app that is not found gives an empty page.
        JSON* app = find(query.count("filter[app]") ? query.at("filter[app]") : "");
        JSON builds = JSON::array();
        for (const auto& build : app ? app->value("builds", JSON::array()) : JSON::array()) {
            if (wanted("filter[preReleaseVersion.platform]", build, "platform") &&
                wanted("filter[preReleaseVersion.version]", build, "marketingVersion"))
                builds.push_back(build);
        }
        return listOf("builds", builds, path, rawQuery);
    }
    if (parts.size() == 2 && parts[1] == "reviewSubmissions") {
        JSON drafts = JSON::array();
        for (const auto& submission : world_["reviewSubmissions"]) {
            if (wanted("filter[app]", submission, "app") &&
                wanted("filter[platform]", submission, "platform") &&
                wanted("filter[state]", submission, "state"))
                drafts.push_back(submission);
        }
        return listOf("reviewSubmissions", drafts, path, rawQuery);
    }
    if (parts.size() != 4)
        return std::nullopt;
    JSON* owner = find(parts[2]);
    if (owner == nullptr)
        return std::nullopt;
    // Items go through itemResource() rather than listOf(), because their version belongs in a
    // relationship and resource() would send it as an attribute.
    if (parts[1] == "reviewSubmissions" && parts[3] == "items") {
        JSON items = JSON::array();
        for (const auto& item : owner->value("items", JSON::array()))
            items.push_back(itemResource(item));
        return pagedList(baseURL_, path, rawQuery, items);
    }
    if (parts[1] == "apps" && parts[3] == "betaGroups")
        return listOf("betaGroups", owner->value("betaGroups", JSON::array()), path, rawQuery);
    if (parts[1] == "builds" && parts[3] == "betaBuildLocalizations")
        return listOf("betaBuildLocalizations", owner->value("localizations", JSON::array()), path, rawQuery);
    if (parts[1] == "appStoreVersions" && parts[3] == "appStoreVersionPhasedRelease") {
        // This is one object, not a list: its absence is a 404, where a missing list gives an
        // empty page. The check also keeps operator[] from adding a null phasedRelease.
        if (!owner->contains("phasedRelease"))
            return StandInASC::errorDocument(404, "NOT_FOUND", "No phased release.");
        return dataDocument(200, resource("appStoreVersionPhasedReleases", (*owner)["phasedRelease"]));
    }
    return std::nullopt;
}

// Takes writes by the shape of the path: two segments create, five with "relationships" link,
// three change or remove. A create that looks its owner up and does not find it gives no answer,
// while a PATCH of an unknown id gets a 404.
std::optional<ScriptedAnswer> StandInMetadataWorld::releaseWrite(const std::string& method,
                                                                 const std::string& path, const JSON& body) {
    const auto parts = requestSegments(path);
    if (parts.size() < 2 || parts[0] != "v1")
        return std::nullopt;
    const std::string& type = parts[1];
    // A relationship list sends an array as its data.
    const JSON data = body.contains("data") ? body["data"] : JSON::object();
    // value() throws on an array, so a relationship list is given empty attributes here and its
    // data is read further down.
    const JSON attributes = data.is_object() ? data.value("attributes", JSON::object()) : JSON::object();
    const auto merge = [&](JSON& target) {
        for (const auto& [key, value] : attributes.items())
            target[key] = value;
    };
    if (method == "POST" && parts.size() == 2) {
        if (type == "appStoreVersions") {
            JSON* app = find(relationshipId(body, "app"));
            if (app == nullptr)
                return std::nullopt;
            // The id and state are written after the copy, so they win over values sent in the
            // attributes. A missing versions list is null at first, and push_back() turns it into
            // an array.
            JSON created = attributes;
            created["id"] = newId("v-new-");
            created["appStoreState"] = "PREPARE_FOR_SUBMISSION";
            (*app)["versions"].push_back(created);
            return dataDocument(201, resource(type, created));
        }
        if (type == "reviewSubmissions") {
            JSON created = attributes;
            created["id"] = newId("rs-new-");
            created["app"] = relationshipId(body, "app");
            created["state"] = "READY_FOR_REVIEW";
            world_["reviewSubmissions"].push_back(created);
            return dataDocument(201, resource(type, created));
        }
        if (type == "reviewSubmissionItems") {
            JSON* submission = find(relationshipId(body, "reviewSubmission"));
            if (submission == nullptr)
                return std::nullopt;
            const std::string version = relationshipId(body, "appStoreVersion");
            // Within the same submission a version counts as taken whatever the state of its item.
            for (const auto& item : submission->value("items", JSON::array())) {
                if (item.value("appStoreVersion", "") == version)
                    return duplicate("The item");
            }
            // A version App Review answered stays the item of its submission with unresolved issues.
            for (const auto& other : world_["reviewSubmissions"]) {
                // If "v1" is an item of "rs1" and "rs1" has UNRESOLVED_ISSUES, "v1" is refused
                // here until its item's state is REMOVED or "rs1" leaves that state. Submissions
                // in other states do not stand in the way.
                if (other.value("state", "") != "UNRESOLVED_ISSUES")
                    continue;
                for (const auto& item : other.value("items", JSON::array())) {
                    if (item.value("appStoreVersion", "") == version && item.value("state", "") != "REMOVED")
                        return StandInASC::errorDocument(409, "ENTITY_ERROR.RELATIONSHIP.INVALID",
                                                         "The version " + version +
                                                             " is already an item of submission " +
                                                             other.value("id", "") + ".");
                }
            }
            JSON item{{"id", newId("item-")}, {"appStoreVersion", version}, {"state", "READY_FOR_REVIEW"}};
            (*submission)["items"].push_back(item);
            return dataDocument(201, itemResource(item));
        }
        if (type == "appStoreVersionReleaseRequests") {
            JSON* version = find(relationshipId(body, "appStoreVersion"));
            if (version == nullptr)
                return std::nullopt;
            (*version)["appStoreState"] = "PROCESSING_FOR_APP_STORE";
            // The list keeps the bare version id as a record of the request; the id returned is
            // not stored.
            world_["releaseRequests"].push_back(version->value("id", ""));
            return dataDocument(201, JSON{{"type", type}, {"id", newId("rr-")}});
        }
        if (type == "appStoreVersionPhasedReleases") {
            JSON* version = find(relationshipId(body, "appStoreVersion"));
            if (version == nullptr)
                return std::nullopt;
            // A version has room for one phased release: a second request replaces the first under
            // a new id.
            JSON created = attributes;
            created["id"] = newId("pr-new-");
            (*version)["phasedRelease"] = created;
            return dataDocument(201, resource(type, created));
        }
        if (type == "betaBuildLocalizations") {
            JSON* build = find(relationshipId(body, "build"));
            if (build == nullptr)
                return std::nullopt;
            JSON created = attributes;
            created["id"] = newId("bl-new-");
            (*build)["localizations"].push_back(created);
            return dataDocument(201, resource(type, created));
        }
        if (type == "betaAppReviewSubmissions") {
            // The list holds bare build ids, so the check compares plain strings: one submission
            // per build, and a second gets a 409.
            const std::string build = relationshipId(body, "build");
            for (const auto& done : world_["betaReviewSubmissions"]) {
                if (done == build)
                    return duplicate("A beta review submission");
            }
            world_["betaReviewSubmissions"].push_back(build);
            return dataDocument(201, JSON{{"type", type},
                                          {"id", newId("brs-")},
                                          {"attributes", {{"betaReviewState", "WAITING_FOR_REVIEW"}}}});
        }
        return std::nullopt;
    }
    if (parts.size() == 5 && parts[3] == "relationships") {
        JSON* owner = find(parts[2]);
        if (owner == nullptr)
            return std::nullopt;
        if (type == "appStoreVersions" && parts[4] == "build") {
            (*owner)["build"] = body.value("data", JSON::object()).value("id", "");
            return noContent();
        }
        if (type == "betaGroups" && parts[4] == "builds") {
            // A build is added right after its own check, so an id that appears twice in one
            // request is refused the second time.
            for (const auto& ref : body.value("data", JSON::array())) {
                const std::string build = ref.value("id", "");
                for (const auto& attached : owner->value("attachedBuilds", JSON::array())) {
                    if (attached == build)
                        return duplicate("The build");
                }
                (*owner)["attachedBuilds"].push_back(build);
            }
            return noContent();
        }
        return std::nullopt;
    }
    if (parts.size() != 3)
        return std::nullopt;
    // May be null here: the two branches below do their own lookup, and the null check comes after
    // the type check, so foreign types are passed on rather than given a 404.
    JSON* target = find(parts[2]);
    if (method == "DELETE" && type == "appStoreVersionPhasedReleases") {
        // Walks the versions instead of using target, because removing the phased release takes
        // its parent: the key has to go, or releaseGet() would go on finding it.
        for (auto& app : world_["apps"]) {
            if (!app.contains("versions"))
                continue;
            for (auto& version : app["versions"]) {
                if (version.contains("phasedRelease") &&
                    version["phasedRelease"].value("id", "") == parts[2]) {
                    version.erase("phasedRelease");
                    return noContent();
                }
            }
        }
        return StandInASC::errorDocument(404, "NOT_FOUND", "No phased release " + parts[2] + ".");
    }
    if (method == "PATCH" && type == "reviewSubmissionItems") {
        JSON* item = findItem(parts[2]);
        if (item == nullptr)
            return StandInASC::errorDocument(404, "NOT_FOUND", "There is no item with id " + parts[2] + ".");
        merge(*item);
        return dataDocument(200, itemResource(*item));
    }
    const bool ours = type == "builds" || type == "appStoreVersions" || type == "reviewSubmissions" ||
                      type == "appStoreVersionPhasedReleases" || type == "betaBuildLocalizations";
    if (method != "PATCH" || !ours)
        return std::nullopt;
    if (target == nullptr)
        return StandInASC::errorDocument(404, "NOT_FOUND", "There is no resource with id " + parts[2] + ".");
    // Checked before the merge, so a refused submission stays as it was. An item with "state":
    // "REJECTED" blocks it until a PATCH of the item sets "resolved" to true.
    if (type == "reviewSubmissions" && attributes.value("submitted", false)) {
        // App Review takes nothing it rejected back until the item is marked resolved, and no empty
        // submission.
        const JSON items = target->value("items", JSON::array());
        if (items.empty())
            return StandInASC::errorDocument(409, "STATE_ERROR", "The submission has no items.");
        for (const auto& item : items) {
            if (item.value("state", "") == "REJECTED" && !item.value("resolved", false))
                return StandInASC::errorDocument(409, "STATE_ERROR",
                                                 "Item " + item.value("id", "") + " has unresolved issues.");
        }
    }
    merge(*target);
    // canceled is read from the request but submitted from the merged target, where an earlier
    // true remains. canceled therefore has to be tested first: canceling a submitted submission
    // would otherwise give WAITING_FOR_REVIEW.
    if (type == "reviewSubmissions" && attributes.value("canceled", false))
        (*target)["state"] = "CANCELING";
    else if (type == "reviewSubmissions" && target->value("submitted", false))
        (*target)["state"] = "WAITING_FOR_REVIEW";
    return dataDocument(200, resource(type, *target));
}

// The id and the version are taken out of the attributes, and the version's id comes back as a
// relationship. Fields such as state and resolved stay attributes.
JSON StandInMetadataWorld::itemResource(const JSON& item) {
    JSON attributes = item;
    attributes.erase("id");
    attributes.erase("appStoreVersion");
    return JSON{{"type", "reviewSubmissionItems"},
                {"id", item.value("id", "")},
                {"attributes", attributes},
                {"relationships",
                 {{"appStoreVersion",
                   {{"data", {{"type", "appStoreVersions"}, {"id", item.value("appStoreVersion", "")}}}}}}}};
}

// Needed beside find(), which does not look inside submissions. The first match wins, so item ids
// must be unique across submissions.
JSON* StandInMetadataWorld::findItem(const std::string& id) {
    for (auto& submission : world_["reviewSubmissions"]) {
        if (JSON* found = child(submission, "items", id))
            return found;
    }
    return nullptr;
}

ScriptedAnswer StandInMetadataWorld::listOf(const std::string& type, const JSON& list,
                                            const std::string& path, const std::string& rawQuery) const {
    return pagedList(baseURL_, path, rawQuery, resources(type, list));
}

// Searches by id alone across several kinds of resource, in a fixed order, and the first match
// wins, so ids have to be unique over the whole document. The pointer leads into world_ and must
// not be used after its list has grown or shrunk.
JSON* StandInMetadataWorld::find(const std::string& id) {
    for (auto& submission : world_["reviewSubmissions"]) {
        if (submission.value("id", "") == id)
            return &submission;
    }
    for (auto& app : world_["apps"]) {
        if (app.value("id", "") == id)
            return &app;
        for (const char* list : {"builds", "betaGroups"}) {
            if (JSON* found = child(app, list, id))
                return found;
        }
        // The contains() checks matter, since operator[] would add a missing key as null and
        // document() would show it.
        if (app.contains("builds")) {
            for (auto& build : app["builds"]) {
                if (JSON* found = child(build, "localizations", id))
                    return found;
            }
        }
        if (app.contains("versions")) {
            for (auto& version : app["versions"]) {
                if (version.contains("phasedRelease") && version["phasedRelease"].value("id", "") == id)
                    return &version["phasedRelease"];
            }
        }
        for (const char* list : {"versions", "appInfos"}) {
            if (JSON* found = child(app, list, id))
                return found;
            if (!app.contains(list))
                continue;
            for (auto& owner : app[list]) {
                if (JSON* found = child(owner, "localizations", id))
                    return found;
            }
        }
    }
    return nullptr;
}

// One counter serves all prefixes, so a number is not used twice: after "v-new-1" the next version
// localization is "vl-new-2". Callers hold the lock.
std::string StandInMetadataWorld::newId(const std::string& prefix) {
    return prefix + std::to_string(++created_);
}

// Returns a copy made under the lock, so the caller can read it while requests go on changing the
// world.
JSON StandInMetadataWorld::document() const {
    std::lock_guard guard(lock_);
    return world_;
}

// Merges the attributes as they are, without the checks on type and state that requests go
// through. Items of submissions cannot be reached, since find() does not search them.
void StandInMetadataWorld::edit(const std::string& id, const JSON& attributes) {
    std::lock_guard guard(lock_);
    JSON* target = find(id);
    if (target == nullptr)
        throw std::invalid_argument("no resource with id " + id);
    for (const auto& [key, value] : attributes.items())
        (*target)[key] = value;
}

// Covers the localizations of versions and app infos; the id of a build's localization throws, as
// an unknown one does.
void StandInMetadataWorld::removeLocalization(const std::string& id) {
    std::lock_guard guard(lock_);
    for (auto& app : world_["apps"]) {
        for (const char* list : {"versions", "appInfos"}) {
            if (!app.contains(list))
                continue;
            for (auto& owner : app[list]) {
                if (!owner.contains("localizations"))
                    continue;
                auto& localizations = owner["localizations"];
                for (auto entry = localizations.begin(); entry != localizations.end(); ++entry) {
                    if (entry->value("id", "") == id) {
                        // erase() makes the iterator invalid, so the search ends here rather than
                        // going on with the loop.
                        localizations.erase(entry);
                        return;
                    }
                }
            }
        }
    }
    throw std::invalid_argument("no localization with id " + id);
}

// Builds a world with one app, whose version "v1" and app info "ai1" have the same locales. The
// ids follow from the locale, such as "vl-de-DE" and "il-de-DE", so a test can name them. A count
// of zero gives empty lists.
JSON StandInMetadataWorld::appWithLocales(int localeCount) {
    static const char* const codes[] = {
        "en-US", "de-DE", "fr-FR", "es-ES", "it",    "ja",    "ko",    "zh-Hans", "zh-Hant", "pt-BR",
        "pt-PT", "nl-NL", "sv",    "da",    "fi",    "no",    "pl",    "ru",      "tr",      "uk",
        "cs",    "sk",    "hu",    "ro",    "hr",    "el",    "he",    "ar-SA",   "th",      "vi",
        "id",    "ms",    "hi",    "ca",    "en-GB", "en-AU", "en-CA", "es-MX",   "fr-CA",   "de-AT"};
    JSON versionLocalizations = JSON::array();
    JSON infoLocalizations = JSON::array();
    for (int i = 0; i < localeCount; ++i) {
        // The table has 40 codes, so a count of 42 goes on with "x-40" and "x-41".
        const std::string locale =
            i < static_cast<int>(std::size(codes)) ? codes[i] : "x-" + std::to_string(i);
        versionLocalizations.push_back(JSON{{"id", "vl-" + locale},
                                            {"locale", locale},
                                            {"description", "A notebook for every idea (" + locale + ")."},
                                            {"keywords", "notes,ideas,journal"},
                                            {"promotionalText", "Now with folders."},
                                            {"whatsNew", "Bug fixes."},
                                            {"supportUrl", "https://example.com/support"},
                                            {"marketingUrl", "https://example.com"}});
        infoLocalizations.push_back(JSON{{"id", "il-" + locale},
                                         {"locale", locale},
                                         {"name", "Notes"},
                                         {"subtitle", "Ideas, kept"},
                                         {"privacyPolicyUrl", "https://example.com/privacy"}});
    }
    // The extra pair of braces around a single object makes it an array of one, which is what
    // apps, versions and appInfos have to be.
    return JSON{{"apps",
                 {{{"id", "100"},
                   {"name", "Notes"},
                   {"bundleId", "com.example.notes"},
                   {"versions",
                    {{{"id", "v1"},
                      {"platform", "IOS"},
                      {"versionString", "2.1"},
                      {"appStoreState", "PREPARE_FOR_SUBMISSION"},
                      {"createdDate", "2026-11-01T10:00:00Z"},
                      {"localizations", versionLocalizations}}}},
                   {"appInfos",
                    {{{"id", "ai1"},
                      {"appStoreState", "PREPARE_FOR_SUBMISSION"},
                      {"localizations", infoLocalizations}}}}}}}};
}

}  // namespace vantrel::testing
