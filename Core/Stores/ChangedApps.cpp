/*
 * Holds either a set of lower-cased ids or a flag for every app. Once the flag is set, later
 * additions change nothing, so merging only ever widens the value.
 */
#include "Core/Stores/ChangedApps.hpp"

#include <algorithm>

namespace vantrel {

namespace {

// Insertion and lookup both pass through here, so "AB-1" matches "ab-1".
std::string lowered(std::string_view id) {
    std::string out(id);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

}  // namespace

ChangedApps ChangedApps::every() {
    ChangedApps apps;
    apps.addEvery();
    return apps;
}

ChangedApps ChangedApps::only(std::string_view appID) {
    ChangedApps apps;
    apps.add(appID);
    return apps;
}

void ChangedApps::add(std::string_view appID) {
    if (!every_)
        ids_.insert(lowered(appID));
}

void ChangedApps::addEvery() {
    every_ = true;
    // Dropping the ids lets two values that mean every app compare equal, whatever they held
    // before.
    ids_.clear();
}

void ChangedApps::add(const ChangedApps& other) {
    if (other.every_)
        addEvery();
    else
        for (const auto& id : other.ids_)
            add(id);
}

bool ChangedApps::touches(std::string_view appID) const {
    return every_ || ids_.count(lowered(appID)) != 0;
}

}  // namespace vantrel
