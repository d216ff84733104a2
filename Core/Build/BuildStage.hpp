// Core/Build/BuildStage.hpp
//
// The steps of shipping a build, in order; the last is the callers' own work after the upload.
//
// Thread-safety: constants.
#pragma once

#include <array>
#include <string_view>

namespace vantrel {

enum class BuildStage { preflight, archiving, exporting, uploading, attaching };

inline constexpr std::array<BuildStage, 5> kAllBuildStages{BuildStage::preflight, BuildStage::archiving,
                                                           BuildStage::exporting, BuildStage::uploading,
                                                           BuildStage::attaching};

std::string_view rawValue(BuildStage stage);

}  // namespace vantrel
