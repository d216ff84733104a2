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
