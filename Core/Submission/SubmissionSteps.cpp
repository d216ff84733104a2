/*
 * Chooses a build by listing and pausing in a loop, and declares the export compliance of a build
 * once. chooseBuild reads time and pauses through the clock and sleeper it was given, so its
 * waiting is governed by them. The BuildChoice is built up across the rounds: each listing
 * replaces the last one, while the watched state is overwritten only by a newer one.
 */
#include "Core/Submission/SubmissionSteps.hpp"

#include <chrono>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel {

std::string shortId(const std::string& id) {
    return text::graphemePrefix(id, 8);
}

std::string buildLabel(const ASCResource<BuildAttributes>& build) {
    return build.attributes.version.value_or(shortId(build.id));
}

SubmissionSteps::SubmissionSteps(const ASCClientProtocol& client, const Clock& clock, const Sleeper& sleeper)
    : client_(client), clock_(clock), sleeper_(sleeper) {}

BuildChoice SubmissionSteps::chooseBuild(const BuildQuery& query, const BuildWaitPolicy& policy,
                                         std::stop_token stop) const {
    // Taken before the first listing, so time spent in requests counts towards maxWait.
    const TimePoint start = clock_.now();
    BuildChoice choice;
    for (;;) {
        if (stop.stop_requested())
            throw ASCError::cancelled();
        choice.listing =
            client_.getRecentBuilds(query.appId, query.platform, query.marketingVersion, query.limit, stop);

        const ASCResource<BuildAttributes>* watched = nullptr;
        for (const auto& build : choice.listing) {
            // With a number asked for, a build that has no version never equals it and is passed
            // over.
            if (query.buildNumber && build.attributes.version != query.buildNumber)
                continue;
            // Older builds are searched too: with 12 still processing and 11 VALID, 11 is chosen
            // at once.
            if (build.attributes.state() == BuildProcessingState::valid) {
                choice.ending = BuildChoice::Ending::chosen;
                choice.build = build;
                return choice;
            }
            if (!watched)
                watched = &build;
        }
        // Without a build number the newest build is the one watched, whatever its state.
        if (!query.buildNumber && !choice.listing.empty())
            watched = &choice.listing.front();
        // The pointer leads into this round's listing, which the next round replaces, so only the
        // state is kept.
        if (watched && watched->attributes.processingState)
            choice.watched = watched->attributes.state();

        // Comes before the policy checks, so a caller that doesn't wait still learns that the
        // build failed.
        if (choice.watched == BuildProcessingState::failed ||
            choice.watched == BuildProcessingState::invalid) {
            choice.ending = BuildChoice::Ending::terminal;
            return choice;
        }
        if (!policy.waitForProcessing) {
            choice.ending = BuildChoice::Ending::notWaiting;
            return choice;
        }
        // The duration is cut to whole seconds and pauses aren't shortened. With maxWait 60 s, a
        // 25 s interval and instant listings, the listings fall at 0, 25, 50 and 75 s, and the
        // wait ends at 75. The check follows the listing, so a build that turned VALID in the last
        // pause is still chosen.
        if (policy.maxWait <= std::chrono::duration_cast<std::chrono::seconds>(clock_.now() - start)) {
            choice.ending = BuildChoice::Ending::timedOut;
            return choice;
        }
        if (policy.onPause)
            policy.onPause(choice.watched);
        // A stopped pause is noticed by the check at the top.
        sleeper_.sleep(policy.pollInterval, stop);
    }
}

bool sendsComplianceDeclaration(const ASCResource<BuildAttributes>& build, bool declare) {
    // Tests whether there is an answer at all; an answer of false also means that nothing is sent.
    return declare && !build.attributes.usesNonExemptEncryption;
}

ComplianceStep declareCompliance(const ASCClientProtocol& client, const ASCResource<BuildAttributes>& build,
                                 bool declare, std::stop_token stop) {
    // Comes before the switch, so an answered build is reported as alreadyDeclared even with
    // `declare` off.
    if (build.attributes.usesNonExemptEncryption)
        return {ComplianceStep::Kind::alreadyDeclared, nullptr};
    if (!declare)
        return {ComplianceStep::Kind::leftToUser, nullptr};
    try {
        client.setBuildEncryptionExempt(build.id, stop);
        return {ComplianceStep::Kind::declared, nullptr};
    } catch (const OperationCancelled&) {
        throw;
    } catch (...) {
        return {ComplianceStep::Kind::failed, std::current_exception()};
    }
}

}  // namespace vantrel
