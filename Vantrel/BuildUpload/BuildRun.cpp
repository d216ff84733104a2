/*
 * Takes one build from the tool check to the finished upload, filling a Result on the way so that
 * a failure keeps what earlier steps produced. run() wraps runSteps() and turns whatever it throws
 * into the result's error. Inside, versions are settled before the archive, the archive feeds the
 * export, and the export feeds the upload. Once the upload is through, only the watch's client is
 * still made, and trouble there is reported apart from the error.
 */
#include "Vantrel/BuildUpload/BuildRun.hpp"

#include "Core/Build/BuildError.hpp"
#include "Core/Build/BuildPlan.hpp"
#include "Core/Build/KeyStaging.hpp"
#include "Core/Build/XcodeVersionBumper.hpp"
#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Log.hpp"
#include "Vantrel/BuildUpload/VersionPreflight.hpp"

namespace vantrel::app {

namespace {

const Logger& logger() {
    static const Logger instance(std::string(kLogSubsystem), "BuildController");
    return instance;
}

// Called between steps, because a step may return normally although a stop came in while it ran.
void checkStop(std::stop_token stop) {
    if (stop.stop_requested())
        throw BuildRun::Cancelled();
}

}  // namespace

BuildRun::BuildRun(Inputs inputs, Services services)
    : inputs_(std::move(inputs)), services_(std::move(services)) {}

BuildRun::Result BuildRun::run(std::stop_token stop) const {
    Result result;
    try {
        runSteps(result, stop);
    } catch (...) {
        // The stop token decides, not the type of the exception: once a stop is requested,
        // whatever was thrown is reported as Cancelled. Without a stop the original exception is
        // kept for failureMessage() to sort by type.
        result.error =
            stop.stop_requested() ? std::make_exception_ptr(Cancelled()) : std::current_exception();
    }
    return result;
}

void BuildRun::runSteps(Result& result, std::stop_token stop) const {
    const BuildConfig& config = inputs_.config;
    const BuildPipeline pipeline(*services_.runner);
    pipeline.preflight(services_.log);
    checkStop(stop);

    const XcodeVersionBumper bumper(*services_.runner);
    // The preflight gets a way to make a client, not a client, so none is made at this point.
    const VersionPreflight preflight(
        bumper, [this] { return services_.clients(inputs_.nameSpace); }, inputs_.appStoreId, config.platform,
        [this](const std::string& line) { services_.log(line, BuildStage::preflight); });
    // Version changes must come before the archive, which is built from the project as it stands
    // at that moment.
    preflight.syncMarketingVersion(inputs_.projectURL, stop);
    checkStop(stop);
    if (config.autoIncrementBuildNumber) {
        preflight.smartIncrementBuildNumber(inputs_.projectURL, stop);
        checkStop(stop);
    }
    BuildPlan plan;
    plan.projectURL = inputs_.projectURL;
    plan.scheme = config.scheme;
    plan.configuration = config.effectiveConfiguration();
    plan.exportMethod = config.exportMethod;
    plan.workdir = inputs_.workdir;
    plan.cleanWorkdir = true;
    plan.platform = config.platform;

    // Each phase is announced before its step starts, so after a failure the last phase heard is
    // the one that was under way.
    services_.phase(Phase::building);
    // The number the build phases stamped, which need not be the project's.
    result.buildNumber = BuildPipeline::archivedBuildNumber(pipeline.archive(plan, services_.log, stop));
    checkStop(stop);
    services_.phase(Phase::exporting);
    // upload() dereferences this path without a check, so the export has to fill it first.
    result.ipa = pipeline.exportIPA(plan, services_.log, stop);
    checkStop(stop);
    services_.phase(Phase::uploading);
    upload(result, pipeline, stop);
    makeWatchClient(result);
}

void BuildRun::upload(Result& result, const BuildPipeline& pipeline, std::stop_token stop) const {
    const auto credentials = services_.loadKey(inputs_.nameSpace);
    // The upload reads the key from this object's folder, so it must stay in scope until
    // uploadIPA() has returned.
    const StagedKey staged = stageP8(credentials.keyID, credentials.privateKeyPEM, inputs_.keyFolderPrefix);
    // Taken before the upload: a later snapshot could already list the new build, and the watch
    // would then skip it as an old one.
    result.snapshot = snapshotExistingBuildIds(stop);
    checkStop(stop);
    pipeline.uploadIPA(*result.ipa, std::string(altoolType(inputs_.config.platform)), credentials.keyID,
                       credentials.issuerID, staged.folder(), services_.log, stop);
    // A stop that arrives during the upload ends the run as cancelled even if the tool returned
    // normally, and no watch client is made.
    checkStop(stop);
}

std::set<std::string> BuildRun::snapshotExistingBuildIds(std::stop_token stop) const {
    if (inputs_.appStoreId.empty())
        return {};
    try {
        std::set<std::string> ids;
        // Asks for 30 builds where the watch's poll asks for 20. After one upload the 20 newest
        // hold at most 19 older builds, all within the 30 noted here.
        for (const auto& build :
             services_.clients(inputs_.nameSpace)
                 ->getRecentBuilds(inputs_.appStoreId, VersionPreflight::ascPlatform(inputs_.config.platform),
                                   std::nullopt, 30, stop))
            ids.insert(build.id);
        return ids;
    } catch (const std::exception& error) {
        // A missing snapshot does not stop the upload. An exception caused by a stop is swallowed
        // here too; the checkStop() that follows the call in upload() picks it up.
        logger().notice(
            "Could not snapshot existing build ids before upload: " + std::string(error.what()) +
            " \u2014 polling will take the newest build carrying the archive's number (any newest build "
            "when that is unknown).");
        return {};
    }
}

void BuildRun::makeWatchClient(Result& result) const {
    if (inputs_.appStoreId.empty())
        return;
    try {
        // The upload has succeeded by now, so a failure is kept as text; letting it escape would
        // mark the whole run as failed.
        result.watchClient = services_.clients(inputs_.nameSpace);
    } catch (const std::exception& error) {
        result.watchClientError = error.what();
    }
}

// `error` must not be null, since rethrowing a null pointer is undefined. The first matching
// handler wins, so the specific types have to stay above std::exception.
QString BuildRun::failureMessage(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Cancelled&) {
        return QStringLiteral("Cancelled.");
    } catch (const BuildError& buildError) {
        QString message = QString::fromStdString(buildError.description());
        if (message.isEmpty())
            message = QStringLiteral("Build failed.");
        if (buildError.kind() == BuildError::Kind::toolMissing)
            message += QLatin1Char('\n') + QString::fromLatin1(xcrunHint);
        return message;
    } catch (const ProcessLaunchError& launchError) {
        return QString::fromStdString(launchError.what()) + QLatin1Char('\n') +
               QString::fromLatin1(xcrunHint);
    } catch (const ASCError& ascError) {
        return QStringLiteral("ASC credentials missing: ") + QString::fromStdString(ascError.description());
    } catch (const std::exception& other) {
        return QString::fromStdString(other.what());
    } catch (...) {
        return QStringLiteral("Build failed.");
    }
}

}  // namespace vantrel::app
