/*
 * Condenses the derived figures of a revenue window into the context for an AI analysis. make
 * fills the context in one pass, cutting countries, SKUs and sources to sharesSent entries and
 * leaving the filter label, the funnel and the sources to the other three functions. The lists are
 * cut from the front and not sorted here, so they rely on the order in which the derivation
 * delivers them. Nothing is fetched or stored.
 */
#include "Vantrel/Revenue/RevenueAnalysisContext.hpp"

#include <algorithm>

namespace vantrel::app {

RevenueAnalysisService::RevenueContext RevenueAnalysisContext::make(const Input& in,
                                                                    const std::string& currency) {
    RevenueAnalysisService::RevenueContext context;
    const auto& derived = in.derived;
    context.appName = in.appName;
    context.bundleId = in.bundleId;
    context.rangeLabel = rangeLabel(in.range);
    context.currency = currency;
    for (const auto& point : derived.dailySeries)
        context.dailyProceeds.push_back({point.date, point.proceeds, point.units});
    context.totalProceeds = derived.totalProceeds;
    context.previousTotalProceeds = derived.previousTotalProceeds;
    context.totalUnits = derived.totalUnits;
    context.previousTotalUnits = derived.previousTotalUnits;
    // The floor of 1 avoids a division by zero in a window without proceeds. With a total of 200 a
    // slice of 50 is 25 percent; with a total of 0.4 a slice of 0.4 reads as 40 percent, since it
    // is divided by 1.
    const double denominator = std::max(1.0, derived.totalProceeds);
    const auto share = [denominator](double proceeds) { return proceeds / denominator * 100; };
    for (std::size_t i = 0; i < std::min(sharesSent, derived.topCountries.size()); ++i) {
        const auto& slice = derived.topCountries[i];
        context.topCountries.push_back(
            {RevenueDerivation::countryName(slice.country), slice.proceeds, share(slice.proceeds)});
    }
    for (std::size_t i = 0; i < std::min(sharesSent, derived.skuBreakdown.size()); ++i) {
        const auto& slice = derived.skuBreakdown[i];
        context.topSKUs.push_back({slice.sku, slice.title, slice.proceeds, share(slice.proceeds)});
    }
    for (const auto& event : in.events)
        context.events.push_back(
            {event.date, RevenueEvent::kindName(event.kind), event.title, event.summary});
    context.activeFilterLabel = activeFilterLabel(in.selection, derived);
    context.funnel = funnelTotals(in.funnel, in.funnelStatus, derived);
    context.topSources = topSources(derived);
    return context;
}

// Tests country, then SKU, then source, so the first one set gives the label.
std::optional<std::string> RevenueAnalysisContext::activeFilterLabel(
    const RevenueDerivation::Selection& selection, const RevenueDerivation::Derived& derived) {
    if (selection.country)
        return RevenueDerivation::flagEmoji(*selection.country) + " " +
               RevenueDerivation::countryName(*selection.country);
    if (selection.sku) {
        const auto slice =
            std::find_if(derived.skuBreakdown.begin(), derived.skuBreakdown.end(),
                         [&](const auto& candidate) { return candidate.sku == *selection.sku; });
        return slice == derived.skuBreakdown.end() ? *selection.sku : slice->title;
    }
    return selection.source;
}

std::optional<RevenueAnalysisService::FunnelTotals> RevenueAnalysisContext::funnelTotals(
    const AnalyticsReportService::FunnelData& funnel, const AnalyticsReportService::FetchStatus& status,
    const RevenueDerivation::Derived& derived) {
    // An empty funnel is left out even when its fetch went well, so the analysis gets no totals
    // rather than zeros.
    if (status.kind() != AnalyticsReportService::FetchStatus::Kind::ok || funnel.isEmpty())
        return std::nullopt;
    // The first three totals come from the analytics reports, the last one from the derived sales
    // figures.
    return RevenueAnalysisService::FunnelTotals{RevenueDerivation::sumOfTotals(funnel.impressions),
                                                RevenueDerivation::sumOfTotals(funnel.productPageViews),
                                                RevenueDerivation::sumOfTotals(funnel.firstTimeDownloads),
                                                derived.totalPaidUnits};
}

std::vector<RevenueAnalysisService::SourceShare> RevenueAnalysisContext::topSources(
    const RevenueDerivation::Derived& derived) {
    std::vector<RevenueAnalysisService::SourceShare> shares;
    // The impression list decides which sources appear and in what order; downloads are only
    // looked up by the same source name. A source that has downloads but no place among the
    // impressions is therefore not sent, and one missing from the download list gets 0.
    for (std::size_t i = 0; i < std::min(sharesSent, derived.topImpressionSources.size()); ++i) {
        const auto& slice = derived.topImpressionSources[i];
        const auto downloads =
            std::find_if(derived.topDownloadSources.begin(), derived.topDownloadSources.end(),
                         [&](const auto& candidate) { return candidate.source == slice.source; });
        shares.push_back({slice.source, slice.value,
                          downloads == derived.topDownloadSources.end() ? 0 : downloads->value});
    }
    return shares;
}

}  // namespace vantrel::app
