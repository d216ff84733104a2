// tests/Architecture/CoreLinks.hpp
//
// Compares the link lines of Core/CMakeLists.txt, as the build writes them (one line per area,
// "<Area>: <used> <used> …"), with the table's Core rows: every area has both a library and a row, and
// its library links exactly the areas its row names. Returns one sentence per difference.
//
// Thread-safety: pure function.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/Architecture/DependencyTable.hpp"

namespace vantrel::architecture {

std::vector<std::string> coreLinkMismatches(std::string_view links, const DependencyTable& table);

}  // namespace vantrel::architecture
