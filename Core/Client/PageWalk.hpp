// Core/Client/PageWalk.hpp
//
// The rule every paged listing of the App Store Connect client follows. The walk starts at the first
// page's address; after each page, next() is handed the page's "next" link and gives the address to
// ask for, or nothing when the listing is over: no link, or a link to a page already asked for. Two
// addresses are the same page when their paths and their query items, escapes decoded and the items
// in any order, are the same, so a link back with its items reordered ends the walk.
//
// Errors (ASCError::networkFailure, nothing of the listing is returned): a link outside the client's
// base address, which would carry the token elsewhere; a link still pending after maximumPages
// pages, as a listing that never ends was not read whole.
//
// Thread-safety: a value of one listing; not shared.
#pragma once

#include <optional>
#include <set>
#include <string>

namespace vantrel {

class PageWalk {
public:
    static constexpr int maximumPages = 500;

    // `base` ends with "/"; `first` is the first page's address under it.
    PageWalk(std::string base, std::string first);

    const std::string& first() const noexcept { return first_; }
    std::optional<std::string> next(const std::optional<std::string>& link);

private:
    std::string pageKey(const std::string& address) const;

    std::string base_;
    std::string first_;
    std::set<std::string> asked_;
    int pages_ = 1;
};

}  // namespace vantrel
