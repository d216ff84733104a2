#include "Vantrel/Generator/MultiLocaleTexts.hpp"

namespace vantrel::app::MultiLocaleTexts {

std::string counted(int count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string errorsSuffix(int errors) {
    return errors > 0 ? " \u00B7 " + counted(errors, "error") : std::string();
}

}  // namespace vantrel::app::MultiLocaleTexts
