#include "Core/Build/XcodeVersionBumper.hpp"

#include <sys/stat.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "Core/Build/ToolPaths.hpp"
#include "Core/Build/XcodeVersionError.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel {
namespace {

constexpr const char* kMarketingVersion = "MARKETING_VERSION";
constexpr const char* kBuildNumber = "CURRENT_PROJECT_VERSION";

struct Project {
    std::filesystem::path url;
    std::filesystem::path folder;
};

// The common opening: the project must exist; agvtool runs in the folder holding it.
Project guardProjectExists(const std::filesystem::path& projectURL) {
    std::error_code error;
    if (!std::filesystem::exists(projectURL, error))
        throw XcodeVersionError::projectNotFound(projectURL.string());
    auto url = projectURL;
    if (!url.has_filename())
        url = url.parent_path();
    return Project{url, url.parent_path()};
}

// Refuses what agvtool would take as an option, and what the project file could not hold so that it
// reads back: the setting's value ends at a quotation mark or a semicolon.
std::string checkedValue(const std::string& given, std::string_view what) {
    auto value = text::trimmedWhiteSpace(given);
    bool refused = value.empty() || value.front() == '-';
    for (const unsigned char c : value)
        refused = refused || c < 0x20 || c == 0x7F || c == '"' || c == '\\' || c == ';';
    if (refused)
        throw XcodeVersionError::agvtoolFailed("refused " + std::string(what) + " \"" + value +
                                               "\": it is empty, begins with \"-\" or holds a control "
                                               "character, a quotation mark, a backslash or a semicolon");
    return value;
}

// A whole signed 64-bit decimal: an optional sign, then digits only.
std::optional<std::int64_t> parseInt64(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool isSignedDigits(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

XcodeVersionError classifyFailure(const ProcessRunner::Result& result) {
    const auto joined = result.stdoutTail + "\n" + result.stderrTail;
    // A killed agvtool said nothing about the project, whatever it wrote before.
    if (result.terminationSignal != 0)
        return XcodeVersionError::agvtoolFailed(withEnding(result.stderrTail, result));
    const auto lower = text::lowercased(joined);
    if (lower.find("does not use a versioning system") != std::string::npos ||
        lower.find("not configured to use a versioning system") != std::string::npos)
        return XcodeVersionError::agvtoolNotApplicable(
            "the project's Versioning System build setting isn't \"Apple Generic\"");
    if (lower.find("could not find") != std::string::npos && lower.find("info.plist") != std::string::npos)
        return XcodeVersionError::agvtoolNotApplicable(
            "Info.plist isn't using $(MARKETING_VERSION) / $(CURRENT_PROJECT_VERSION) substitutions");
    return XcodeVersionError::agvtoolFailed(result.stderrTail.empty() ? joined : result.stderrTail);
}

// Throws agvtoolFailed as it is; gives back agvtoolNotApplicable for the fallback edit.
void requireNotApplicable(const ProcessRunner::Result& result) {
    auto error = classifyFailure(result);
    if (error.kind() != XcodeVersionError::Kind::agvtoolNotApplicable)
        throw error;
}

std::optional<std::filesystem::path> locatePBXProj(const Project& project) {
    std::error_code error;
    if (auto inside = project.url / "project.pbxproj"; std::filesystem::exists(inside, error))
        return inside;
    std::filesystem::directory_iterator entries(project.folder, error);
    if (error)
        return std::nullopt;
    for (const auto& entry : entries) {
        if (entry.path().extension() != ".xcodeproj")
            continue;
        if (auto candidate = entry.path() / "project.pbxproj"; std::filesystem::exists(candidate, error))
            return candidate;
        return std::nullopt;
    }
    return std::nullopt;
}

std::unique_ptr<icu::RegexPattern> settingPattern(std::string_view name, bool capture) {
    const std::string source = "\\b\\Q" + std::string(name) + "\\E\\s*=\\s*\"?" +
                               (capture ? "([^\";\\n]+?)" : "[^\";\\n]+?") + "\"?\\s*;";
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(source), 0, parseError, status));
    if (U_FAILURE(status))
        throw std::logic_error("bad setting pattern");
    return pattern;
}

icu::UnicodeString readProjectFile(const std::filesystem::path& pbxproj) {
    const auto bytes = files::readFileIfExists(pbxproj);
    if (!bytes)
        throw files::FileError(pbxproj, "No such file or directory");
    text::requireValidUTF8(*bytes, pbxproj.string());
    return icu::UnicodeString::fromUTF8(*bytes);
}

std::optional<std::string> readPBXValue(std::string_view name, const std::filesystem::path& pbxproj) {
    const auto content = readProjectFile(pbxproj);
    UErrorCode status = U_ZERO_ERROR;
    const auto pattern = settingPattern(name, true);  // outlives its matcher
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(content, status));
    if (U_FAILURE(status) || !matcher->find())
        return std::nullopt;
    std::string value;
    matcher->group(1, status).toUTF8String(value);
    value = text::trimmedHorizontal(value);
    if (U_FAILURE(status) || value.empty())
        return std::nullopt;
    return value;
}

void setPBXValue(std::string_view name, const std::string& value, const std::filesystem::path& pbxproj) {
    const auto content = readProjectFile(pbxproj);
    // checkedValue let no quotation mark, backslash or semicolon through.
    const std::string replacement = std::string(name) + " = \"" + value + "\";";
    // Taken literally: "$" has no special meaning in the replacement.
    std::string literal;
    for (const char c : replacement) {
        if (c == '\\' || c == '$')
            literal += '\\';
        literal += c;
    }
    UErrorCode status = U_ZERO_ERROR;
    const auto pattern = settingPattern(name, false);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(content, status));
    if (U_FAILURE(status) || !matcher->find())
        throw XcodeVersionError::agvtoolNotApplicable(
            std::string(name) +
            " not found in project.pbxproj \u2014 the version may be hardcoded in Info.plist instead. Edit "
            "Info.plist directly or add " +
            std::string(name) + " to the target's build settings.");
    matcher->reset();
    const auto replaced = matcher->replaceAll(icu::UnicodeString::fromUTF8(literal), status);
    if (U_FAILURE(status))
        throw std::logic_error("replacement failed");
    std::string out;
    replaced.toUTF8String(out);
    struct stat existing {};
    const mode_t mode = ::stat(pbxproj.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    files::writeFileAtomically(pbxproj, out, mode);
}

std::string fallbackSet(const Project& project, std::string_view name, const std::string& value,
                        const std::string& missingReason) {
    const auto pbxproj = locatePBXProj(project);
    if (!pbxproj)
        throw XcodeVersionError::agvtoolNotApplicable(missingReason);
    setPBXValue(name, value, *pbxproj);
    auto readBack = readPBXValue(name, *pbxproj);
    if (readBack != value)
        throw XcodeVersionError::readVerificationFailed(value, std::move(readBack));
    return *readBack;
}

std::optional<std::string> quotedVersion(const std::string& report) {
    std::size_t at = 0;
    while ((at = report.find("of \"", at)) != std::string::npos) {
        const auto start = at + 4;
        const auto end = report.find('"', start);
        if (end == std::string::npos)
            return std::nullopt;
        if (end > start)
            return report.substr(start, end - start);
        at = start;
    }
    return std::nullopt;
}

// A value that names build settings, as an Info.plist does ("$(MARKETING_VERSION)", "${NAME}"), is
// not a version: each reference is replaced by that setting's value in the project file, references
// in that value too, a few levels deep. Absent when a reference cannot be resolved.
std::optional<std::string> resolvedSettings(std::string value,
                                            const std::optional<std::filesystem::path>& pbxproj) {
    constexpr int kMaxReferences = 16;
    for (int resolved = 0; resolved <= kMaxReferences; ++resolved) {
        const auto open = value.find('$');
        if (open == std::string::npos)
            return value;
        if (resolved == kMaxReferences || !pbxproj || open + 1 >= value.size())
            return std::nullopt;
        const char closing = value[open + 1] == '(' ? ')' : value[open + 1] == '{' ? '}' : '\0';
        const auto close = closing ? value.find(closing, open + 2) : std::string::npos;
        if (close == std::string::npos)
            return std::nullopt;
        const auto name = value.substr(open + 2, close - open - 2);
        if (name.empty() ||
            name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") !=
                std::string::npos)
            return std::nullopt;
        const auto setting = readPBXValue(name, *pbxproj);
        if (!setting)
            return std::nullopt;
        value.replace(open, close - open + 1, *setting);
    }
    return std::nullopt;
}

// The marketing version agvtool's report names, its build-setting references resolved.
std::optional<std::string> reportedMarketingVersion(const Project& project, const std::string& report) {
    auto version = quotedVersion(report);
    if (!version || version->find('$') == std::string::npos)
        return version;
    return resolvedSettings(std::move(*version), locatePBXProj(project));
}

// One more than the build number: a dotted number in its last component, anything unreadable from 0.
// A number too large to raise fails rather than wrapping or starting again at 1.
std::string raised(const std::string& current) {
    std::string head;
    std::string_view last = current;
    const auto dot = current.rfind('.');
    if (dot != std::string::npos && dot + 1 < current.size() && current.front() != '.' &&
        current.find_first_not_of("0123456789.") == std::string::npos) {
        head = current.substr(0, dot + 1);
        last = std::string_view(current).substr(dot + 1);
    }
    const auto number = parseInt64(last);
    if ((!number && isSignedDigits(last)) || number == std::numeric_limits<std::int64_t>::max())
        throw XcodeVersionError::agvtoolFailed("build number " + current + " is too large to be raised");
    if (!number)
        return "1";
    return head + std::to_string(*number + 1);
}

}  // namespace

ProcessRunner::Result XcodeVersionBumper::runAgvtool(std::vector<std::string> arguments,
                                                     const std::filesystem::path& folder,
                                                     std::stop_token stop) const {
    arguments.insert(arguments.begin(), "agvtool");
    return runner_->run(tools::xcrunPath(), arguments, std::nullopt, folder, onLine_, stop);
}

std::optional<std::string> XcodeVersionBumper::parseAgvtoolBuildNumber(std::string_view report) {
    for (const auto piece : text::lines(report)) {
        const auto line = text::trimmedWhiteSpace(piece);
        if (line.empty())
            continue;
        if (parseInt64(line))
            return line;
        if (line.find_first_not_of("0123456789.") == std::string::npos &&
            line.find_first_not_of('.') != std::string::npos)
            return line;
    }
    return std::nullopt;
}

std::optional<std::string> XcodeVersionBumper::readMarketingVersion(const std::filesystem::path& projectURL,
                                                                    std::stop_token stop) const {
    const auto project = guardProjectExists(projectURL);
    const auto result = runAgvtool({"what-marketing-version"}, project.folder, stop);
    if (result.succeeded && quotedVersion(result.stdoutTail))
        return reportedMarketingVersion(project, result.stdoutTail);
    const auto pbxproj = locatePBXProj(project);
    return pbxproj ? readPBXValue(kMarketingVersion, *pbxproj) : std::nullopt;
}

std::string XcodeVersionBumper::setMarketingVersion(const std::string& version,
                                                    const std::filesystem::path& projectURL,
                                                    std::stop_token stop) const {
    const auto project = guardProjectExists(projectURL);
    const auto value = checkedValue(version, "version");
    const auto result = runAgvtool({"new-marketing-version", value}, project.folder, stop);
    if (!result.succeeded) {
        requireNotApplicable(result);
    } else if (reportedMarketingVersion(
                   project, runAgvtool({"what-marketing-version"}, project.folder, stop).stdoutTail) ==
               value) {
        return value;
    }
    return fallbackSet(project, kMarketingVersion, value,
                       "couldn't locate project.pbxproj alongside " + project.url.filename().string() +
                           " for the fallback edit");
}

std::optional<std::string> XcodeVersionBumper::readBuildNumber(const std::filesystem::path& projectURL,
                                                               std::stop_token stop) const {
    const auto project = guardProjectExists(projectURL);
    const auto result = runAgvtool({"what-version"}, project.folder, stop);
    if (result.succeeded)
        if (auto number = parseAgvtoolBuildNumber(result.stdoutTail))
            return number;
    const auto pbxproj = locatePBXProj(project);
    return pbxproj ? readPBXValue(kBuildNumber, *pbxproj) : std::nullopt;
}

std::string XcodeVersionBumper::setBuildNumber(const std::string& number,
                                               const std::filesystem::path& projectURL,
                                               std::stop_token stop) const {
    const auto project = guardProjectExists(projectURL);
    const auto value = checkedValue(number, "build number");
    const auto result = runAgvtool({"new-version", "-all", value}, project.folder, stop);
    if (!result.succeeded) {
        requireNotApplicable(result);
    } else if (parseAgvtoolBuildNumber(runAgvtool({"what-version"}, project.folder, stop).stdoutTail) ==
               value) {
        return value;
    }
    return fallbackSet(project, kBuildNumber, value,
                       "couldn't locate project.pbxproj for fallback build-number set");
}

std::string XcodeVersionBumper::incrementBuildNumber(const std::filesystem::path& projectURL,
                                                     std::stop_token stop) const {
    const auto project = guardProjectExists(projectURL);
    const auto result = runAgvtool({"next-version", "-all"}, project.folder, stop);
    if (!result.succeeded) {
        requireNotApplicable(result);
    } else if (auto number =
                   parseAgvtoolBuildNumber(runAgvtool({"what-version"}, project.folder, stop).stdoutTail)) {
        return *number;
    }
    const auto pbxproj = locatePBXProj(project);
    if (!pbxproj)
        throw XcodeVersionError::agvtoolNotApplicable(
            "couldn't locate project.pbxproj for fallback build-number bump");
    const auto next = raised(readPBXValue(kBuildNumber, *pbxproj).value_or("0"));
    return fallbackSet(project, kBuildNumber, next,
                       "couldn't locate project.pbxproj for fallback build-number bump");
}

}  // namespace vantrel
