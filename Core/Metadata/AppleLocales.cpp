#include "Core/Metadata/AppleLocales.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace vantrel {

std::string AppleLocales::displayName(std::string_view code) {
    UErrorCode status = U_ZERO_ERROR;
    const auto locale = icu::Locale::forLanguageTag(icu::StringPiece(code.data(), code.size()), status);
    if (U_FAILURE(status) || locale.isBogus() || *locale.getLanguage() == '\0')
        return std::string(code);
    // ICU echoes a language it has no name for; that counts as no name.
    icu::UnicodeString language;
    locale.getDisplayLanguage(icu::Locale::getDefault(), language);
    if (language == icu::UnicodeString::fromUTF8(locale.getLanguage()))
        return std::string(code);
    icu::UnicodeString name;
    locale.getDisplayName(icu::Locale::getDefault(), name);
    std::string out;
    name.toUTF8String(out);
    return out;
}

}  // namespace vantrel
