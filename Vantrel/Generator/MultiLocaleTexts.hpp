// Vantrel/Generator/MultiLocaleTexts.hpp
//
// The words the outcomes of a render into every locale and of an Export All share: a count with its
// noun ("1 PNG", "3 locale variants") and the errors after a message (" · 2 errors", nothing without
// any), and a list of locales ("fr-CA, ja").
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <vector>

namespace vantrel::app::MultiLocaleTexts {

std::string counted(int count, const std::string& noun);
std::string errorsSuffix(int errors);
std::string listed(const std::vector<std::string>& locales);

}  // namespace vantrel::app::MultiLocaleTexts
