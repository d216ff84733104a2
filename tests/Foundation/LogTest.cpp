#include "Core/Foundation/Log.hpp"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogSink([this](const LogRecord& record) {
            lines_.push_back(std::string(record.subsystem) + "|" + std::string(record.category) + "|" +
                             std::string(record.message) + "|" +
                             std::to_string(static_cast<int>(record.level)));
        });
    }
    void TearDown() override {
        setLogSink({});
        setMinimumLogLevel(LogLevel::info);
    }
    std::vector<std::string> lines_;
};

TEST_F(LogTest, SinkReceivesRecordsAtOrAboveTheMinimumLevel) {
    const Logger logger(std::string(kLogSubsystem), "Upload");
    logger.debug("dropped");
    logger.info("kept");
    logger.fault("bad");
    setMinimumLogLevel(LogLevel::debug);
    logger.debug("now kept");
    setMinimumLogLevel(LogLevel::error);
    logger.notice("dropped too");
    logger.error("failed");
    EXPECT_EQ(lines_, (std::vector<std::string>{
                          "com.quenlow.pondrel|Upload|kept|1", "com.quenlow.pondrel|Upload|bad|4",
                          "com.quenlow.pondrel|Upload|now kept|0", "com.quenlow.pondrel|Upload|failed|3"}));
}

TEST_F(LogTest, DefaultSinkWritesOneLineToStandardError) {
    setLogSink({});
    ::testing::internal::CaptureStderr();
    Logger("sub", "cat").notice("hello");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[sub/cat] hello\n");
    EXPECT_TRUE(lines_.empty());
}

}  // namespace
}  // namespace vantrel
