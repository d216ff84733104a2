#include "Server/Release/SubmissionSteps.hpp"

#include <chrono>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Text.hpp"
#include "Server/Foundation/ServerLog.hpp"
#include "Server/Tools/Tool.hpp"

namespace vantrel::mcp {

std::string shortId(const std::string& id) {
    return text::graphemePrefix(id, 8);
}

std::string buildLabel(const ASCResource<BuildAttributes>& build) {
    return build.attributes.version.value_or(shortId(build.id));
}

std::string appLabel(const ASCResource<ASCAppAttributes>& app) {
    if (app.attributes.name)
        return *app.attributes.name;
    return app.attributes.bundleId.value_or(app.id);
}

JSON appNameAndBundle(const ASCResource<ASCAppAttributes>& app) {
    return JSON{{"name", app.attributes.name.value_or("")},
                {"bundleId", app.attributes.bundleId.value_or("")}};
}

bool isDuplicateFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ASCError& error) {
        if (error.kind() != ASCError::Kind::apiErrors)
            return false;
        for (const auto& item : error.errors()) {
            if (item.code.value_or("").find("INVALID.DUPLICATE") != std::string::npos)
                return true;
        }
        return false;
    } catch (...) {
        return false;
    }
}

void declareComplianceStep(const ASCClientProtocol& client, const ASCResource<BuildAttributes>& build,
                           bool declare, std::vector<std::string>& report) {
    const std::string label = buildLabel(build);
    if (build.attributes.usesNonExemptEncryption) {
        report.push_back("✓ Build #" + label + " compliance already declared");
        return;
    }
    if (!declare) {
        report.push_back("ℹ Export compliance of build #" + label +
                         " left to you: automatic declaration is off in this app's Build & Ship settings");
        return;
    }
    try {
        client.setBuildEncryptionExempt(build.id);
        report.push_back("✓ Declared usesNonExemptEncryption=false on build #" + label);
    } catch (const std::exception& error) {
        report.push_back(std::string("✗ Could not PATCH compliance: ") + error.what());
    }
}

namespace {

std::string word(const std::optional<BuildProcessingState>& state) {
    return state ? std::string(rawValue(*state)) : std::string();
}

}  // namespace

ASCResource<BuildAttributes> waitForValidBuild(const ASCClientProtocol& client, const BuildWait& wait,
                                               const WaitTexts& texts, const PollPacing& pacing) {
    const TimePoint start = pacing.clock->now();
    std::optional<BuildProcessingState> last;
    for (;;) {
        if (pacing.stop.stop_requested())
            throw ASCError::cancelled();
        const auto builds =
            client.getRecentBuilds(wait.appId, wait.platform, wait.marketingVersion, wait.limit);

        const ASCResource<BuildAttributes>* watched = nullptr;
        for (const auto& build : builds) {
            const bool counts = !wait.buildNumber || build.attributes.version == wait.buildNumber;
            if (!counts)
                continue;
            if (build.attributes.state() == BuildProcessingState::valid)
                return build;
            if (!watched)
                watched = &build;
        }
        // Without a build number the newest build is the one watched, whatever its state.
        if (!wait.buildNumber && !builds.empty())
            watched = &builds.front();

        std::optional<BuildProcessingState> current = last;
        if (watched && watched->attributes.processingState)
            current = watched->attributes.state();

        if (current == BuildProcessingState::failed || current == BuildProcessingState::invalid)
            throw ToolError::badArgument(texts.terminal(word(current)));
        if (!wait.waitForProcessing)
            throw ToolError::badArgument(texts.noWait(current ? word(current) : "no build"));
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::seconds>(pacing.clock->now() - start).count();
        if (wait.maxWaitSec <= elapsed)
            throw ToolError::badArgument(texts.timedOut(current ? word(current) : "no build indexed yet"));

        log(texts.logPrefix + ": newest=" + (current ? word(current) : "none") + ", sleeping " +
            std::to_string(wait.pollIntervalSec) + "s");
        // A stopped pause is noticed by the check at the top.
        pacing.sleeper->sleep(static_cast<double>(wait.pollIntervalSec), pacing.stop);
        last = current;
    }
}

}  // namespace vantrel::mcp
