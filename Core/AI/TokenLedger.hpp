// Core/AI/TokenLedger.hpp
//
// The monthly count of AI translation calls, in "usage-ledger.json" of one folder: {"currentMonth":
// "yyyy-MM", "monthlyUsed": n, "version": 3}, pretty-printed with sorted keys. The month is the
// Gregorian month in the local time zone. A file of an earlier month is replaced by a fresh ledger of
// this month at the first read or write (that save's failure is ignored); a missing, unreadable or
// malformed file reads as a fresh ledger and is overwritten by the next recordCalls.
//
// Errors: recordCalls throws files::FileError (or JSONEncodeError) when the ledger cannot be written;
// currentMonthlyUsage never throws. The folder is created 0700, the file written 0600.
//
// Thread-safety: every read-modify-write holds an exclusive advisory lock on ".usage-ledger.lock" in the
// folder (files::FileLock), so threads, both programs and several server processes may record at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "Core/Foundation/Time.hpp"

namespace vantrel {

struct UsageLedgerBlob {
    std::int64_t version = 3;
    std::string currentMonth;
    std::int64_t monthlyUsed = 0;

    // `now` as "yyyy-MM" in the local time zone.
    static std::string thisMonth(TimePoint now = std::chrono::system_clock::now());
    friend bool operator==(const UsageLedgerBlob&, const UsageLedgerBlob&) = default;
};

class TokenLedger {
public:
    static constexpr const char* fileName = "usage-ledger.json";
    static constexpr const char* lockFileName = ".usage-ledger.lock";
    // The shared application-support folder of both programs (paths::sharedSupportFolder()).
    static std::filesystem::path defaultDirectory();

    explicit TokenLedger(std::filesystem::path directory,
                         std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    const std::filesystem::path& directory() const noexcept { return directory_; }
    std::filesystem::path fileURL() const { return directory_ / fileName; }
    // The advisory lock file every read-modify-write of the ledger holds.
    std::filesystem::path lockURL() const { return directory_ / lockFileName; }

    // Adds `count` (unchecked) to this month, saves, and returns the month's new total.
    std::int64_t recordCalls(std::int64_t count) const;
    std::int64_t currentMonthlyUsage() const;

private:
    UsageLedgerBlob loadAndRollOver() const;
    void save(const UsageLedgerBlob& ledger) const;

    std::filesystem::path directory_;
    std::shared_ptr<const Clock> clock_;
};

}  // namespace vantrel
