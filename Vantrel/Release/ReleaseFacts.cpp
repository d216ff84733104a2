/*
 * Collects the facts about one app's release into a plain value. from() resolves the source
 * locale, copies what the controller reports, counts the snapshot, the pending changes and the
 * screenshot catalog, and adds the build's facts when a readiness is given. Later changes in the
 * controllers do not reach the value.
 */
#include "Vantrel/Release/ReleaseFacts.hpp"

#include <set>

#include "Vantrel/Metadata/FieldLabel.hpp"
#include "Vantrel/Metadata/MetadataControllerInterface.hpp"
#include "Vantrel/Session/ReleaseReadinessInterface.hpp"

namespace vantrel::app {

namespace {

std::string fieldName(const std::string& locale, FieldType field) {
    return locale + " \u00B7 " + fieldLabel(field).toStdString();
}

}  // namespace

// A stored " \t" or an empty text gives "en-US"; a stored "de-DE" comes back as it is.
std::string ReleaseFacts::resolvedSourceLocale(const std::string& stored) {
    const auto first = stored.find_first_not_of(" \t");
    return first == std::string::npos ? std::string("en-US") : stored;
}

// Resets its counters and list first, so a repeated call does not add to old numbers. sourceLocale
// must be set before, because the two flags at the end look up its cells.
void ReleaseFacts::countSnapshot(const MetadataSnapshot& snapshot) {
    using Status = MetadataSnapshot::CellStatus;
    localeCount = static_cast<int>(snapshot.locales().size());
    overLimitCount = 0;
    overLimitFields.clear();
    missingCount = 0;
    for (const auto& locale : snapshot.locales()) {
        for (const FieldType field : kAllFieldTypes)
            if (snapshot.cell(locale, field).status == Status::overLimit) {
                ++overLimitCount;
                overLimitFields.push_back(fieldName(locale, field));
            }
        // Only these two fields count as missing. A locale with both empty adds 2, one with just
        // an empty description adds 1.
        for (const FieldType field : {FieldType::name, FieldType::description})
            if (snapshot.cell(locale, field).status == Status::empty)
                ++missingCount;
    }
    sourceNameEmpty = snapshot.cell(sourceLocale, FieldType::name).status == Status::empty;
    sourceDescriptionEmpty = snapshot.cell(sourceLocale, FieldType::description).status == Status::empty;
}

// Two locales that both have display type A, one of them also B, give localesWithSets 2 and
// displaySizes 2, since the set keeps each type once. A locale with an empty map adds to neither.
ReleaseFacts::CatalogCounts ReleaseFacts::countCatalog(const ScreenshotsCatalog& catalog) {
    CatalogCounts counts;
    std::set<std::string> sizes;
    for (const auto& [locale, displayTypes] : catalog.sets) {
        if (!displayTypes.empty())
            ++counts.localesWithSets;
        for (const auto& [displayType, entries] : displayTypes)
            sizes.insert(displayType);
    }
    counts.displaySizes = static_cast<int>(sizes.size());
    return counts;
}

ReleaseFacts ReleaseFacts::from(const ManagedApp& app, const MetadataControllerInterface& controller,
                                const ReleaseReadinessInterface* readiness) {
    ReleaseFacts facts;
    facts.appDisplayName = app.displayName;
    // Must precede countSnapshot(), which reads this locale.
    facts.sourceLocale = resolvedSourceLocale(app.sourceLocale);
    if (controller.status().kind == OperationStatus::Kind::pulling)
        facts.pullingMessage = controller.status().message;
    facts.context = controller.selectedContext();
    facts.countSnapshot(controller.snapshot());
    facts.pendingCount = static_cast<int>(controller.pending().size());
    for (const auto& change : controller.pending())
        if (change.isOverLimit()) {
            ++facts.overLimitPendingCount;
            facts.overLimitPendingFields.push_back(fieldName(change.locale(), change.field()));
        }
    if (const auto& catalog = controller.screenshotsCatalog())
        facts.catalog = countCatalog(*catalog);
    if (readiness) {
        facts.buildReady = readiness->editableBuildIsReady();
        facts.complianceAnswered = readiness->editableBuildComplianceAnswered();
        facts.reviewInfo = readiness->reviewInfo();
    }
    return facts;
}

}  // namespace vantrel::app
