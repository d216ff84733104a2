// tests/support/ScopedICULocale.hpp
//
// ICU's default locale for the life of the object (display names and formats follow it), the one
// before put back at its end. Header-only.
//
// Thread-safety: ICU's default is process-wide; one test at a time.
#pragma once

#include <unicode/locid.h>

namespace vantrel::testing {

class ScopedICULocale {
public:
    explicit ScopedICULocale(const char* name) : previous_(icu::Locale::getDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
    }
    ~ScopedICULocale() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(previous_, status);
    }
    ScopedICULocale(const ScopedICULocale&) = delete;
    ScopedICULocale& operator=(const ScopedICULocale&) = delete;

private:
    icu::Locale previous_;
};

}  // namespace vantrel::testing
