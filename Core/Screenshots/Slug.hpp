// Core/Screenshots/Slug.hpp
//
// The slug of a title, used for a new app's slug and for the names of generated screenshot files:
// lower-cased, transliterated to Latin, marks removed, then only a-z, 0-9 and single hyphens between
// runs, with no hyphen at either end. A letter still outside ASCII after the transforms splits the
// word there. May be empty. Never fails (when ICU cannot transform, the lower-cased text is used).
//
// Thread-safety: a pure function.
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

std::string asSlug(std::string_view text);

}  // namespace vantrel
