#include "Core/AI/TokenLedger.hpp"

#include <ctime>
#include <optional>

#include "Core/Foundation/FileLock.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Paths.hpp"

namespace vantrel {

std::string UsageLedgerBlob::thisMonth(TimePoint now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    ::tzset();  // follow a changed TZ
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d", local.tm_year + 1900, local.tm_mon + 1);
    return buffer;
}

std::filesystem::path TokenLedger::defaultDirectory() {
    return paths::sharedSupportFolder();
}

TokenLedger::TokenLedger(std::filesystem::path directory, std::shared_ptr<const Clock> clock)
    : directory_(std::move(directory)), clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()) {}

UsageLedgerBlob TokenLedger::loadAndRollOver() const {
    const std::string month = UsageLedgerBlob::thisMonth(clock_->now());
    UsageLedgerBlob ledger{3, month, 0};
    try {
        if (auto bytes = files::readSmallFileIfExists(fileURL())) {
            const JSON json = parseJSON(*bytes);
            const JSONReader reader(json);
            UsageLedgerBlob stored;
            stored.version = reader.get<std::int64_t>("version");
            stored.currentMonth = reader.get<std::string>("currentMonth");
            stored.monthlyUsed = reader.get<std::int64_t>("monthlyUsed");
            if (stored.currentMonth == month)
                return stored;
            try {
                save(ledger);
            } catch (const std::exception&) {
                // The roll-over is written again by the next successful save.
            }
        }
    } catch (const files::FileError&) {
    } catch (const JSONDecodeError&) {
    }
    return ledger;
}

void TokenLedger::save(const UsageLedgerBlob& ledger) const {
    files::createFolders(directory_, 0700);
    const JSON json = {{"version", ledger.version},
                       {"currentMonth", ledger.currentMonth},
                       {"monthlyUsed", ledger.monthlyUsed}};
    files::writeFileAtomically(fileURL(), prettyJSON(json), 0600);
}

std::int64_t TokenLedger::recordCalls(std::int64_t count) const {
    // Both programs and every server process count into the one file; the lock keeps each
    // read-modify-write whole.
    files::createFolders(directory_, 0700);
    const files::FileLock lock(lockURL());
    UsageLedgerBlob ledger = loadAndRollOver();
    ledger.monthlyUsed += count;
    save(ledger);
    return ledger.monthlyUsed;
}

std::int64_t TokenLedger::currentMonthlyUsage() const {
    // The roll-over of a reader writes too, so it takes the lock when it can; without a folder there
    // is no file to roll over.
    std::optional<files::FileLock> lock;
    try {
        lock.emplace(lockURL());
    } catch (const files::FileError&) {
    }
    return loadAndRollOver().monthlyUsed;
}

}  // namespace vantrel
