// tests/support/StandInPaging.hpp
//
// App Store Connect's paging of a list, for the stand-in's services. A page holds at most "limit"
// resources (50 when the request names none; a limit outside 1–200 is a parameter error, as Apple
// answers it), starting at the request's "cursor"; "links.self" is the address asked for, "links.next"
// (while resources are left) the same address with the cursor of the next page, and "meta.paging" the
// list's total and the page's limit. A cursor the stand-in did not hand out is a parameter error too.
//
// Thread-safety: pure functions.
#pragma once

#include <string>

#include "Core/Foundation/JSON.hpp"
#include "tests/support/LoopbackServer.hpp"

namespace vantrel::testing {

// The page of `resources` (a JSON array of whole resources) that `path` and its raw `query` ask for;
// links start with `baseURL`.
ScriptedAnswer pagedList(const std::string& baseURL, const std::string& path, const std::string& query,
                         const JSON& resources);

}  // namespace vantrel::testing
