// Core/Revenue/RevenueAnalysisService.hpp
//
// Asks the AI client for a short, cautious reading of one app's revenue over one window. The caller
// has computed every number; the service renders them into a plain-text prompt, sends it with a
// fixed system prompt that forbids claims of causation and asks for a JSON object (temperature 0.3,
// reply format "json_object"), and reads the reply into an AnalysisResult. Reading tolerates a
// Markdown code fence and prose around the object, and is strict about the object's schema.
//
// analyze throws the AI client's errors unchanged, or AnalysisError for an empty or unreadable reply.
// Numbers print with a period and no grouping whatever the process locale; dates print as "MMM d"
// in the user's locale and time zone.
//
// Thread-safety: immutable; any number of calls at once (the AI client's own rules apply).
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Core/AI/ClaudeClientProtocol.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Time.hpp"

namespace vantrel {

class RevenueAnalysisService {
public:
    struct DailyPoint {
        TimePoint date;
        double proceeds = 0;
        std::int64_t units = 0;
    };
    struct CountryShare {
        std::string country;
        double proceeds = 0;
        double sharePct = 0;
    };
    struct SKUShare {
        std::string sku;
        std::string title;
        double proceeds = 0;
        double sharePct = 0;
    };
    struct EventSummary {
        TimePoint date;
        std::string kind;
        std::string title;
        std::optional<std::string> detail;
    };
    struct FunnelTotals {
        std::int64_t impressions = 0;
        std::int64_t productPageViews = 0;
        std::int64_t firstTimeDownloads = 0;
        std::int64_t paidUnits = 0;
    };
    struct SourceShare {
        std::string source;
        std::int64_t impressions = 0;
        std::int64_t downloads = 0;
    };

    struct RevenueContext {
        std::string appName;
        std::string bundleId;
        std::string rangeLabel;  // printed after "Window: last "
        std::string currency;
        std::vector<DailyPoint> dailyProceeds;
        double totalProceeds = 0;
        double previousTotalProceeds = 0;
        std::int64_t totalUnits = 0;
        std::int64_t previousTotalUnits = 0;
        std::vector<CountryShare> topCountries;
        std::vector<SKUShare> topSKUs;
        std::vector<EventSummary> events;
        std::optional<std::string> activeFilterLabel;
        std::optional<FunnelTotals> funnel;
        std::vector<SourceShare> topSources;
    };

    struct AnalysisResult {
        struct Finding {
            enum class Kind { positive, negative, neutral };
            std::string title;
            std::string detail;
            Kind kind = Kind::neutral;
            friend bool operator==(const Finding&, const Finding&) = default;
        };
        enum class Confidence { high, medium, low };

        std::string summary;
        std::vector<Finding> findings;
        Confidence confidence = Confidence::low;
        friend bool operator==(const AnalysisResult&, const AnalysisResult&) = default;
    };

    class AnalysisError : public std::exception {
    public:
        enum class Kind { malformedJSON, emptyResponse };
        static AnalysisError malformedJSON(std::string raw, std::string error);
        static AnalysisError emptyResponse();

        Kind kind() const noexcept { return kind_; }
        const std::string& raw() const noexcept { return raw_; }
        const std::string& error() const noexcept { return error_; }
        std::string description() const { return description_; }
        const char* what() const noexcept override { return description_.c_str(); }

    private:
        AnalysisError(Kind kind, std::string raw, std::string error);
        Kind kind_;
        std::string raw_;
        std::string error_;
        std::string description_;
    };

    RevenueAnalysisService(std::shared_ptr<const ClaudeClientProtocol> claude, std::string model,
                           std::int64_t maxTokens);

    AnalysisResult analyze(const RevenueContext& context, std::stop_token stop = {}) const;

    static const std::string& systemPrompt();  // 31 lines, 2506 bytes
    static std::string userPrompt(const RevenueContext& context);
    static AnalysisResult parse(const std::string& reply);  // throws AnalysisError::malformedJSON
    // "%.2fM" from a million, "%.1fk" from a thousand, else "%.2f", by absolute value.
    static std::string formatNumber(double value);

private:
    std::shared_ptr<const ClaudeClientProtocol> claude_;
    std::string model_;
    std::int64_t maxTokens_;
};

void from_json(const JSONReader& reader, RevenueAnalysisService::AnalysisResult& out);
void from_json(const JSONReader& reader, RevenueAnalysisService::AnalysisResult::Finding& out);
JSON toJSON(const RevenueAnalysisService::AnalysisResult& result);

}  // namespace vantrel
