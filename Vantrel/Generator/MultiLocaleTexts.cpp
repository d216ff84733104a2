/*
 * Joins counts and locale names into phrases for outcome messages.
 */
#include "Vantrel/Generator/MultiLocaleTexts.hpp"

namespace vantrel::app::MultiLocaleTexts {

std::string counted(int count, const std::string& noun) {
    // Zero takes the plural: 0 and "error" give "0 errors".
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string errorsSuffix(int errors) {
    // Starts with its own separator, so callers can append it directly.
    return errors > 0 ? " \u00B7 " + counted(errors, "error") : std::string();
}

std::string listed(const std::vector<std::string>& locales) {
    std::string list;
    for (const auto& locale : locales)
        list += (list.empty() ? "" : ", ") + locale;
    return list;
}

}  // namespace vantrel::app::MultiLocaleTexts
