// Core/Build/BuildConfig.hpp
//
// What archiving, exporting and uploading one app for one platform needs, as the application saves it
// and the server reads it. JSON: all eight keys are always written; when reading, a missing or null key
// takes its default, a key of the wrong type or an unknown platform fails the whole object
// (JSONDecodeError), unknown keys are ignored.
//
// Thread-safety: plain value.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "Core/Build/TargetPlatform.hpp"
#include "Core/Foundation/JSON.hpp"

namespace vantrel {

struct BuildConfig {
    std::string projectPath;
    std::string scheme;
    std::string configuration = "Release";
    std::string exportMethod = "app-store";
    bool autoDeclareEncryptionExempt = true;
    bool autoAttachBuildToVersion = true;
    TargetPlatform platform = TargetPlatform::iOS;
    bool autoIncrementBuildNumber = true;

    // Project path and scheme both non-empty after trimming spaces and tabs (line ends stay).
    bool isComplete() const;
    // The trimmed project path without trailing separators; absent when it is empty.
    std::optional<std::filesystem::path> projectURL() const;
    // The configuration a build is made with: "Release" for an empty field (no trimming), as the
    // form's placeholder says.
    std::string effectiveConfiguration() const;

    friend bool operator==(const BuildConfig&, const BuildConfig&) = default;
};

JSON toJSON(const BuildConfig& config);
void from_json(const JSONReader& reader, BuildConfig& out);

}  // namespace vantrel
