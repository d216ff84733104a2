// tests/support/ASOTabWorld.hpp
//
// What the ASO tab's tests stand on: ShellWorld's store, scheduler and task pool, a manual clock, a
// recording keyword refresher, a recording file picker and desktop, and one app ("Quill Journal",
// en-US) with helpers to track keywords and store snapshots. makeModel() builds the app's workspace
// model over them. Header-only, for the application's tests.
//
// Thread-safety: GUI thread only.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <QCoreApplication>

#include "Vantrel/ASO/ASOWorkspaceModel.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/RecordingDesktopServices.hpp"
#include "tests/support/RecordingFilePicker.hpp"
#include "tests/support/RecordingKeywordRefresher.hpp"
#include "tests/support/ShellWorld.hpp"

namespace vantrel::testing {

struct ASOTabWorld : ShellWorld {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<RecordingKeywordRefresher> refresher = std::make_shared<RecordingKeywordRefresher>();
    RecordingFilePicker files;
    RecordingDesktopServices desktop;
    ManagedApp app = quillJournal();
    // The discover sheet's search hints; none unless a test sets one.
    std::shared_ptr<const HTTPClient> http;
    int nextKeyword = 100;
    int nextSnapshot = 5000;

    ManagedApp quillJournal() {
        ManagedApp made = addApp(1, "Quill Journal");
        made.slug = "quill-journal";
        made.sourceLocale = "en-US";
        made.appStoreId = "1000000002";
        store->save(made);
        return made;
    }

    app::ASOWorkspaceModel::Services services() {
        app::ASOWorkspaceModel::Services made{.pool = pool};
        made.store = store;
        made.refreshes = std::make_shared<const app::KeywordRefreshScheduler>(refresher);
        made.http = http;
        made.clock = clock;
        made.scheduler = &scheduler;
        made.files = &files;
        made.desktop = &desktop;
        made.changes = &changes;
        return made;
    }
    std::shared_ptr<app::ASOWorkspaceModel> makeModel() {
        return std::make_shared<app::ASOWorkspaceModel>(app, services());
    }

    TrackedKeyword track(const std::string& term, const std::string& country = "us",
                         std::chrono::seconds age = std::chrono::hours(24 * 30),
                         const std::string& notes = "") {
        TrackedKeyword keyword(testUUID(nextKeyword++), term, country, notes, clock->now() - age,
                               clock->now() - age, app.id);
        TrackedKeyword::insert(*store, keyword);
        return keyword;
    }
    KeywordSnapshot snap(const TrackedKeyword& keyword, std::chrono::seconds age,
                         std::optional<std::int64_t> ourRank = std::nullopt,
                         std::optional<std::int64_t> hintRank = std::nullopt, std::int64_t results = 0,
                         std::optional<double> authority = std::nullopt) {
        KeywordSnapshot snapshot;
        snapshot.id = testUUID(nextSnapshot++);
        snapshot.capturedAt = clock->now() - age;
        snapshot.ourRank = ourRank;
        snapshot.autocompleteRank = hintRank;
        if (hintRank)
            snapshot.autocompleteTotal = 8;
        snapshot.totalSearchResults = results;
        snapshot.top10AuthorityMean = authority;
        snapshot.keyword = keyword.id;
        KeywordSnapshot::insert(*store, snapshot);
        return snapshot;
    }
    // Runs queued work and the deliveries it posts until nothing more comes.
    void settle() {
        for (int round = 0; round < 100; ++round) {
            bool ran = false;
            while (pool.runNext())
                ran = true;
            QCoreApplication::processEvents();
            if (!ran)
                break;
        }
    }
};

}  // namespace vantrel::testing
