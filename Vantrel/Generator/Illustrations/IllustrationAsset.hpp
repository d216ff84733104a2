// Vantrel/Generator/Illustrations/IllustrationAsset.hpp
//
// One picture of the illustration library: "b:" (shipped) or "u:" (the user's folder) and its path as
// the id, the file name without its extension with "-" and "_" as spaces, the lower-cased name of the
// folder holding it ("uncategorized" directly in the scanned root), the file, and whether it is shipped.
//
// Thread-safety: values.
#pragma once

#include <filesystem>
#include <string>

namespace vantrel::app {

struct IllustrationAsset {
    std::string id;
    std::string displayName;
    std::string category;
    std::filesystem::path url;
    bool isBundled = false;

    friend bool operator==(const IllustrationAsset&, const IllustrationAsset&) = default;
};

}  // namespace vantrel::app
