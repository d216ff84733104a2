/*
 * Turns contexts, snapshots and operation states into the labels, tooltips and yes-or-no answers
 * of the app screen, keeping nothing between calls. The view model picks the editable context here
 * first and hands it on to the label and help-text functions, so all three speak of the same
 * version. Counts and translation gaps are read from the snapshot cell by cell.
 */
#include "Vantrel/AppDetail/AppDetailRules.hpp"

#include <cmath>

namespace vantrel::app::AppDetailRules {

namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

}  // namespace

// One pass serves both choices: the first editable context is only remembered while the search
// goes on for one on the selected platform. With editable iOS, then editable macOS, and macOS
// selected, iOS is stored but macOS is returned. The selected context itself may be locked, since
// only its platform is compared.
std::optional<PlatformContext> editableContext(const std::vector<PlatformContext>& available,
                                               const std::optional<PlatformContext>& selected) {
    std::optional<PlatformContext> first;
    for (const auto& context : available) {
        if (!context.isEditable())
            continue;
        if (selected && context.platform == selected->platform)
            return context;
        if (!first)
            first = context;
    }
    return first;
}

QString releaseLabel(const std::optional<PlatformContext>& editable) {
    if (editable && !editable->versionString.empty())
        return QStringLiteral("Release v") + text(editable->versionString);
    return QStringLiteral("Release");
}

QString releaseHelpText(const std::optional<PlatformContext>& editable,
                        const std::vector<PlatformContext>& available,
                        const std::optional<PlatformContext>& selected) {
    if (editable)
        return QStringLiteral("Configure + run xcodebuild archive → export → upload to App Store Connect");
    if (selected) {
        // Only the first locked context on the selected platform is asked for its reason; if it
        // has none, the loop ends and the general advice below is used.
        for (const auto& context : available) {
            if (context.platform != selected->platform || !context.isLockedByReview())
                continue;
            if (const auto reason = context.lockReason())
                return text(*reason);
            break;
        }
    }
    return QStringLiteral(
        "No editable version on App Store Connect. Click the + button → Bump version to create one, then "
        "come back here to ship a build.");
}

bool targetLocaleLacksTranslation(const MetadataSnapshot& snapshot, const std::string& sourceLocale) {
    using Status = MetadataSnapshot::CellStatus;
    for (const auto& locale : snapshot.locales()) {
        if (locale == sourceLocale)
            continue;
        for (const FieldType field : {FieldType::description, FieldType::promotionalText,
                                      FieldType::releaseNotes, FieldType::keywords}) {
            // Text over its limit does not count as a gap. A folder that holds just the source
            // locale has no target to look at and yields false.
            const Status status = snapshot.cell(locale, field).status;
            if (status == Status::notPulled || status == Status::empty)
                return true;
        }
    }
    return false;
}

QString lastPullChipText(const MetadataSnapshot& snapshot) {
    using Status = MetadataSnapshot::CellStatus;
    const auto locales = static_cast<long long>(snapshot.locales().size());
    long long fields = 0;
    for (const auto& locale : snapshot.locales())
        for (const FieldType field : kAllFieldTypes) {
            const Status status = snapshot.cell(locale, field).status;
            // Over-limit text is still text: one locale with three ok cells and one overLimit cell
            // reads "1 locale · 4 fields".
            fields += status == Status::ok || status == Status::overLimit ? 1 : 0;
        }
    return QStringLiteral("%1 locale%2 · %3 field%4")
        .arg(locales)
        .arg(locales == 1 ? QString() : QStringLiteral("s"))
        .arg(fields)
        .arg(fields == 1 ? QString() : QStringLiteral("s"));
}

QString platformSymbol(ASCPlatform platform) {
    switch (platform) {
        case ASCPlatform::iOS:
            return QStringLiteral("iphone");
        case ASCPlatform::macOS:
            return QStringLiteral("macbook");
        case ASCPlatform::tvOS:
            return QStringLiteral("appletv");
        case ASCPlatform::visionOS:
            return QStringLiteral("visionpro");
    }
    // Reached only for a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when a new platform has no symbol.
    return QStringLiteral("iphone");
}

QString pullReplacesEditsQuestion(std::size_t count) {
    return QStringLiteral("Replace %1 unpushed local edit%2?")
        .arg(static_cast<qulonglong>(count))
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString statusLine(const OperationStatus& status) {
    switch (status.kind) {
        case OperationStatus::Kind::idle:
            return {};
        case OperationStatus::Kind::pulling:
        case OperationStatus::Kind::translating:
        case OperationStatus::Kind::pushing:
            // Without a fraction the bare message is shown. A fraction of 0.426 gives 42.6, which
            // rounds to 43, so the line ends in "(43%)".
            if (const auto fraction = status.fraction())
                return QStringLiteral("%1 (%2%)")
                    .arg(QString::fromStdString(status.message))
                    .arg(std::lround(*fraction * 100));
            return QString::fromStdString(status.message);
        case OperationStatus::Kind::completed:
            return QString::fromStdString(status.message);
        case OperationStatus::Kind::failed:
            return QStringLiteral("Failed: ") + QString::fromStdString(status.message);
    }
    return {};
}

}  // namespace vantrel::app::AppDetailRules
