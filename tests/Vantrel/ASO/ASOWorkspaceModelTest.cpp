// The keyword workspace model on a recording refresher, a manual scheduler and a manual task pool.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>

#include "Core/ASO/ASOExporter.hpp"
#include "Core/ASO/ASOScoringEngine.hpp"
#include "tests/support/ASOTabWorld.hpp"

namespace vantrel::app {
namespace {

using namespace std::chrono;
using Kind = ASOWorkspaceModel::RefreshState::Kind;

class ASOWorkspaceModelTest : public ::testing::Test, protected vantrel::testing::ASOTabWorld {};

TEST_F(ASOWorkspaceModelTest, RefreshAllCountsThrownAndEmptyResultsAsFailedAndNeverShowsNOfN) {
    track("alpha");
    track("beta");
    const auto fresh = track("fresh");
    snap(fresh, hours(1), 3);
    refresher->failing = {"beta"};
    auto model = makeModel();
    std::vector<QString> lines;
    QObject::connect(model.get(), &ASOWorkspaceModel::changed, [&] {
        const auto& state = model->refreshState();
        if (state.kind == Kind::running)
            lines.push_back(
                QStringLiteral("%1/%2 %3").arg(state.completed).arg(state.total).arg(state.current));
    });
    model->refreshAll();
    settle();
    EXPECT_EQ(lines.front(), "0/2 alpha");
    EXPECT_EQ(lines.back(), "1/2 beta");
    for (const auto& line : lines)
        EXPECT_FALSE(line.startsWith("2/2"));
    const auto& state = model->refreshState();
    EXPECT_EQ(state.kind, Kind::finished);
    // alpha's snapshot is empty (no rank, no results), beta threw: both failed.
    EXPECT_EQ(state.updated, 0);
    EXPECT_EQ(state.failed, 2);
    EXPECT_EQ(state.skipped, 1);
    EXPECT_EQ(model->summaryText(),
              "Refreshed 0, 2 failed. 1 already fresh, skipped.\nFirst error: The search failed");
    model->dismissSummary();
    EXPECT_EQ(model->refreshState().kind, Kind::idle);
}

TEST_F(ASOWorkspaceModelTest, RefreshAllStopsTheAutoRefreshFirst) {
    track("alpha");
    track("beta");
    refresher->ourRank = 4;
    auto model = makeModel();
    model->startAutoRefresh();
    scheduler.advance(0);  // the auto-refresh's first keyword is in flight
    model->refreshAll();
    EXPECT_FALSE(model->autoRefreshLine().has_value());
    settle();
    scheduler.advance(ASOWorkspaceModel::autoRefreshPauseMs * 4);
    settle();
    // The abandoned probe saw its stop; refresh all measured both, and nothing more ran.
    const auto calls = refresher->calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(model->refreshState().updated + model->refreshState().failed, 2);
    EXPECT_FALSE(model->autoRefreshLine().has_value());
}

TEST_F(ASOWorkspaceModelTest, AStoppedAutoRefreshNeverBlanksItsSuccessor) {
    track("alpha");
    track("beta");
    auto model = makeModel();
    model->startAutoRefresh();
    scheduler.advance(0);  // first run's probe queued on the pool
    model->stopAutoRefresh();
    model->startAutoRefresh();
    scheduler.advance(0);  // second run's probe queued too
    ASSERT_TRUE(model->autoRefreshLine().has_value());
    const QString successor = *model->autoRefreshLine();
    pool.runNext();  // the stopped run's probe ends
    QCoreApplication::processEvents();
    ASSERT_TRUE(model->autoRefreshLine().has_value());
    EXPECT_EQ(*model->autoRefreshLine(), successor);
    EXPECT_EQ(successor, "Auto-refresh 1/2 · alpha");
}

TEST_F(ASOWorkspaceModelTest, TheOrderStaysWhileALoopRunsAndSortsAtItsEnd) {
    const auto older = track("older");
    const auto newer = track("newer");
    snap(older, hours(48), 5);
    snap(newer, hours(30), 5);
    auto model = makeModel();
    ASSERT_EQ(model->rows().front().keyword.term, "newer");
    refresher->ourRank = 2;
    model->refreshAll();
    // The oldest one is measured first and now has the newest capture, but keeps its place.
    pool.runNext();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->rows().front().keyword.term, "newer");
    settle();
    EXPECT_EQ(model->refreshState().kind, Kind::finished);
    EXPECT_EQ(model->rows().front().keyword.term, "newer");  // measured last, so newest
    EXPECT_EQ(model->rows().back().keyword.term, "older");
}

TEST_F(ASOWorkspaceModelTest, ADeletedKeywordClosesItsHistory) {
    const auto kept = track("kept");
    const auto gone = track("gone");
    auto model = makeModel();
    model->showKeyword(gone.id);
    ASSERT_EQ(model->openKeyword(), gone.id);
    QSignalSpy closed(model.get(), &ASOWorkspaceModel::openKeywordChanged);
    TrackedKeyword::remove(*store, gone.id);  // as vantrel-mcp would
    model->reload();
    EXPECT_EQ(model->openKeyword(), std::nullopt);
    EXPECT_EQ(closed.count(), 1);
    model->deleteKeyword(kept.id);
    EXPECT_FALSE(model->hasKeywords());
    EXPECT_TRUE(model->notice().isEmpty());
}

TEST_F(ASOWorkspaceModelTest, AddingSkipsStorefrontsThatTrackTheTermAndTrimsTheNotes) {
    track("journal app", "us");
    auto model = makeModel();
    EXPECT_EQ(model->addKeyword(" Journal App ", {"us", "gb"}, "  "), std::nullopt);
    const auto stored = TrackedKeyword::forApp(*store, app.id);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].term, "Journal App");
    EXPECT_EQ(stored[1].country, "gb");
    EXPECT_EQ(stored[1].notes, "");
    EXPECT_EQ(model->addDiscovered({"journal app", "diary"}, "us"), std::nullopt);
    const auto after = TrackedKeyword::forApp(*store, app.id);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[2].notes, "Discovered via autocomplete sweep");
}

TEST_F(ASOWorkspaceModelTest, TheExportWritesTheExportersBytesAndRevealsTheFile) {
    const auto keyword = track("journal");
    snap(keyword, hours(2), 3, 0, 120, 4.4);
    snap(keyword, hours(1), 2, 1, 130, 5.0);
    auto model = makeModel();
    const QString path = QDir(folder.path()).filePath("out.csv");
    files.answer = path;
    model->exportCSV(true);
    settle();
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].title, "Export keywords as CSV");
    EXPECT_EQ(files.requests[0].nameFilter, "CSV files (*.csv)");
    EXPECT_EQ(files.requests[0].defaultSuffix, "csv");
    EXPECT_TRUE(files.requests[0].startDirectory.endsWith("quill-journal-aso-history.csv"));
    std::ifstream written(path.toStdString());
    std::stringstream bytes;
    bytes << written.rdbuf();
    EXPECT_EQ(bytes.str(),
              ASOExporter().csv(TrackedKeyword::forApp(*store, app.id), *store, true, ASOScoringEngine()));
    EXPECT_EQ(desktop.shown, QStringList{path});
    EXPECT_TRUE(model->notice().isEmpty());
    EXPECT_EQ(model->exportedLine(), QStringLiteral("Exported to ") + path);  // where it wrote
    model->dismissExportedLine();
    EXPECT_TRUE(model->exportedLine().isEmpty());
}

TEST_F(ASOWorkspaceModelTest, AnExportUnderARegularFileFailsInTheStripAndRevealsNothing) {
    track("journal");
    auto model = makeModel();
    const QString blocker = QDir(folder.path()).filePath("plain");
    std::ofstream(blocker.toStdString()) << "x";
    files.answer = blocker + "/out.csv";
    model->exportCSV(false);
    settle();
    EXPECT_TRUE(model->notice().startsWith("ASO CSV export failed: ")) << model->notice().toStdString();
    EXPECT_TRUE(model->exportedLine().isEmpty());
    EXPECT_TRUE(desktop.shown.isEmpty());
    files.answer.reset();  // a cancelled panel does nothing
    model->dismissNotice();
    model->exportCSV(false);
    settle();
    EXPECT_TRUE(model->notice().isEmpty());
}

}  // namespace
}  // namespace vantrel::app
