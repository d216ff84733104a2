/*
 * Makes random job ids and starts a program as a detached job worker. spawnDetachedWorker() checks
 * its inputs, creates the store's folder and launches the program with "--run-job" and the id,
 * which runEntry() looks for in the new process. Failures of the folder or the launch surface as
 * WorkerStartError.
 */
#include "Server/Jobs/JobLauncher.hpp"

#include <cstring>
#include <limits>

#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/DetachedLauncher.hpp"
#include "Core/Foundation/Files.hpp"

namespace vantrel::mcp {

namespace {

constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";

std::uint64_t randomWord() {
    const std::string bytes = crypto::randomBytes(sizeof(std::uint64_t));
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data(), sizeof word);
    return word;
}

}  // namespace

std::string shortJobID() {
    // Rejects the uneven top of the 64-bit range so every character is equally likely.
    constexpr std::uint64_t kChoices = kAlphabet.size();
    // With 36 characters the limit is 2^64 - 16, a multiple of 36, so only the top 16 values are
    // drawn again. A word of 38 gives index 2, the letter 'c'.
    constexpr std::uint64_t kLimit =
        std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % kChoices;
    std::string id;
    while (id.size() < 12) {
        const std::uint64_t word = randomWord();
        if (word >= kLimit)
            continue;
        id.push_back(kAlphabet[word % kChoices]);
    }
    return id;
}

std::string jsonEncode(const JSONValue& value) {
    return value.compactText();
}

std::filesystem::path currentExecutablePath() {
    // This overload reports failure through the error code instead of throwing; the link itself
    // then serves as the path.
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty())
        return "/proc/self/exe";
    return path;
}

void spawnDetachedWorker(const std::string& jobID, const JobStore& store,
                         const std::filesystem::path& executable) {
    // Checked before the id is used for the log path and as a program argument.
    if (!isGeneratedJobID(jobID))
        throw WorkerStartError("could not start the job worker: invalid job id");
    if (executable.empty())
        throw WorkerStartError("could not start the job worker: no program path");
    const auto logPath = store.workerLogPath(jobID);
    try {
        files::createFolders(store.directory(), 0700);
    } catch (const std::exception& error) {
        throw WorkerStartError(std::string("could not start the job worker: ") + error.what());
    }
    try {
        defaultDetachedLauncher().launch(executable, {"--run-job", jobID}, logPath);
    } catch (const DetachedLaunchError& error) {
        // A failure to open the log carries only an error number worth wording here; other steps
        // keep the launcher's own message.
        const std::string what =
            error.step() == DetachedLaunchError::Step::errorLog
                ? std::string("cannot open the worker log: ") + std::strerror(error.error())
                : std::string(error.what());
        throw WorkerStartError("could not start the job worker: " + what);
    }
}

}  // namespace vantrel::mcp
