#include "Server/Registry/ToolCatalogue.hpp"

#include "Core/AI/ClaudeClient.hpp"
#include "Core/Client/ASCClient.hpp"
#include "Server/Tools/AppInfoTools.hpp"
#include "Server/Tools/BuildAndDistributeDirectTool.hpp"
#include "Server/Tools/BuildAndShipTool.hpp"
#include "Server/Tools/BulkPushMetadataTool.hpp"
#include "Server/Tools/BumpXcodeVersionTool.hpp"
#include "Server/Tools/DashboardTool.hpp"
#include "Server/Tools/DiffMetadataTool.hpp"
#include "Server/Tools/ExpandEnglishTool.hpp"
#include "Server/Tools/GetSalesReportTool.hpp"
#include "Server/Tools/JobTools.hpp"
#include "Server/Tools/KeywordTrackingTools.hpp"
#include "Server/Tools/ListingTools.hpp"
#include "Server/Tools/MarketResearchTools.hpp"
#include "Server/Tools/MetadataReadTools.hpp"
#include "Server/Tools/PushMetadataTool.hpp"
#include "Server/Tools/ReleaseControlTools.hpp"
#include "Server/Tools/RenderChartTool.hpp"
#include "Server/Tools/RespondToReviewTool.hpp"
#include "Server/Tools/ReviewStatusTool.hpp"
#include "Server/Tools/SnapshotTools.hpp"
#include "Server/Tools/TestFlightTools.hpp"
#include "Server/Tools/TranslateFieldTool.hpp"
#include "Server/Tools/UploadScreenshotsTool.hpp"
#include "Server/Tools/UsageStatusTool.hpp"
#include "Server/Tools/VersionTools.hpp"

namespace vantrel::mcp {

namespace {

// The entry of a keyword tool, run with the tracking file, the public search and the client.
template <class Tool>
ToolEntry keywordTool() {
    return {Tool::descriptor(), ToolInputs::clientAndArguments, [](const ToolCall& call) {
                return Tool::run(KeywordToolContext::standard(), *call.client, call.arguments);
            }};
}

// The entry of a tool run with the App Store Connect client and the call's arguments.
template <class Tool>
ToolEntry clientTool() {
    return {Tool::descriptor(), ToolInputs::clientAndArguments,
            [](const ToolCall& call) { return Tool::run(*call.client, call.arguments); }};
}

// The entry of a tool that polls App Store Connect: its waits end when the call is stopped.
template <class Tool>
ToolEntry pollingTool() {
    return {Tool::descriptor(), ToolInputs::clientAndArguments, [](const ToolCall& call) {
                return Tool::run(*call.client, call.arguments, MCPBuildConfigStore(),
                                 PollPacing{.stop = call.stop});
            }};
}

}  // namespace

std::vector<ToolEntry> builtTools() {
    return {
        // The public store needs no App Store Connect credentials: these run without the client.
        {CompetitorIntelTool::descriptor(), ToolInputs::arguments,
         [](const ToolCall& call) { return CompetitorIntelTool::run(call.arguments); }},
        {DiscoverKeywordsTool::descriptor(), ToolInputs::arguments,
         [](const ToolCall& call) { return DiscoverKeywordsTool::run(call.arguments); }},
        keywordTool<KeywordRankTool>(),
        keywordTool<TrackKeywordTool>(),
        keywordTool<UntrackKeywordTool>(),
        keywordTool<ListTrackedKeywordsTool>(),
        keywordTool<RefreshTrackedRanksTool>(),
        clientTool<ListAppsTool>(),
        clientTool<ValidateMetadataTool>(),
        clientTool<PullMetadataTool>(),
        {TranslateFieldTool::descriptor(), ToolInputs::aiClientAndArguments,
         [](const ToolCall& call) {
             return TranslateFieldTool(call.claude, call.model, {}, call.stop)
                 .run(*call.client, call.arguments);
         }},
        clientTool<ExpandEnglishTool>(),
        clientTool<ReviewStatusTool>(),
        clientTool<RespondToReviewTool>(),
        clientTool<CreateVersionTool>(),
        {BuildAndDistributeDirectTool::descriptor(), ToolInputs::arguments,
         [](const ToolCall& call) { return BuildAndDistributeDirectTool::run(call.arguments); }},
        clientTool<BumpXcodeVersionTool>(),
        // The start needs no App Store Connect access, but a job without credentials could never run.
        {BuildAndShipTool::descriptor(), ToolInputs::clientAndArguments,
         [](const ToolCall& call) { return BuildAndShipTool::run(call.arguments); }},
        pollingTool<SubmitForReviewTool>(),
        clientTool<ListBetaGroupsTool>(),
        pollingTool<SubmitForBetaReviewTool>(),
        clientTool<ListBuildsTool>(),
        clientTool<ReleaseNowTool>(),
        clientTool<SetReleaseStrategyTool>(),
        clientTool<PhasedReleaseControlTool>(),
        {UploadScreenshotsTool::descriptor(), ToolInputs::clientAndArguments,
         [](const ToolCall& call) {
             return UploadScreenshotsTool::run(*call.client, call.arguments, call.stop);
         }},
        clientTool<SnapshotMetadataTool>(),
        clientTool<ListMetadataSnapshotsTool>(),
        clientTool<DiffMetadataTool>(),
        clientTool<BulkPushMetadataTool>(),
        clientTool<PushMetadataTool>(),
        clientTool<UpdateAppCategoriesTool>(),
        clientTool<UpdateAppPrivacyTool>(),
        clientTool<ListIAPsTool>(),
        {DashboardTool::descriptor(), ToolInputs::clientAndArguments,
         [](const ToolCall& call) { return DashboardTool::run(*call.client, call.arguments); }},
        // The chart needs no App Store Connect access, but like every tool outside the six given the
        // arguments alone it is started only once the client is built.
        {RenderChartTool::descriptor(), ToolInputs::clientAndArguments, RenderChartTool::run},
        // Reads only the local ledger, yet like the chart it starts once the client is built.
        {UsageStatusTool::descriptor(), ToolInputs::clientAndArguments,
         [](const ToolCall&) { return UsageStatusTool::run(); }},
        clientTool<GetSalesReportTool>(),
        clientTool<ListAppEventsTool>(),
        {JobStatusTool::descriptor(), ToolInputs::arguments,
         [](const ToolCall& call) { return JobStatusTool::run(call.arguments); }},
        {ListJobsTool::descriptor(), ToolInputs::arguments,
         [](const ToolCall& call) { return ListJobsTool::run(call.arguments); }},
        {CancelJobTool::descriptor(), ToolInputs::arguments,
         [](const ToolCall& call) { return CancelJobTool::run(call.arguments); }},
    };
}

std::vector<JobKind> builtJobKinds() {
    return {BuildAndShipTool::jobKind()};
}

}  // namespace vantrel::mcp
