// Vantrel/Reviews/ReviewReplyLog.hpp
//
// The developer response last known for each customer review, by App Store Connect review id: the
// reply just sent from the reply sheet ("PENDING_PUBLISH"), or what a pull of the reviews returned.
// Kept in the user defaults under "ReviewReplyLog.v1" as compact JSON bytes ("sentAt" in seconds since
// 2001-01-01 UTC); every call reads the stored value afresh, nothing is held in memory. An unreadable
// value reads empty and is replaced by the next write; a reconcile that changes nothing writes nothing.
//
// A reconcile takes what App Store Connect returned, except over a reply sent from here after the
// returned response was last modified: a pull that began before the send still holds the older
// response, and the sent reply stays until Apple shows it.
//
// Thread-safety: GUI thread only (AppSettings).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Core/Foundation/Time.hpp"
#include "Core/Records/ReviewRecords.hpp"

namespace vantrel::app {

class AppSettings;

class ReviewReplyLog {
public:
    struct Entry {
        std::string text;
        TimePoint sentAt{};
        std::optional<std::string> state;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    using Entries = std::map<std::string, Entry>;

    static constexpr const char* settingsKey = "ReviewReplyLog.v1";
    static constexpr const char* pendingState = "PENDING_PUBLISH";
    // A reply recorded here survives pulls that return its review without a response this long.
    static constexpr double pendingGraceSeconds = 3600;

    ReviewReplyLog(AppSettings& settings, std::shared_ptr<const Clock> clock);

    Entries load() const;
    std::optional<Entry> entry(const std::string& reviewID) const;
    void save(const Entries& entries) const;
    void record(const std::string& reviewID, const std::string& text) const;
    void reconcile(const std::map<std::string, CustomerReviewResponseAttributes>& responses,
                   const std::set<std::string>& fetchedReviewIDs, TimePoint now) const;

    static std::string encode(const Entries& entries);
    // Empty when any entry does not read.
    static Entries decode(const std::string& bytes);

private:
    AppSettings& settings_;
    std::shared_ptr<const Clock> clock_;
};

}  // namespace vantrel::app
