/*
 * Appends one JSON line per recorded AI call and reads the lines back to list or total them.
 * Writing and reading go through a matching pair of converters, and the file is the only record:
 * nothing is kept in memory, so each total reads the whole log again. Public operations take the
 * lock and leave the shared reading to a helper that expects it held.
 */
#include "Core/AI/ClaudeCostRecorder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "Core/AI/ClaudePricing.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/ReferenceDate.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel {

namespace {

JSON toJSON(const ClaudeCostRecorder::LogEntry& entry) {
    return JSON{
        {"timestamp", secondsSinceReferenceDate(entry.timestamp)},
        {"model", entry.model},
        {"inputTokens", entry.inputTokens},
        {"outputTokens", entry.outputTokens},
        {"costUSD", entry.costUSD},
        {"cached", entry.cached},
    };
}

// The key names must match those in toJSON; renaming one here alone would make lines already on
// disk undecodable.
ClaudeCostRecorder::LogEntry entryFromJSON(const JSONReader& reader) {
    ClaudeCostRecorder::LogEntry entry;
    entry.timestamp = dateFromReferenceSeconds(reader.get<double>("timestamp"));
    entry.model = reader.get<std::string>("model");
    entry.inputTokens = reader.get<std::int64_t>("inputTokens");
    entry.outputTokens = reader.get<std::int64_t>("outputTokens");
    entry.costUSD = reader.get<double>("costUSD");
    entry.cached = reader.get<bool>("cached");
    return entry;
}

}  // namespace

// A null clock is replaced by the system clock, so the later calls to now() have an object to work
// on. A bare file name has no parent path, and then no folder is created.
ClaudeCostRecorder::ClaudeCostRecorder(std::filesystem::path logURL, std::shared_ptr<const Clock> clock)
    : logURL_(std::move(logURL)), clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()) {
    const auto folder = logURL_.parent_path();
    if (!folder.empty())
        files::createFolders(folder);
}

void ClaudeCostRecorder::record(const ClaudeRequest& request, const ClaudeResponse& response,
                                bool cached) const {
    // The time is read after the lock is taken, so one instance stamps its entries in the order it
    // appends them.
    std::lock_guard guard(lock_);
    LogEntry entry;
    entry.timestamp = clock_->now();
    entry.model = request.model;
    entry.inputTokens = response.usage.inputTokens;
    entry.outputTokens = response.usage.outputTokens;
    // Unknown counts add nothing to the spend.
    entry.costUSD =
        cached || !response.usage.isKnown()
            ? 0.0
            : ClaudePricing::cost(request.model, response.usage.inputTokens, response.usage.outputTokens);
    std::string line;
    try {
        line = compactJSON(toJSON(entry)) + "\n";
    } catch (const std::exception&) {
        return;
    }
    // The file is opened for each record, so a log removed between calls is created anew if its
    // folder remains. The mode 0600 applies only on creation, and O_CLOEXEC keeps the descriptor
    // out of programs the process starts.
    const int fd = ::open(logURL_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const char* data = line.data();
    std::size_t left = line.size();
    // write may take only part of the data: if 50 of 80 bytes go out, the next pass sends the
    // remaining 30. A result of 0 or -1 ends the loop.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written <= 0)
            break;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

std::vector<ClaudeCostRecorder::LogEntry> ClaudeCostRecorder::readLog() const {
    std::lock_guard guard(lock_);
    return readLogLocked();
}

// The caller must hold lock_. totalSpend already does when it gets here, and std::mutex cannot be
// locked twice by one thread, so calling readLog from there would not work.
std::vector<ClaudeCostRecorder::LogEntry> ClaudeCostRecorder::readLogLocked() const {
    std::optional<std::string> bytes;
    try {
        bytes = files::readFileIfExists(logURL_);
    } catch (const files::FileError&) {
        return {};
    }
    if (!bytes || !text::isValidUTF8(*bytes))
        return {};
    std::vector<LogEntry> entries;
    std::string_view rest = *bytes;
    while (!rest.empty()) {
        // Without a final newline, find gives npos and substr takes the whole remainder, so the
        // last line is still read and the loop then ends.
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (line.empty())
            continue;
        try {
            const JSON json = parseJSON(line);
            entries.push_back(entryFromJSON(JSONReader(json)));
        } catch (const JSONDecodeError&) {
            // A garbled line is skipped.
        }
    }
    return entries;
}

// With now at 1000 and a window of 600, the cutoff is 400: an entry at 400 counts and one at 399
// does not. There is no upper bound, so entries stamped later than now count too.
double ClaudeCostRecorder::totalSpend(double seconds) const {
    std::lock_guard guard(lock_);
    // Compared in the log's own number form, so an entry stamped exactly at the cutoff counts.
    const double cutoff = secondsSinceReferenceDate(clock_->now()) - seconds;
    double total = 0;
    for (const auto& entry : readLogLocked()) {
        if (secondsSinceReferenceDate(entry.timestamp) >= cutoff)
            total += entry.costUSD;
    }
    return total;
}

}  // namespace vantrel
