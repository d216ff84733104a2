// Vantrel/Generator/Editing/EditorMode.hpp
//
// Which canvas of a slide the editor edits: the source design, or the copy of one locale (which need
// not exist yet: the first edit creates it). Equal by case and locale.
//
// Thread-safety: values.
#pragma once

#include <optional>
#include <string>

namespace vantrel::app {

struct EditorMode {
    std::optional<std::string> variantLocale;  // none: the source

    static EditorMode source() { return {}; }
    static EditorMode variant(std::string locale) { return EditorMode{std::move(locale)}; }
    bool isVariant() const { return variantLocale.has_value(); }

    friend bool operator==(const EditorMode&, const EditorMode&) = default;
};

}  // namespace vantrel::app
