// Core/Stores/ChangedApps.hpp
//
// Which apps a write batch's rows of one model belong to: some apps by id, or every app when the
// writer could not tell (a row of no app, a bulk delete it did not read first). A screen of one app
// asks touches(its id) and re-reads only when the answer is yes.
//
// Ids are compared in the store's canonical form (lower case); an added id is lowered.
//
// Thread-safety: a value.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace vantrel {

class ChangedApps {
public:
    ChangedApps() = default;  // no app
    static ChangedApps every();
    static ChangedApps only(std::string_view appID);

    void add(std::string_view appID);
    void addEvery();
    void add(const ChangedApps& other);

    bool touches(std::string_view appID) const;
    bool isEvery() const noexcept { return every_; }
    bool isEmpty() const noexcept { return !every_ && ids_.empty(); }
    // The ids named; empty when every app is meant.
    const std::set<std::string, std::less<>>& ids() const noexcept { return ids_; }

    friend bool operator==(const ChangedApps&, const ChangedApps&) = default;

private:
    bool every_ = false;
    std::set<std::string, std::less<>> ids_;
};

}  // namespace vantrel
