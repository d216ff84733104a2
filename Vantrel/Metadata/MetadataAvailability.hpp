// Vantrel/Metadata/MetadataAvailability.hpp
//
// Which metadata actions may start and, where the user needs it, why not: pure rules over the facts
// the metadata controller holds (busy, folder, identifiers, selection, pending edits, build state,
// snapshot). The controller's can... and ...Reason members forward here with its current facts; the
// views show the reason as the control's help text.
//
// Thread-safety: pure functions over values.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Core/Metadata/MetadataSnapshot.hpp"
#include "Core/Stores/PlatformContext.hpp"

namespace vantrel::app {

struct MetadataFacts {
    bool busy = false;  // the session's status, or a screenshot transfer beside it
    // Busy only with a screenshot pull, which a pull of the texts may run beside; false when not busy.
    bool busyOnlyPullingScreenshots = false;
    bool hasFolder = false;
    std::string folderProblem;  // why the folder could not be found, when known
    std::string appStoreId;     // as stored
    std::string bundleId;       // as stored
    std::optional<PlatformContext> selected;
    std::vector<PlatformContext> contexts;
    std::size_t pendingCount = 0;
    std::optional<bool> buildReady;
    std::optional<std::string> buildCheckFailure;  // why the last build check failed, while unknown
    const MetadataSnapshot* snapshot = nullptr;
    std::string sourceLocale = "en-US";
};

namespace MetadataAvailability {

bool canPull(const MetadataFacts& facts);
std::optional<std::string> pullDisabledReason(const MetadataFacts& facts);
bool canPush(const MetadataFacts& facts);
std::optional<std::string> pushDisabledReason(const MetadataFacts& facts);
bool canSubmitForReview(const MetadataFacts& facts);
std::optional<std::string> submitDisabledReason(const MetadataFacts& facts);
bool canExpandEnglish(const MetadataFacts& facts);
bool canTranslate(const MetadataFacts& facts);
bool canBumpVersion(const MetadataFacts& facts);
std::optional<std::string> bumpDisabledReason(const MetadataFacts& facts);
bool canPushScreenshots(const MetadataFacts& facts);
std::optional<std::string> screenshotsPushDisabledReason(const MetadataFacts& facts);

// The live context of the selected platform; none without a selection.
std::optional<PlatformContext> liveContext(const MetadataFacts& facts);
// The live version with its last number raised ("1.4" gives "1.5.0"; a number at the 64-bit limit
// stays at it); "1.0.0" without one.
std::string suggestedNextVersion(const std::optional<PlatformContext>& live);

}  // namespace MetadataAvailability

}  // namespace vantrel::app
