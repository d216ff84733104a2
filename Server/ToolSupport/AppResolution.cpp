/*
 * Turns the text a caller gave for an app into one listed app, then finds the version of it to
 * work on. resolveApp tries a bundle id lookup first and otherwise hands the full listing to
 * matchApp, which folds the names once, runs the exact rules in order and only then looks for
 * parts of names. The AppUse value decides what several hits mean: a read picks one, a write
 * throws with the candidates listed. The version functions take an app's id, so they come after
 * the app is resolved.
 */
#include "Server/ToolSupport/AppResolution.hpp"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "Core/Foundation/Text.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

// Every character a decimal digit. Non-ASCII numerals are left to the name rules.
bool isNumeric(const std::string& text) {
    // all_of holds for an empty range, so empty text has to be ruled out first.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The form names and bundle ids are compared in: case-folded NFC.
std::string comparable(const std::optional<std::string>& text) {
    return text::caseFolded(text.value_or(""));
}

using App = ASCResource<ASCAppAttributes>;

// An app with the forms its name and bundle id are compared in, folded once per match.
struct Comparable {
    // Points into the caller's listing, which must outlive this entry.
    const App* app;
    std::string name;
    std::string bundleId;
};

// The apps one rule found, in listing order, and how the refusal of a write words that rule.
struct Candidates {
    std::vector<const Comparable*> apps;
    const char* relation = "";
};

std::string candidateLabel(const App& app) {
    return "\"" + argumentExcerpt(app.attributes.name.value_or("")) + "\" (" +
           argumentExcerpt(app.attributes.bundleId.value_or("no bundle id")) + ", id " +
           argumentExcerpt(app.id) + ")";
}

// A write is refused with the apps it could mean, so the caller can name one exactly.
[[noreturn]] void refuseGuess(const std::string& query, const Candidates& found) {
    // With seven apps, five are named and the list ends in " and 2 more".
    static constexpr std::size_t kNamed = 5;
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < found.apps.size() && i < kNamed; ++i)
        labels.push_back(candidateLabel(*found.apps[i]->app));
    std::string list = text::joined(labels, ", ");
    if (found.apps.size() > kNamed)
        list += " and " + std::to_string(found.apps.size() - kNamed) + " more";
    throw ToolError::badArgument(
        "'" + argumentExcerpt(query) + "' names " + std::to_string(found.apps.size()) + " apps: it " +
        found.relation + " " + list +
        ". Nothing was sent; name the app by its exact name, bundle id or numeric id.");
}

// The one app of an exact rule; a read takes the first of several, a write refuses them.
const App& onlyOrFirst(const std::string& query, const Candidates& found, AppUse use) {
    if (found.apps.size() > 1 && use == AppUse::write)
        refuseGuess(query, found);
    // found.apps must not be empty here; matchApp tests that before each call.
    return *found.apps.front()->app;
}

Candidates matching(const std::vector<Comparable>& apps, const char* relation,
                    const std::function<bool(const Comparable&)>& rule) {
    Candidates found{{}, relation};
    // Bound by reference, because the address of a matching entry is kept: a copy would leave it
    // dangling, and so would growing apps while the result is in use.
    for (const auto& entry : apps) {
        if (rule(entry))
            found.apps.push_back(&entry);
    }
    return found;
}

}  // namespace

const ASCResource<ASCAppAttributes>& matchApp(const AppListing& apps, const std::string& query, AppUse use) {
    const std::string trimmed = text::trimmedWhiteSpace(query);
    const std::string q = text::caseFolded(trimmed);
    const bool numeric = isNumeric(trimmed);
    std::vector<Comparable> folded;
    folded.reserve(apps.size());
    for (const auto& app : apps)
        folded.push_back({&app, comparable(app.attributes.name), comparable(app.attributes.bundleId)});

    // Order matters, as the first rule with a hit ends the search. An app named "123" is found by
    // that name only if no app has the id 123 or that bundle id. A bundle id in its exact case
    // beats a name, while one in another case comes after the names.
    const std::vector<std::pair<const char*, std::function<bool(const Comparable&)>>> exactRules{
        {"is the id of", [&](const Comparable& c) { return numeric && c.app->id == trimmed; }},
        {"is the bundle id of", [&](const Comparable& c) { return c.app->attributes.bundleId == trimmed; }},
        {"is the name of", [&](const Comparable& c) { return c.name == q; }},
        {"is the bundle id of", [&](const Comparable& c) { return c.bundleId == q; }},
    };
    for (const auto& [relation, rule] : exactRules) {
        const Candidates found = matching(folded, relation, rule);
        if (!found.apps.empty())
            return onlyOrFirst(query, found, use);
    }

    // Every prefix match is a substring match too: a write acts only on the one app either finds.
    const Candidates containing = matching(folded, "is part of the names of", [&](const Comparable& c) {
        return c.name.find(q) != std::string::npos;
    });
    // A lone hit serves reads and writes alike. A write with several goes in as well, to be
    // refused there; a write with none falls through to appNotFound.
    if (containing.apps.size() == 1 || (use == AppUse::write && !containing.apps.empty()))
        return onlyOrFirst(query, containing, use);
    const Comparable* shortest = nullptr;
    std::size_t shortestLength = 0;
    // For a read of "note" with Notebook, Notes and My Notes, the prefix test leaves the first
    // two, and Notes wins with 5 characters against 8.
    for (const Comparable* candidate : containing.apps) {
        if (!candidate->name.starts_with(q))
            continue;
        // Counted on the name as listed, since case folding can change a length, as when ß becomes
        // ss.
        const std::size_t length = text::graphemeCount(candidate->app->attributes.name.value_or(""));
        if (shortest == nullptr || length < shortestLength) {
            shortest = candidate;
            shortestLength = length;
        }
    }
    if (shortest != nullptr)
        return *shortest->app;
    if (!containing.apps.empty())
        return *containing.apps.front()->app;
    throw ToolError::appNotFound(query);
}

ASCResource<ASCAppAttributes> resolveApp(const ASCClientProtocol& client, const std::string& query,
                                         AppUse use) {
    const std::string trimmed = text::trimmedWhiteSpace(query);
    // A name with a full stop, such as "Notes 2.0", takes this path too and falls through to the
    // full listing when no bundle id equals it.
    if (trimmed.find('.') != std::string::npos) {
        // A bundle id is one app's own: the filtered answer counts only when it is that app.
        for (auto& app : client.getApps(trimmed, 1)) {
            if (app.attributes.bundleId == trimmed)
                return app;
        }
    }
    // matchApp returns a reference into the listing; returning by value copies the app before a
    // temporary listing is destroyed.
    return matchApp(client.getAllApps(), query, use);
}

ToolArgument appArgument(std::string description) {
    return ToolArgument::string("app", std::move(description)).required();
}

std::string requireAppQuery(const ToolArguments& arguments) {
    std::string query = requireString(arguments, "app");
    // Trimming serves only this test; the query goes back as given, so later errors can quote it
    // unchanged.
    if (text::trimmedWhiteSpace(query).empty())
        throw ToolError::badArgument("missing required string 'app'");
    return query;
}

std::optional<ReadableVersion> editableOrRecentVersion(const ASCClientProtocol& client,
                                                       const std::string& appId, ASCPlatform platform) {
    if (auto version = client.getEditableAppStoreVersion(appId, platform))
        return ReadableVersion{std::move(*version), true};
    for (auto& recent : client.getRecentAppStoreVersions(appId)) {
        // The first version on this platform wins, so the result rests on the order the client
        // lists them in.
        if (recent.attributes.platform == rawValue(platform))
            return ReadableVersion{std::move(recent), false};
    }
    return std::nullopt;
}

ASCResource<AppStoreVersionAttributes> requireEditableVersion(const ASCClientProtocol& client,
                                                              const std::string& appId,
                                                              ASCPlatform platform) {
    if (auto version = client.getEditableAppStoreVersion(appId, platform))
        return *version;
    std::vector<std::string> platforms;
    for (const auto& version : client.getEditableAppStoreVersions(appId)) {
        // Versions without a platform cannot be offered for a retry; if there are no others, the
        // answer is noEditableVersion.
        if (version.attributes.platform && !version.attributes.platform->empty())
            platforms.push_back(*version.attributes.platform);
    }
    if (platforms.empty())
        throw ToolError::noEditableVersion();
    throw ToolError::badArgument("No editable " + std::string(rawValue(platform)) +
                                 " App Store version for this app. " +
                                 "Editable right now: " + text::joined(platforms, ", ") +
                                 ". Retry with platform: \"" + platforms.front() + "\" to target that one.");
}

}  // namespace vantrel::mcp
