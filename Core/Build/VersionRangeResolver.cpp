#include "Core/Build/VersionRangeResolver.hpp"

#include "Core/Build/GitRepoError.hpp"

namespace vantrel {

VersionRange VersionRangeResolver::resolve(const std::filesystem::path& repoRoot,
                                           const std::string& currentVersion, std::stop_token stop) const {
    try {
        if (auto tag = reader_.priorTagBefore(currentVersion, repoRoot, stop))
            return VersionRange{std::move(*tag), "HEAD", VersionRange::Source::priorVersionTag};
    } catch (const GitRepoError&) {
    }
    try {
        const auto tags = reader_.listTags(repoRoot, stop);
        if (!tags.empty())
            return VersionRange{tags.front(), "HEAD", VersionRange::Source::mostRecentTag};
    } catch (const GitRepoError&) {
    }
    // HEAD~50 does not exist in a short history; reading all of it is what was meant.
    std::optional<std::int64_t> count;
    try {
        count = reader_.commitCount(repoRoot, "HEAD", stop);
    } catch (const GitRepoError&) {
    }
    if (count && *count <= 50)
        return VersionRange{"", "HEAD", VersionRange::Source::headOnly};
    return VersionRange{"HEAD~50", "HEAD", VersionRange::Source::headOnly};
}

}  // namespace vantrel
