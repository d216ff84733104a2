// Core/Tracking/AutocompleteSweep.hpp
//
// Discovers candidate keywords: types each prefix into the store's search hints, one after another
// with a pause between them, and ranks every suggested term by how many prefixes surfaced it and how
// high. Prefixes are trimmed and lower-cased; those under two characters and repeats are dropped.
// Nothing is stored.
//
// Progress: before probing prefix i of N the callback gets (i, N, prefix), after the last one
// (N, N, ""), on the sweeping thread.
//
// Errors: SweepError noPrefixes when no prefix is usable (nothing sent, no progress). A failed probe
// is skipped without a pause; when every probe failed the last probe's error is thrown, so an outage
// never reads as "no terms". A stop seen in a pause (or after a failed probe) throws
// OperationCancelled and drops the terms found so far.
//
// Thread-safety: immutable; one sweep makes one request at a time.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "Core/Foundation/Time.hpp"
#include "Core/PublicStore/AppleSearchHintsClient.hpp"

namespace vantrel {

class AutocompleteSweep {
public:
    struct DiscoveredTerm {
        std::string term;                          // lower case
        std::vector<std::string> prefixesMatched;  // in probe order, each once
        std::int64_t bestRank = 0;
        std::int64_t probeCount() const { return static_cast<std::int64_t>(prefixesMatched.size()); }
        const std::string& id() const { return term; }
        friend bool operator==(const DiscoveredTerm&, const DiscoveredTerm&) = default;
    };

    class SweepError : public std::exception {
    public:
        enum class Kind { noPrefixes };
        explicit SweepError(Kind kind = Kind::noPrefixes) : kind_(kind) {}
        Kind kind() const noexcept { return kind_; }
        std::string description() const { return what(); }
        const char* what() const noexcept override { return "Enter at least one prefix to sweep."; }
        friend bool operator==(const SweepError& a, const SweepError& b) { return a.kind_ == b.kind_; }

    private:
        Kind kind_;
    };

    using Progress =
        std::function<void(std::int64_t completed, std::int64_t total, const std::string& prefix)>;

    // A negative or non-finite throttle pauses for 0 seconds.
    AutocompleteSweep(AppleSearchHintsClient client, double throttleSeconds,
                      std::shared_ptr<const Sleeper> sleeper = std::make_shared<RealSleeper>());

    static std::vector<std::string> normalizedPrefixes(const std::vector<std::string>& prefixes);

    // Terms matched by more prefixes first, then by best rank, then by term.
    std::vector<DiscoveredTerm> sweep(const std::vector<std::string>& prefixes, const std::string& country,
                                      const Progress& progress = {}, std::stop_token stop = {}) const;

private:
    AppleSearchHintsClient client_;
    double throttleSeconds_;
    std::shared_ptr<const Sleeper> sleeper_;
};

}  // namespace vantrel
