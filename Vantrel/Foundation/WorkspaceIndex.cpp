/*
 * Turns a list of apps into a map of summaries and a count of those needing attention. rebuild
 * copies what it needs on the calling thread, a pool task finds each folder, loads its contexts
 * and picks a headline, and apply stores the outcome. generation_ links the two ends, so only the
 * latest rebuild's result is applied. Lookups read summaries_ alone, so an app no applied rebuild
 * has covered counts as not pulled.
 */
#include "Vantrel/Foundation/WorkspaceIndex.hpp"

#include <set>

#include <QPointer>
#include <QStandardPaths>

#include "Core/Foundation/Files.hpp"
#include "Core/Stores/BookmarkResolver.hpp"
#include "Core/Stores/ContextsStore.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

namespace fs = std::filesystem;

namespace {

// Copies of the fields the pool task needs, so it holds no reference to the caller's apps.
struct AppLocation {
    std::string id;
    std::string slug;
    std::string bookmark;
};

std::string trimmedSpacesAndTabs(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

// A state missing from all three sets counts as live, so a state that should raise the attention
// count has to be listed in that set.
WorkspaceIndex::Bucket WorkspaceIndex::bucketFor(const std::string& state) {
    static const std::set<std::string, std::less<>> live{"READY_FOR_SALE", "READY_FOR_DISTRIBUTION",
                                                         "PROCESSING_FOR_DISTRIBUTION"};
    static const std::set<std::string, std::less<>> attention{"PENDING_DEVELOPER_RELEASE",
                                                              "REJECTED",
                                                              "DEVELOPER_REJECTED",
                                                              "METADATA_REJECTED",
                                                              "INVALID_BINARY",
                                                              "REMOVED_FROM_SALE",
                                                              "DEVELOPER_REMOVED_FROM_SALE",
                                                              "PREPARE_FOR_SUBMISSION"};
    static const std::set<std::string, std::less<>> inReview{"WAITING_FOR_REVIEW",
                                                             "PENDING_APPLE_RELEASE",
                                                             "PROCESSING_FOR_APP_STORE",
                                                             "WAITING_FOR_EXPORT_COMPLIANCE",
                                                             "PENDING_CONTRACT",
                                                             "IN_REVIEW",
                                                             "ACCEPTED",
                                                             "READY_FOR_REVIEW"};
    if (live.count(state))
        return Bucket::live;
    if (attention.count(state))
        return Bucket::attention;
    if (inReview.count(state))
        return Bucket::inReview;
    return Bucket::live;  // any other state, the empty one included
}

// Only a missing headline gives notPulled; a headline with an unknown state is live.
WorkspaceIndex::Bucket WorkspaceIndex::Summary::bucket() const {
    return headline ? bucketFor(headline->appStoreState) : Bucket::notPulled;
}

WorkspaceIndex::WorkspaceIndex(TaskPool& pool, QObject* parent) : QObject(parent), pool_(pool) {}

WorkspaceIndex::Summary WorkspaceIndex::summary(const ManagedApp& app) const {
    const auto found = summaries_.find(app.id);
    if (found != summaries_.end())
        return found->second;
    return Summary{app.id, std::nullopt, {}, std::nullopt};
}

WorkspaceIndex::Bucket WorkspaceIndex::bucket(const ManagedApp& app) const {
    const auto found = summaries_.find(app.id);
    return found != summaries_.end() ? found->second.bucket() : Bucket::notPulled;
}

// The picked context, preferred or else first, sets the platform that ranks the rest: an editable
// context on that platform, then the first editable one on another, then a live one on that
// platform, then the picked one itself. With a live iOS context picked and an editable macOS one
// beside it, the macOS one becomes the headline.
std::optional<PlatformContext> WorkspaceIndex::makeSummary(
    const std::vector<PlatformContext>& contexts, const std::optional<std::string>& preferredContextID) {
    if (contexts.empty())
        return std::nullopt;
    const PlatformContext* picked = &contexts.front();
    if (preferredContextID) {
        for (const auto& context : contexts) {
            if (context.id() == *preferredContextID) {
                picked = &context;
                break;
            }
        }
    }
    const PlatformContext* firstEditable = nullptr;
    for (const auto& context : contexts) {
        if (context.stateClass != AppStoreVersionStateClass::editable)
            continue;
        if (context.platform == picked->platform)
            return context;
        // Remembered rather than returned, because a later editable context may still match the
        // picked platform.
        if (!firstEditable)
            firstEditable = &context;
    }
    if (firstEditable)
        return *firstEditable;
    for (const auto& context : contexts) {
        if (context.stateClass == AppStoreVersionStateClass::live && context.platform == picked->platform)
            return context;
    }
    return *picked;
}

std::optional<fs::path> WorkspaceIndex::metadataFolderURL(const std::string& folderName,
                                                          const std::string& bookmark) {
    if (!bookmark.empty()) {
        try {
            return BookmarkResolver::resolveURL(bookmark).url;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    const std::string trimmed = trimmedSpacesAndTabs(folderName);
    // The trimmed text only detects a blank name; the component check and the path use the name as
    // given.
    if (trimmed.empty() || !files::isPlainPathComponent(folderName))
        return std::nullopt;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return fs::path(documents.toStdString()) / "Pondrel" / folderName;
}

void WorkspaceIndex::rebuild(const std::vector<ManagedApp>& apps) {
    std::vector<AppLocation> locations;
    locations.reserve(apps.size());
    for (const auto& app : apps)
        locations.push_back({app.id, app.slug, app.metadataFolderBookmark});
    // With rebuilds 1 and 2 both running, generation_ is 2, so the result of 1 is dropped even
    // when it arrives last.
    const quint64 generation = ++generation_;
    // The index may be destroyed before the task ends, so the task itself calls only static
    // members and leaves self to the delivered callback.
    QPointer<WorkspaceIndex> self(this);
    QPointer<QObject> receiver(this);
    pool_.run([self, receiver, generation, locations = std::move(locations)] {
        std::map<std::string, Summary> summaries;
        int attention = 0;
        for (const auto& location : locations) {
            Summary summary{location.id, std::nullopt, {}, std::nullopt};
            if (const auto folder = metadataFolderURL(location.slug, location.bookmark)) {
                if (const auto persisted = ContextsStore(*folder).load()) {
                    summary.contexts = persisted->contexts;
                    summary.headline = makeSummary(persisted->contexts, persisted->selectedContextId);
                    summary.lastUpdated = persisted->lastUpdated;
                }
            }
            // An app without a folder or saved contexts still gets an entry, holding the empty
            // summary.
            summaries[location.id] = std::move(summary);
        }
        // Counted over the finished map, so an id listed twice counts once.
        for (const auto& [id, summary] : summaries)
            attention += summary.bucket() == Bucket::attention ? 1 : 0;
        // Shared ownership keeps the callback cheap to copy and lets it move the map out although
        // its captures are const.
        auto result = std::make_shared<std::map<std::string, Summary>>(std::move(summaries));
        BackgroundOperation::deliverTo(receiver, [self, generation, result, attention] {
            if (generation == self->generation_)
                self->apply(std::move(*result), attention);
        });
    });
}

// Each value is compared and signalled by itself, since summaries can change while the count stays
// the same. A slot connected directly to summariesChanged still reads the old attentionCount_.
void WorkspaceIndex::apply(std::map<std::string, Summary> summaries, int attentionCount) {
    if (summaries != summaries_) {
        summaries_ = std::move(summaries);
        Q_EMIT summariesChanged();
    }
    if (attentionCount != attentionCount_) {
        attentionCount_ = attentionCount;
        Q_EMIT attentionCountChanged(attentionCount_);
    }
}

}  // namespace vantrel::app
