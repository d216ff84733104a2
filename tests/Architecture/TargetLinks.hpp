// tests/Architecture/TargetLinks.hpp
//
// Reads what a CMake file links a target to: the items of every `target_link_libraries(<target> …)`
// call in the text, in order, without the scope words (PUBLIC, PRIVATE, INTERFACE). Comments ("#" to
// the end of the line) are not looked at; calls for other targets are passed over. Empty when no call
// names the target.
//
// Thread-safety: pure function.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::architecture {

std::vector<std::string> linkedLibraries(std::string_view cmake, std::string_view target);

}  // namespace vantrel::architecture
