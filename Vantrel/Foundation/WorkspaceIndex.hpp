// Vantrel/Foundation/WorkspaceIndex.hpp
//
// The application's one in-memory summary of where each app stands on the App Store: per app, the
// platform contexts last saved in its metadata folder (".pondrel/contexts.json"), the headline context
// among them and the bucket it sorts into (needs attention, with Apple, live, not pulled). Nothing here
// talks to App Store Connect.
//
// rebuild() reads the apps' ids, slugs and bookmarks and returns at once; the files are read on the
// task pool and the result committed on the index's thread. A rebuild's result is dropped when a
// later rebuild started meanwhile, so a slow old read never replaces a newer one. A commit that finds
// nothing new signals nothing.
//
// metadataFolderURL: a non-empty bookmark that resolves gives its folder; one that does not resolve
// gives no folder (an unmounted drive must not re-home an app), and so does a name that is not one
// plain path component after trimming spaces and tabs; otherwise the name under the user's documents
// folder and "Pondrel".
//
// Errors: none reported; an app whose folder or contexts file is missing or unreadable gets the empty
// summary.
//
// Thread-safety: the index on its thread (the GUI thread); metadataFolderURL and makeSummary anywhere.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "Core/Foundation/Time.hpp"
#include "Core/Stores/ManagedModels.hpp"
#include "Core/Stores/PlatformContext.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"

namespace vantrel::app {

class WorkspaceIndex : public QObject {
    Q_OBJECT
public:
    struct Summary {
        enum class Bucket { attention = 0, inReview = 1, live = 2, notPulled = 3 };

        std::string appID;
        std::optional<PlatformContext> headline;
        std::vector<PlatformContext> contexts;
        std::optional<TimePoint> lastUpdated;

        Bucket bucket() const;
        friend bool operator==(const Summary&, const Summary&) = default;
    };
    using Bucket = Summary::Bucket;

    explicit WorkspaceIndex(TaskPool& pool, QObject* parent = nullptr);

    const std::map<std::string, Summary>& summaries() const { return summaries_; }
    int attentionCount() const { return attentionCount_; }
    // The stored summary of the app, or its empty summary.
    Summary summary(const ManagedApp& app) const;
    // The bucket of the app's summary, read without copying it.
    Bucket bucket(const ManagedApp& app) const;

    void rebuild(const std::vector<ManagedApp>& apps);

    static std::optional<PlatformContext> makeSummary(const std::vector<PlatformContext>& contexts,
                                                      const std::optional<std::string>& preferredContextID);
    static std::optional<std::filesystem::path> metadataFolderURL(const std::string& folderName,
                                                                  const std::string& bookmark);
    // The bucket of a headline's App Store state.
    static Bucket bucketFor(const std::string& appStoreState);

signals:
    void summariesChanged();
    void attentionCountChanged(int count);

private:
    void apply(std::map<std::string, Summary> summaries, int attentionCount);

    TaskPool& pool_;
    std::map<std::string, Summary> summaries_;
    int attentionCount_ = 0;
    quint64 generation_ = 0;
};

}  // namespace vantrel::app
