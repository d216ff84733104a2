// Server/Jobs/JobStore.hpp
//
// Keeps background jobs in one folder, "jobs" inside the per-user folder Pondrel/<service>: per job a
// spec file written once and a status file rewritten whole on every change. The server and the
// detached worker each open a store on the same folder; the files are all they share.
//
// Every status change is a read-modify-write under a per-job advisory lock (flock on "<id>.lock"),
// taken in both processes, so a cancel request never overwrites a finished job's result. Files are
// replaced atomically with mode 0600; folders are created 0700.
//
// Job ids from outside are accepted only in the form the server generates (isGeneratedJobID); any
// other id names no job and touches no file.
//
// A status read (loadStatus, list) of a queued or running job whose recorded worker no longer runs
// (its pid is gone, or now belongs to a process started at another time) marks the job failed with a
// text that says so, instead of showing "running" for ever. remove also removes the job's lock file.
//
// Errors: JobStoreError::statusMissing when a status file is missing or unreadable; file errors of
// Foundation otherwise. loadStatus and list never throw.
//
// Thread-safety: the store holds no mutable state; any number of stores in any number of processes
// may use one folder.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Foundation/Time.hpp"
#include "Server/Jobs/JobRecords.hpp"
#include "Server/Jobs/WorkerProcesses.hpp"

namespace vantrel::mcp {

class JobStoreError : public std::exception {
public:
    static JobStoreError statusMissing(std::string jobID);

    const std::string& jobID() const noexcept { return jobID_; }
    const std::string& description() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    explicit JobStoreError(std::string jobID);
    std::string jobID_;
    std::string description_;
};

// An optional lower-case launcher prefix with an underscore ("ship_"), then 12 lower-case ASCII
// letters or digits.
bool isGeneratedJobID(std::string_view id);

class JobStore {
public:
    static constexpr std::size_t logTailMax = 50;
    static constexpr std::string_view kDefaultService = "com.quenlow.pondrel";

    // The jobs folder is baseDirectory/"Pondrel"/service/"jobs"; nothing is touched on disk.
    JobStore(std::string service, std::filesystem::path baseDirectory,
             std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>(),
             std::shared_ptr<const ProcessTable> processes = std::make_shared<ProcProcessTable>());
    // The store every part of the system uses: the default service in the application-support folder.
    static JobStore defaultStore();

    const std::filesystem::path& directory() const noexcept { return directory_; }
    std::filesystem::path workerLogPath(const std::string& id) const;

    JobStatus create(const JobSpec& spec);
    JobStatus update(const std::string& id, const std::function<void(JobStatus&)>& mutation) const;
    JobSpec loadSpec(const std::string& id) const;
    std::optional<JobStatus> loadStatus(const std::string& id) const;
    // Newest first by createdAt; a negative limit counts as 0.
    std::vector<JobStatus> list(std::int64_t limit) const;
    JobStatus requestCancel(const std::string& id);
    // Removes the spec and status files; failures are ignored.
    void remove(const std::string& id);

    // The current time as a job time text.
    std::string now() const;
    // The processes a worker is looked up in; the worker records its own start time from here.
    const ProcessTable& processes() const noexcept { return *processes_; }
    // The error text of a job whose worker ended without recording a result.
    static std::string deadWorkerText(std::int32_t pid, const std::filesystem::path& workerLog);

private:
    std::filesystem::path specPath(const std::string& id) const;
    std::filesystem::path statusPath(const std::string& id) const;
    std::optional<JobStatus> readStatus(const std::filesystem::path& path) const;
    void writeStatus(const JobStatus& status) const;
    std::filesystem::path lockPath(const std::string& id) const;
    bool workerIsGone(const JobStatus& status) const;
    // The status, or the failed status written in its place when its worker is gone.
    JobStatus settled(JobStatus status) const;

    std::filesystem::path directory_;
    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<const ProcessTable> processes_;
};

}  // namespace vantrel::mcp
