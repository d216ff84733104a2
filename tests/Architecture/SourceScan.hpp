// tests/Architecture/SourceScan.hpp
//
// Reads the product code under a source root (the .cpp, .hpp and .h files of Core/, Server/ and
// Vantrel/) for uses of the standard library's regular expressions, which recurse once per character
// and crash on long input; the product uses ICU's where it needs patterns. Text after "//" is a
// comment and not looked at. One sentence per offending line, "<path>:<line>: <text>", in path order.
//
// It also finds the application's files that make an App Store Connect client themselves: every client
// of the application comes from the one factory in Vantrel/Foundation/ASCClientFactory.cpp.
//
// And the lines of the application and the server that name one of `models` (the data store's tables)
// in quotes, or include the string-named bus the typed StoreChanges and ScreenRequests replaced: a
// store change is told by its signal, never by a table's name compared as text.
//
// Thread-safety: reads the files at each call.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantrel::architecture {

std::vector<std::string> standardRegexUses(const std::filesystem::path& root);
std::vector<std::string> clientsMadeBesideTheFactory(const std::filesystem::path& root);
std::vector<std::string> storeTablesNamedAsText(const std::filesystem::path& root,
                                                const std::vector<std::string>& models);

}  // namespace vantrel::architecture
