// Core/Foundation/URL.hpp
//
// Building request addresses from outside input: a value becomes exactly one path segment or one
// query component, whatever characters it holds, so an id like "../x" or "a/b?c" can never reach
// another resource. Every byte outside the unreserved set (letters, digits, "-", ".", "_", "~") is
// percent-encoded; a segment that is "." or ".." has its dots encoded too.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::url {

using QueryItems = std::vector<std::pair<std::string, std::string>>;

std::string encodeSegment(std::string_view text);
std::string encodeQueryComponent(std::string_view text);
// "name=value" pairs in the given order, joined by "&"; empty for no items.
std::string encodeQuery(const QueryItems& items);

// Decodes %XX escapes (and nothing else); malformed escapes stay as they are.
std::string percentDecoded(std::string_view text);

}  // namespace vantrel::url
