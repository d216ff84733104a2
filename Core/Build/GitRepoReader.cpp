/*
 * Answers questions about a repository by running one git command per question and parsing its
 * standard output. The queries go through runGit, which throws only its own error for a git that
 * cannot be started; judging the exit is left to each caller. Some callers turn a failed exit into
 * a GitRepoError, while commitCount turns it into an absent value. priorTagBefore builds on the
 * order in which listTags returns the tags.
 */
#include "Core/Build/GitRepoReader.hpp"

#include <charconv>

#include "Core/Build/GitRepoError.hpp"
#include "Core/Build/SemverNormaliser.hpp"
#include "Core/Build/ToolPaths.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel {

// The leading arguments belong to the invocation itself and must stay ahead of the git subcommand.
// A git that ran and failed is returned as a result, not thrown, so callers must check succeeded
// before they use the output.
ProcessRunner::Result GitRepoReader::runGit(const std::vector<std::string>& arguments,
                                            const std::filesystem::path& folder, std::stop_token stop) const {
    const auto git = tools::gitInvocation();
    auto all = git.leadingArguments;
    all.insert(all.end(), arguments.begin(), arguments.end());
    try {
        return runner_->run(git.executable, all, std::nullopt, folder, {}, stop,
                            ProcessRunner::Capture::wholeStandardOutput);
    } catch (const ProcessLaunchError&) {
        throw GitRepoError::gitNotFound();
    }
}

std::filesystem::path GitRepoReader::findRepoRoot(const std::filesystem::path& projectPath,
                                                  std::stop_token stop) const {
    // The error_code overloads make a path that cannot be examined count as "not a folder" instead
    // of throwing.
    std::error_code error;
    const auto start =
        std::filesystem::is_directory(projectPath, error) ? projectPath : projectPath.parent_path();
    // A folder that is not there cannot be a working folder; git would not even start in it.
    if (!std::filesystem::is_directory(start, error))
        throw GitRepoError::notARepository(start.string());
    const auto result = runGit({"rev-parse", "--show-toplevel"}, start, stop);
    // A git that a signal ended has said nothing of the folder.
    if (result.terminationSignal != 0)
        throw GitRepoError::commandFailed(withEnding(result.stderrTail, result));
    auto top = text::trimmedWhiteSpace(result.standardOutput);
    // A git that exits with a failure here is taken to mean that no repository holds the folder,
    // so its error output is not passed on.
    if (!result.succeeded || top.empty())
        throw GitRepoError::notARepository(start.string());
    return std::filesystem::path(std::move(top));
}

std::vector<std::string> GitRepoReader::listTags(const std::filesystem::path& repoRoot,
                                                 std::stop_token stop) const {
    const auto result = runGit({"tag", "--list", "--sort=-creatordate"}, repoRoot, stop);
    if (!result.succeeded)
        throw GitRepoError::commandFailed(withEnding(result.stderrTail, result));
    std::vector<std::string> tags;
    // Blank lines, such as one after the final line feed, yield no tag.
    for (const auto piece : text::lines(result.standardOutput))
        if (auto tag = text::trimmedWhiteSpace(piece); !tag.empty())
            tags.push_back(std::move(tag));
    return tags;
}

std::vector<GitCommit> GitRepoReader::log(const std::filesystem::path& repoRoot, const std::string& range,
                                          std::int64_t limit, std::stop_token stop) const {
    // git would read a leading "-" as an option instead of a revision, so such a range never
    // reaches the command line.
    if (range.starts_with("-"))
        throw GitRepoError::invalidRange(range);
    // Unit separators (0x1f) stand between the fields and a record separator (0x1e) ends each
    // commit, because a body may hold line feeds and could not be split by line.
    const auto result = runGit({"log", "--pretty=format:%H%x1f%h%x1f%aI%x1f%s%x1f%b%x1e",
                                "--max-count=" + std::to_string(limit), range},
                               repoRoot, stop);
    if (!result.succeeded) {
        // Only this wording in git's error output marks the range as the culprit; other failures
        // keep git's own text.
        if (result.stderrTail.find("unknown revision") != std::string::npos)
            throw GitRepoError::invalidRange(range);
        throw GitRepoError::commandFailed(withEnding(result.stderrTail, result));
    }
    return parseLog(result.standardOutput);
}

std::vector<GitCommit> GitRepoReader::parseLog(std::string_view output) {
    // Taken once, so commits with an unreadable date in one call share the same fallback time.
    const auto now = std::chrono::system_clock::now();
    std::vector<GitCommit> commits;
    for (const auto record : text::split(output, '\x1e')) {
        if (record.empty())
            continue;
        // git puts a line feed between commits, so each record after the first begins with one;
        // without the trim it would become part of the sha.
        const auto piece = text::trimmedWhiteSpace(record);
        if (piece.empty())
            continue;
        const auto fields = text::split(piece, '\x1f');
        // Hash, short hash, date and subject are required, and a record with fewer fields is
        // dropped. The body is optional.
        if (fields.size() < 4)
            continue;
        GitCommit commit;
        commit.sha = std::string(fields[0]);
        commit.shortSha = std::string(fields[1]);
        commit.authorDate = parseISO8601(fields[2]).value_or(now);
        commit.subject = std::string(fields[3]);
        if (fields.size() > 4)
            commit.body = std::string(fields[4]);
        commits.push_back(std::move(commit));
    }
    return commits;
}

// With target 1.4.0 and tags 1.5.0, 1.3.0 and 1.2.9, the first is skipped as not below the target,
// 1.3.0 becomes the best and 1.2.9 does not beat it. Tags that do not parse as versions are passed
// over. The tags are listed first, so a git failure throws even when versionString cannot be
// parsed.
std::optional<std::string> GitRepoReader::priorTagBefore(const std::string& versionString,
                                                         const std::filesystem::path& repoRoot,
                                                         std::stop_token stop) const {
    const auto tags = listTags(repoRoot, stop);
    const auto target = SemverNormaliser::parse(versionString);
    if (!target)
        return std::nullopt;
    std::optional<std::string> candidate;
    std::optional<SemverTriple> best;
    for (const auto& tag : tags) {
        const auto version = SemverNormaliser::parse(tag);
        if (!version || *version >= *target)
            continue;
        // Strictly greater: among equal versions the first one met stays, which is the newest
        // because listTags sorts by creation date, newest first.
        if (!best || *version > *best) {
            best = version;
            candidate = tag;
        }
    }
    return candidate;
}

std::optional<std::int64_t> GitRepoReader::commitCount(const std::filesystem::path& repoRoot,
                                                       const std::string& revision,
                                                       std::stop_token stop) const {
    if (revision.starts_with("-"))
        return std::nullopt;
    const auto result = runGit({"rev-list", "--count", revision}, repoRoot, stop);
    if (!result.succeeded)
        return std::nullopt;
    const auto text = text::trimmedWhiteSpace(result.standardOutput);
    std::int64_t count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // The whole trimmed text must be one number. Empty output and overflow set the error, and "12
    // x" stops from_chars before the end; each gives an absent count.
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return count;
}

}  // namespace vantrel
