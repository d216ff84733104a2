#include "Jobs/JobStore.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Foundation/Files.hpp"
#include "Foundation/Paths.hpp"

namespace vantrel::mcp {

namespace {

// Holds the per-job advisory lock for one read-modify-write. flock excludes across processes and
// across separate opens within one process alike.
class JobLock {
public:
    explicit JobLock(const std::filesystem::path& path) {
        do {
            fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0)
            throw files::FileError(path, std::strerror(errno));
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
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
    JobLock(const JobLock&) = delete;
    JobLock& operator=(const JobLock&) = delete;

private:
    int fd_ = -1;
};

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

JobStoreError::JobStoreError(std::string jobID)
    : jobID_(std::move(jobID)),
      description_("Job " + jobID_ + " has no status file on disk — was it created with create(spec:)?") {}

JobStoreError JobStoreError::statusMissing(std::string jobID) {
    return JobStoreError(std::move(jobID));
}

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
                   std::shared_ptr<const Clock> clock)
    : directory_(std::move(baseDirectory) / "Pondrel" / service / "jobs"), clock_(std::move(clock)) {}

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

std::filesystem::path JobStore::workerLogPath(const std::string& id) const {
    return directory_ / (id + ".worker.log");
}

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

void JobStore::writeStatus(const JobStatus& status) const {
    files::writeFileAtomically(statusPath(status.id), vantrel::prettyJSON(toJSON(status)), 0600);
}

JobStatus JobStore::create(const JobSpec& spec) {
    if (!isGeneratedJobID(spec.id))
        throw files::FileError(specPath(spec.id), "not a job id");
    files::createFolders(directory_, 0700);
    files::writeFileAtomically(specPath(spec.id), vantrel::prettyJSON(toJSON(spec)), 0600);
    JobStatus status;
    status.id = spec.id;
    status.tool = spec.tool;
    status.state = JobState::queued;
    status.createdAt = spec.createdAt;
    status.updatedAt = now();
    JobLock lock(directory_ / (spec.id + ".lock"));
    writeStatus(status);
    return status;
}

JobStatus JobStore::update(const std::string& id, const std::function<void(JobStatus&)>& mutation) {
    if (!isGeneratedJobID(id))
        throw JobStoreError::statusMissing(id);
    if (!std::filesystem::exists(statusPath(id)))
        throw JobStoreError::statusMissing(id);
    JobLock lock(directory_ / (id + ".lock"));
    auto status = readStatus(statusPath(id));
    if (!status)
        throw JobStoreError::statusMissing(id);
    mutation(*status);
    status->updatedAt = now();
    if (status->isTerminal() && !status->finishedAt)
        status->finishedAt = status->updatedAt;
    if (status->log.size() > logTailMax) {
        status->log.erase(status->log.begin(),
                          status->log.begin() + static_cast<std::ptrdiff_t>(status->log.size() - logTailMax));
    }
    writeStatus(*status);
    return *status;
}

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
    return readStatus(statusPath(id));
}

std::vector<JobStatus> JobStore::list(std::int64_t limit) const {
    std::vector<JobStatus> statuses;
    if (limit <= 0)
        return statuses;
    std::error_code error;
    std::filesystem::directory_iterator entries(directory_, error);
    if (error)
        return statuses;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (!endsWith(name, ".status.json"))
            continue;
        if (auto status = readStatus(entry.path()))
            statuses.push_back(std::move(*status));
    }
    std::stable_sort(statuses.begin(), statuses.end(),
                     [](const JobStatus& a, const JobStatus& b) { return a.createdAt > b.createdAt; });
    if (statuses.size() > static_cast<std::uint64_t>(limit))
        statuses.resize(static_cast<std::size_t>(limit));
    return statuses;
}

JobStatus JobStore::requestCancel(const std::string& id) {
    JobStatus last;
    for (int attempt = 0; attempt < 3; ++attempt) {
        last = update(id, [this](JobStatus& status) {
            if (status.isTerminal())
                return;
            status.cancelRequested = true;
            status.log.push_back({now(), JobLogEntry::Level::info, "Cancellation requested by client."});
        });
        const auto readBack = loadStatus(id);
        if (readBack && (readBack->cancelRequested || readBack->isTerminal()))
            return *readBack;
    }
    return last;
}

void JobStore::remove(const std::string& id) {
    if (!isGeneratedJobID(id))
        return;
    std::error_code ignored;
    std::filesystem::remove(specPath(id), ignored);
    std::filesystem::remove(statusPath(id), ignored);
}

}  // namespace vantrel::mcp
