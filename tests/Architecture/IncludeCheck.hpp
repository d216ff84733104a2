// tests/Architecture/IncludeCheck.hpp
//
// Reads every include line of the product code under a source root (the .cpp, .hpp, .h and .hpp.in
// files of Core/, Server/ and Vantrel/) and returns one sentence for each that breaks a rule, naming
// the file, the line and both sides:
//   - an include of the project names its library: it starts with Core/, Server/ or Vantrel/, and
//     product code never includes tests/;
//   - Core includes only Core; Server includes Core and Server; Vantrel includes Core and Vantrel;
//   - inside a library, a file lies in a row of the table, and includes only its own area and what
//     its row allows, followed down. Between libraries only the rule above applies.
// Files come in path order; a file that cannot be read is a problem too.
//
// unusedArrows reads the same lines the other way: an arrow of the table (a row's key to one area it
// names) is used when some file of the row's area includes a file of the named area itself, not only of
// one below it. It returns one sentence for each arrow no include uses, in the table's order, so the
// table says what the code needs and no more.
//
// Thread-safety: reads the files at each call.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/Architecture/DependencyTable.hpp"

namespace vantrel::architecture {

std::vector<std::string> includeViolations(const std::filesystem::path& root, const DependencyTable& table);
std::vector<std::string> unusedArrows(const std::filesystem::path& root, const DependencyTable& table);

}  // namespace vantrel::architecture
