/*
 * Decides and words what the bump sheet displays, keeping nothing between calls. Typed text passes
 * through trimmedVersion() and then a chain of checks, where an empty message means it may be
 * sent. Contexts and status are handed in and come back as labels, with an absent context giving
 * no value or a placeholder.
 */
#include "Vantrel/BuildUpload/BumpVersionRules.hpp"

#include <algorithm>

#include "Core/Foundation/Text.hpp"

namespace vantrel::app::BumpVersionRules {

namespace {

QString qt(const std::string& value) {
    return QString::fromStdString(value);
}

// Plain comparison keeps this to ASCII and independent of the locale, and it accepts negative char
// values, which std::isdigit does not.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// One to three runs of ASCII digits joined by single dots, nothing else.
bool isVersionNumber(const std::string& version) {
    int runs = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = version.find('.', start);
        const std::size_t end = dot == std::string::npos ? version.size() : dot;
        if (end == start || !std::all_of(version.begin() + start, version.begin() + end, isDigit))
            return false;
        if (++runs > 3)
            return false;
        if (dot == std::string::npos)
            return true;
        start = dot + 1;
    }
}

}  // namespace

std::string trimmedVersion(const std::string& typed) {
    return text::trimmedWhiteSpace(typed);
}

QString validationMessage(const std::string& typed, const std::optional<PlatformContext>& live) {
    const std::string version = trimmedVersion(typed);
    if (version.empty())
        return QStringLiteral("Enter a version.");
    if (!isVersionNumber(version))
        return QStringLiteral("Use semver format (e.g. 2.4.3).");
    // Equality of text, with no ordering check here; without a live version there is nothing to
    // compare and any well-formed number passes.
    if (live && live->versionString == version)
        return QStringLiteral("This is the same as the live version \u2014 bump higher.");
    return {};
}

std::optional<PlatformContext> unreleasedContext(const std::optional<PlatformContext>& selected,
                                                 const std::vector<PlatformContext>& available) {
    if (!selected)
        return std::nullopt;
    for (const auto& context : available)
        if (context.platform == selected->platform &&
            context.stateClass == AppStoreVersionStateClass::editable)
            return context;
    return std::nullopt;
}

std::optional<QString> contextLine(const std::string& appName,
                                   const std::optional<PlatformContext>& selected) {
    if (!selected)
        return std::nullopt;
    return qt(appName) + QStringLiteral(" \u00b7 ") + qt(std::string(displayName(selected->platform))) +
           QStringLiteral(" \u00b7 creates a new App Store version");
}

QString versionText(const std::optional<PlatformContext>& context) {
    if (!context)
        return QStringLiteral("nothing on the App Store yet");
    return QStringLiteral("v") + qt(context->versionString);
}

QString progressText(const OperationStatus& status) {
    if (status.kind != OperationStatus::Kind::pushing)
        return {};
    // A status of 1 out of 2 with "Refreshing contexts…" reads "1/2 · Refreshing contexts…".
    return QString::number(status.completed) + QStringLiteral("/") + QString::number(status.total) +
           QStringLiteral(" \u00b7 ") + qt(status.message);
}

QString outcomeText(const VersionBumpInterface::BumpVersionOutcome& outcome) {
    return outcome.success ? qt(outcome.message) : QStringLiteral("Bump failed. ") + qt(outcome.message);
}

}  // namespace vantrel::app::BumpVersionRules
