// The catalogue of the server's tools. A tool is listed and callable once its entry is in builtTools();
// the registry orders the entries by catalogueOrder(), whatever their order here.
#include "Core/AI/ClaudeClient.hpp"
#include "Core/Client/ASCClient.hpp"
#include "Server/Jobs/JobRunner.hpp"
#include "Server/Registry/CredentialsResolver.hpp"
#include "Server/Registry/ToolRegistry.hpp"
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

const std::vector<std::string>& catalogueOrder() {
    static const std::vector<std::string> order = {
        "vantrel_competitor_intel",
        "vantrel_discover_keywords",
        "vantrel_keyword_rank",
        "vantrel_track_keyword",
        "vantrel_untrack_keyword",
        "vantrel_list_tracked_keywords",
        "vantrel_refresh_tracked_ranks",
        "vantrel_list_apps",
        "vantrel_validate_metadata",
        "vantrel_pull_metadata",
        "vantrel_translate_field",
        "vantrel_expand_english",
        "vantrel_review_status",
        "vantrel_respond_to_review",
        "vantrel_create_version",
        "vantrel_build_and_distribute_direct",
        "vantrel_bump_xcode_version",
        "vantrel_build_and_ship",
        "vantrel_submit_for_review",
        "vantrel_list_beta_groups",
        "vantrel_submit_for_beta_review",
        "vantrel_list_builds",
        "vantrel_release_now",
        "vantrel_set_release_strategy",
        "vantrel_phased_release_control",
        "vantrel_upload_screenshots",
        "vantrel_snapshot_metadata",
        "vantrel_list_metadata_snapshots",
        "vantrel_diff_metadata",
        "vantrel_bulk_push_metadata",
        "vantrel_push_metadata",
        "vantrel_update_app_categories",
        "vantrel_update_app_privacy",
        "vantrel_list_iaps",
        "vantrel_dashboard",
        "vantrel_render_chart",
        "vantrel_usage_status",
        "vantrel_get_sales_report",
        "vantrel_list_in_app_events",
        "vantrel_job_status",
        "vantrel_list_jobs",
        "vantrel_cancel_job",
    };
    return order;
}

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

}  // namespace

std::vector<ToolEntry> builtTools() {
    return {
        // The chart needs no App Store Connect access, but like every tool outside the six given the
        // arguments alone it is started only once the client is built.
        {RenderChartTool::descriptor(), ToolInputs::clientAndArguments, RenderChartTool::run},
        {JobStatusTool::descriptor(), ToolInputs::arguments,
         [](const ToolCall& call) { return JobStatusTool::run(call.arguments); }},
        {ListJobsTool::descriptor(), ToolInputs::arguments,
         [](const ToolCall& call) { return ListJobsTool::run(call.arguments); }},
        {CancelJobTool::descriptor(), ToolInputs::arguments,
         [](const ToolCall& call) { return CancelJobTool::run(call.arguments); }},
        clientTool<ValidateMetadataTool>(),
        clientTool<PullMetadataTool>(),
        {TranslateFieldTool::descriptor(), ToolInputs::aiClientAndArguments,
         [](const ToolCall& call) {
             return TranslateFieldTool(call.claude, call.model).run(*call.client, call.arguments);
         }},
        clientTool<ExpandEnglishTool>(),
        clientTool<UploadScreenshotsTool>(),
        clientTool<SnapshotMetadataTool>(),
        clientTool<ListMetadataSnapshotsTool>(),
        clientTool<DiffMetadataTool>(),
        clientTool<BulkPushMetadataTool>(),
        clientTool<PushMetadataTool>(),
        clientTool<UpdateAppCategoriesTool>(),
        clientTool<UpdateAppPrivacyTool>(),
        clientTool<CreateVersionTool>(),
        clientTool<BumpXcodeVersionTool>(),
        {BuildAndDistributeDirectTool::descriptor(), ToolInputs::arguments,
         [](const ToolCall& call) { return BuildAndDistributeDirectTool::run(call.arguments); }},
        // The start needs no App Store Connect access, but a job without credentials could never run.
        {BuildAndShipTool::descriptor(), ToolInputs::clientAndArguments,
         [](const ToolCall& call) { return BuildAndShipTool::run(call.arguments); }},
        clientTool<ListBuildsTool>(),
        clientTool<SubmitForReviewTool>(),
        clientTool<ListBetaGroupsTool>(),
        clientTool<SubmitForBetaReviewTool>(),
        clientTool<ReleaseNowTool>(),
        clientTool<SetReleaseStrategyTool>(),
        clientTool<PhasedReleaseControlTool>(),
        clientTool<ListAppsTool>(),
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
        clientTool<ListIAPsTool>(),
        clientTool<ListAppEventsTool>(),
        clientTool<ReviewStatusTool>(),
        clientTool<RespondToReviewTool>(),
        clientTool<GetSalesReportTool>(),
        {DashboardTool::descriptor(), ToolInputs::clientAndArguments,
         [](const ToolCall& call) { return DashboardTool::run(*call.client, call.arguments); }},
        // Reads only the local ledger, yet like the chart it starts once the client is built.
        {UsageStatusTool::descriptor(), ToolInputs::clientAndArguments,
         [](const ToolCall&) { return UsageStatusTool::run(); }},
    };
}

std::vector<JobKind> builtJobKinds() {
    return {BuildAndShipTool::jobKind()};
}

ToolRegistry::ToolRegistry()
    : ToolRegistry(
          builtTools(), [] { return CredentialsResolver().makeClient(); },
          [] { return CredentialsResolver().makeClaude(); }) {}

}  // namespace vantrel::mcp
