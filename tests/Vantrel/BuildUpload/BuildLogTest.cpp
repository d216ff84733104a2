#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Vantrel/BuildUpload/BuildLogBuffer.hpp"
#include "Vantrel/BuildUpload/BuildLogModel.hpp"

namespace vantrel::app {
namespace {

TEST(BuildLogTest, ErrorLinesAreToldByTheirTextAlone) {
    const std::pair<const char*, bool> cases[] = {
        {"error: no such module", true},
        {"main.swift:3: ERROR: bad", true},
        {"** ARCHIVE FAILED **", true},
        {"** EXPORT FAILED **", true},
        {"** Archive Failed **", false},
        {"warning: unused variable", false},
        {"errors: 0", false},
    };
    for (const auto& [text, isError] : cases)
        EXPECT_EQ(BuildLogBuffer::isErrorLine(text), isError) << text;
}

TEST(BuildLogTest, TheBufferKeepsTheNewestLinesInOrderAcrossThreads) {
    BuildLogBuffer buffer(5);
    for (int i = 0; i < 8; ++i)
        buffer.push("line " + std::to_string(i), BuildStage::archiving);
    const auto taken = buffer.take();
    ASSERT_EQ(taken.size(), 5u);
    EXPECT_EQ(taken.front().text, "line 3");
    EXPECT_EQ(taken.back().text, "line 7");
    EXPECT_TRUE(buffer.take().empty());

    BuildLogBuffer shared(100'000);
    std::thread writer([&] {
        for (int i = 0; i < 20'000; ++i)
            shared.push(std::to_string(i), BuildStage::exporting);
    });
    std::vector<BuildLogLine> all;
    while (all.size() < 20'000) {
        auto batch = shared.take();
        all.insert(all.end(), batch.begin(), batch.end());
    }
    writer.join();
    for (std::size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i].text, std::to_string(i));
}

// The process runner hands an endless line over in pieces of 64 KiB; 1 GiB of it is 16,384 pieces.
TEST(BuildLogTest, AnEndlessLineCostsTheLogAFewMegabytesNotItsLength) {
    const std::string piece(64 * 1024, 'x');
    BuildLogBuffer buffer;
    BuildLogModel model;
    for (int i = 0; i < 16'384; ++i) {
        buffer.push(piece, BuildStage::archiving);
        if (i % 1000 == 999)
            model.append(buffer.take());
    }
    model.append(buffer.take());
    std::size_t bytes = 0;
    for (const auto& line : model.lines())
        bytes += line.text.size();
    EXPECT_EQ(model.rowCount(), 4000);
    EXPECT_LE(bytes, std::size_t{9} * 1024 * 1024);
    EXPECT_EQ(model.lines().front().text,
              std::string(BuildLogBuffer::kMaxRowBytes, 'x') + " \u2026 (63488 more bytes not shown)");
}

TEST(BuildLogTest, ALongRowIsCutBetweenCharactersAndAShortOneKeptWhole) {
    const std::string exact(BuildLogBuffer::kMaxRowBytes, 'a');
    EXPECT_EQ(BuildLogBuffer::rowText(exact), exact);
    // "é" is two bytes; the one that would straddle the cut goes whole to the bytes left out.
    const std::string accented = std::string(BuildLogBuffer::kMaxRowBytes - 1, 'a') + "\u00e9tail";
    EXPECT_EQ(BuildLogBuffer::rowText(accented),
              std::string(BuildLogBuffer::kMaxRowBytes - 1, 'a') + " \u2026 (6 more bytes not shown)");
}

TEST(BuildLogTest, TheModelIsCappedAndCopiesTheTextsJoinedByLineFeeds) {
    BuildLogModel model(4000);
    std::vector<BuildLogLine> lines;
    for (int i = 0; i < 4001; ++i)
        lines.push_back({BuildStage::archiving, "l" + std::to_string(i), false});
    model.append(std::vector<BuildLogLine>(lines.begin(), lines.begin() + 10));
    model.append(std::vector<BuildLogLine>(lines.begin() + 10, lines.end()));
    ASSERT_EQ(model.rowCount(), 4000);
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), "l1");
    EXPECT_EQ(model.data(model.index(3999), Qt::DisplayRole).toString(), "l4000");

    BuildLogModel small;
    small.append(
        {{BuildStage::archiving, "first", false}, {BuildStage::uploading, "error: two\nlines", true}});
    EXPECT_EQ(small.text(), "first\nerror: two\nlines");
    EXPECT_TRUE(small.data(small.index(1), BuildLogModel::errorRole).toBool());
    EXPECT_FALSE(small.data(small.index(0), BuildLogModel::errorRole).toBool());
    EXPECT_EQ(small.text({small.index(1), small.index(0)}), "first\nerror: two\nlines");
    small.clear();
    EXPECT_TRUE(small.isEmpty());
    EXPECT_EQ(small.text(), "");
}

}  // namespace
}  // namespace vantrel::app
