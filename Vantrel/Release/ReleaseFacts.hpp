// Vantrel/Release/ReleaseFacts.hpp
//
// What the release pipeline and the next-step hint are derived from: one plain value, read from an
// app, its metadata controller and its release readiness at once. The counts over the snapshot and the
// screenshot catalog are taken here, so the derivations are pure functions of this value and their tests are
// tables.
//
// Thread-safety: a value; from() reads the controllers and so runs on the GUI thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Core/Metadata/MetadataSnapshot.hpp"
#include "Core/Records/ReviewRecords.hpp"
#include "Core/Screenshots/ScreenshotsCatalog.hpp"
#include "Core/Stores/ManagedModels.hpp"
#include "Core/Stores/PlatformContext.hpp"

namespace vantrel::app {

class MetadataControllerInterface;
class ReleaseReadinessInterface;

struct ReleaseFacts {
    struct CatalogCounts {
        int localesWithSets = 0;  // locales whose map of display types is not empty
        int displaySizes = 0;     // distinct display types over all locales
        friend bool operator==(const CatalogCounts&, const CatalogCounts&) = default;
    };

    std::string appDisplayName;
    std::string sourceLocale = "en-US";         // resolved: see resolvedSourceLocale
    std::optional<std::string> pullingMessage;  // present while a pull runs
    std::optional<PlatformContext> context;
    int localeCount = 0;
    int overLimitCount = 0;                    // cells over their limit, every locale and field
    std::vector<std::string> overLimitFields;  // those cells, "de-DE · Description"
    int missingCount = 0;                      // empty name and description cells, every locale
    bool sourceNameEmpty = false;
    bool sourceDescriptionEmpty = false;
    int pendingCount = 0;
    int overLimitPendingCount = 0;  // of those, the ones over their limit, which Push leaves out
    std::vector<std::string> overLimitPendingFields;  // those changes, "de-DE · Description"
    std::optional<CatalogCounts> catalog;             // absent until screenshots were pulled
    std::optional<bool> buildReady;
    std::optional<bool> complianceAnswered;
    std::optional<ReviewInfoReadiness> reviewInfo;

    // Without a readiness the build's facts stay absent.
    static ReleaseFacts from(const ManagedApp& app, const MetadataControllerInterface& controller,
                             const ReleaseReadinessInterface* readiness);
    // The stored source locale when anything is left of it after trimming spaces and tabs, else "en-US".
    static std::string resolvedSourceLocale(const std::string& stored);
    // Fills the snapshot's counts and the source locale's two flags (for `sourceLocale`).
    void countSnapshot(const MetadataSnapshot& snapshot);
    static CatalogCounts countCatalog(const ScreenshotsCatalog& catalog);
};

}  // namespace vantrel::app
