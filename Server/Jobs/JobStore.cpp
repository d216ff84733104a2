/*
 * Stores each job as files named after its id and turns every status change into a locked read,
 * change and write. create writes the spec and the first status; after that changes pass through
 * update, which also keeps the timestamps and the log length. Reads take no lock and rely on files
 * being replaced whole, but loadStatus and list may themselves write, through settled, when a
 * worker has died. Ids are checked before they become part of a path that is opened.
 */
#include "Server/Jobs/JobStore.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Paths.hpp"

namespace vantrel::mcp {

namespace {

// Holds the per-job advisory lock for one read-modify-write. flock excludes across processes and
// across separate opens within one process alike.
class JobLock {
public:
    // Blocks until the lock is free. O_CLOEXEC keeps a program started meanwhile from inheriting
    // the descriptor and with it the lock, and O_NOFOLLOW refuses a symbolic link in place of the
    // lock file.
    explicit JobLock(const std::filesystem::path& path) {
        do {
            fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0)
            throw files::FileError(path, std::strerror(errno));
        // A signal can interrupt the wait without the lock being gained, so EINTR tries again.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                // close may change errno, so it is saved first. The explicit close is needed
                // because the destructor does not run when a constructor throws.
                const int saved = errno;
                ::close(fd_);
                throw files::FileError(path, std::strerror(saved));
            }
        }
    }
    ~JobLock() {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    // A copy would unlock and close the same descriptor a second time.
    JobLock(const JobLock&) = delete;
    JobLock& operator=(const JobLock&) = delete;

private:
    int fd_ = -1;
};

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

// jobID_ is declared before description_ and so is initialised first; the text must read the
// member, as the parameter has been moved from.
JobStoreError::JobStoreError(std::string jobID)
    : jobID_(std::move(jobID)),
      description_("Job " + jobID_ + " has no status file on disk — was it created with create(spec:)?") {}

JobStoreError JobStoreError::statusMissing(std::string jobID) {
    return JobStoreError(std::move(jobID));
}

// Splits at the first underscore: "ship_ab12cd34ef56" gives prefix "ship" and a 12-character body
// and passes. A second underscore ends up in the body and fails, as does an empty prefix. Slashes
// and dots cannot pass, so an accepted id names a file directly inside the jobs folder.
bool isGeneratedJobID(std::string_view id) {
    constexpr std::size_t kShortLength = 12;
    const auto underscore = id.find('_');
    std::string_view prefix;
    std::string_view body = id;
    if (underscore != std::string_view::npos) {
        prefix = id.substr(0, underscore);
        body = id.substr(underscore + 1);
        if (prefix.empty() || prefix.size() > 32)
            return false;
        if (!std::all_of(prefix.begin(), prefix.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            return false;
    }
    return body.size() == kShortLength && std::all_of(body.begin(), body.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
           });
}

JobStore::JobStore(std::string service, std::filesystem::path baseDirectory,
                   std::shared_ptr<const Clock> clock, std::shared_ptr<const ProcessTable> processes)
    : directory_(std::move(baseDirectory) / "Pondrel" / service / "jobs"),
      clock_(std::move(clock)),
      processes_(std::move(processes)) {}

JobStore JobStore::defaultStore() {
    return JobStore(std::string(kDefaultService), paths::applicationSupportFolder());
}

std::string JobStore::now() const {
    return iso8601(clock_->now());
}

std::filesystem::path JobStore::specPath(const std::string& id) const {
    return directory_ / (id + ".spec.json");
}

std::filesystem::path JobStore::statusPath(const std::string& id) const {
    return directory_ / (id + ".status.json");
}

std::filesystem::path JobStore::lockPath(const std::string& id) const {
    return directory_ / (id + ".lock");
}

std::string JobStore::deadWorkerText(std::int32_t pid, const std::filesystem::path& workerLog) {
    return "The job's worker process (pid " + std::to_string(pid) +
           ") is no longer running and recorded no result; it was probably killed or crashed. Its output is "
           "in " +
           workerLog.string() + ".";
}

// A job without a recorded pid, such as one still queued, is not considered gone, since there is
// no process to look up.
bool JobStore::workerIsGone(const JobStatus& status) const {
    if (status.isTerminal() || !status.workerPid)
        return false;
    const auto started = processes_->startTime(*status.workerPid);
    if (!started)
        return true;
    // The pid exists, so the start times decide: recorded 500 against a current 900 means another
    // process has taken the number. Without a recorded start time the worker counts as running.
    return status.workerStartTime && *status.workerStartTime != *started;
}

// The first check runs without the lock so that ordinary reads stay cheap; only a job that looks
// dead pays for an update.
JobStatus JobStore::settled(JobStatus status) const {
    if (!workerIsGone(status))
        return status;
    const std::int32_t pid = *status.workerPid;
    const auto mark = [&](JobStatus& current) {
        // Checked again under the lock: the worker may have finished after all.
        if (current.isTerminal() || current.workerPid != pid || !workerIsGone(current))
            return;
        current.state = JobState::failed;
        current.error = deadWorkerText(pid, workerLogPath(current.id));
        current.log.push_back({now(), JobLogEntry::Level::error, *current.error});
    };
    try {
        return update(status.id, mark);
    } catch (const std::exception&) {
        // Reading never fails: show the job as it stands, failed, even when the mark cannot be written.
        mark(status);
        return status;
    }
}

std::filesystem::path JobStore::workerLogPath(const std::string& id) const {
    return directory_ / (id + ".worker.log");
}

// Missing, malformed and undecodable files all give nullopt, so callers cannot tell them apart and
// update reports each of them as statusMissing.
std::optional<JobStatus> JobStore::readStatus(const std::filesystem::path& path) const {
    try {
        const auto bytes = files::readFileIfExists(path);
        if (!bytes)
            return std::nullopt;
        const JSON document = parseJSON(*bytes);
        return JSONReader(document).as<JobStatus>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Takes no lock itself; create and update hold it when they call. The file is chosen by status.id,
// so a mutation must not change the id.
void JobStore::writeStatus(const JobStatus& status) const {
    files::writeFileAtomically(statusPath(status.id), vantrel::prettyJSON(toJSON(status)), 0600);
}

JobStatus JobStore::create(const JobSpec& spec) {
    if (!isGeneratedJobID(spec.id))
        throw files::FileError(specPath(spec.id), "not a job id");
    // The folder must exist before the spec and the lock file can be created in it. The status is
    // written last, so a job that list can see already has its spec.
    files::createFolders(directory_, 0700);
    files::writeFileAtomically(specPath(spec.id), vantrel::prettyJSON(toJSON(spec)), 0600);
    JobStatus status;
    status.id = spec.id;
    status.tool = spec.tool;
    status.state = JobState::queued;
    status.createdAt = spec.createdAt;
    status.updatedAt = now();
    JobLock lock(lockPath(spec.id));
    writeStatus(status);
    return status;
}

// The mutation runs while the job's lock is held, so it must not call update, requestCancel or
// remove for the same id: the second open would wait for the first lock for ever. If it throws,
// nothing is written and the lock is released.
JobStatus JobStore::update(const std::string& id, const std::function<void(JobStatus&)>& mutation) const {
    if (!isGeneratedJobID(id))
        throw JobStoreError::statusMissing(id);
    // Checked before locking because opening the lock creates its file, which would leave a stray
    // lock for a job that does not exist.
    if (!std::filesystem::exists(statusPath(id)))
        throw JobStoreError::statusMissing(id);
    JobLock lock(lockPath(id));
    // Read again under the lock, since the job may have been removed or changed while this call
    // waited.
    auto status = readStatus(statusPath(id));
    if (!status)
        throw JobStoreError::statusMissing(id);
    mutation(*status);
    status->updatedAt = now();
    // Set by the first update that leaves the job in a terminal state; later updates keep that
    // time.
    if (status->isTerminal() && !status->finishedAt)
        status->finishedAt = status->updatedAt;
    // Drops the oldest entries: with 53 in the log and a limit of 50, the first 3 go.
    if (status->log.size() > logTailMax) {
        status->log.erase(status->log.begin(),
                          status->log.begin() + static_cast<std::ptrdiff_t>(status->log.size() - logTailMax));
    }
    writeStatus(*status);
    return *status;
}

// Unlike a status read, this reports problems by throwing, so the worker can put the reason into
// the job's error text.
JobSpec JobStore::loadSpec(const std::string& id) const {
    const auto path = specPath(id);
    if (!isGeneratedJobID(id))
        throw files::FileError(path, "No such file or directory");
    const auto bytes = files::readFileIfExists(path);
    if (!bytes)
        throw files::FileError(path, "No such file or directory");
    const JSON document = parseJSON(*bytes);
    return JSONReader(document).as<JobSpec>();
}

std::optional<JobStatus> JobStore::loadStatus(const std::string& id) const {
    if (!isGeneratedJobID(id))
        return std::nullopt;
    auto status = readStatus(statusPath(id));
    // A file whose inner id differs from its name is returned as it stands, because settling it
    // would update the job named inside.
    if (!status || status->id != id)
        return status;
    return settled(std::move(*status));
}

std::vector<JobStatus> JobStore::list(std::int64_t limit) const {
    std::vector<JobStatus> statuses;
    if (limit <= 0)
        return statuses;
    // With the error code, a jobs folder that does not exist yet gives an empty list instead of an
    // exception.
    std::error_code error;
    std::filesystem::directory_iterator entries(directory_, error);
    if (error)
        return statuses;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (!endsWith(name, ".status.json"))
            continue;
        auto status = readStatus(entry.path());
        if (!status)
            continue;
        // Only a status in its own file can be settled; update would otherwise write another job's file.
        if (isGeneratedJobID(status->id) && name == status->id + ".status.json")
            statuses.push_back(settled(std::move(*status)));
        else
            statuses.push_back(std::move(*status));
    }
    // The time texts sort as plain strings, so the greater text is the newer job. The limit is
    // applied after sorting, which means every status file is read whatever the limit.
    std::stable_sort(statuses.begin(), statuses.end(),
                     [](const JobStatus& a, const JobStatus& b) { return a.createdAt > b.createdAt; });
    if (statuses.size() > static_cast<std::uint64_t>(limit))
        statuses.resize(static_cast<std::size_t>(limit));
    return statuses;
}

// Only sets a flag and leaves the state alone; the job becomes cancelled when its worker acts on
// it. A finished job is returned with its result intact, and a missing one makes update throw.
JobStatus JobStore::requestCancel(const std::string& id) {
    JobStatus last;
    for (int attempt = 0; attempt < 3; ++attempt) {
        last = update(id, [this](JobStatus& status) {
            if (status.isTerminal())
                return;
            status.cancelRequested = true;
            status.log.push_back({now(), JobLogEntry::Level::info, "Cancellation requested by client."});
        });
        // Confirms that the flag reached the file, or that the job has ended, which includes being
        // marked failed here because its worker is gone. After three unconfirmed attempts the last
        // written status is returned.
        const auto readBack = loadStatus(id);
        if (readBack && (readBack->cancelRequested || readBack->isTerminal()))
            return *readBack;
    }
    return last;
}

// The worker log is left in place. An id that is not in the generated form is ignored without an
// error.
void JobStore::remove(const std::string& id) {
    if (!isGeneratedJobID(id))
        return;
    std::error_code ignored;
    try {
        // Under the lock, so no update is half-way through the files; a store that waits on the old lock
        // file afterwards finds no status and stops.
        JobLock lock(lockPath(id));
        std::filesystem::remove(specPath(id), ignored);
        std::filesystem::remove(statusPath(id), ignored);
        std::filesystem::remove(lockPath(id), ignored);
    } catch (const files::FileError&) {
        // The lock could not be taken, for example because its file cannot be opened; the spec and
        // status are then removed without it.
        std::filesystem::remove(specPath(id), ignored);
        std::filesystem::remove(statusPath(id), ignored);
    }
}

}  // namespace vantrel::mcp
