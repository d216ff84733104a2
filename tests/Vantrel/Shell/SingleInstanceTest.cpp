/*
 * Checks that one launch at a time holds the lock file and that a later one asks the holder to
 * show its window. Each SingleInstance gets its own FakeInstanceActivation, which counts the
 * requests and keeps the callback given to serve. The tests call that callback by hand in place of
 * a real message between processes.
 */
#include <fstream>

#include <gtest/gtest.h>

#include <QProcess>

#include "Vantrel/Shell/SingleInstance.hpp"
#include "tests/support/FakeInstanceActivation.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::FakeInstanceActivation;

class SingleInstanceTest : public ::testing::Test {
protected:
    vantrel::testing::TemporaryHome home;
    std::filesystem::path lockFile = SingleInstance::defaultLockFile();
};

TEST_F(SingleInstanceTest, TheFirstLaunchHoldsTheLockAndALaterOneAsksItToShowItsWindow) {
    FakeInstanceActivation firstBus;
    SingleInstance first(lockFile, firstBus);
    ASSERT_TRUE(first.claim());
    EXPECT_EQ(firstBus.asked, 0);
    int shown = 0;
    first.serve([&] { ++shown; });
    ASSERT_TRUE(firstBus.show);

    FakeInstanceActivation secondBus;
    SingleInstance second(lockFile, secondBus);
    EXPECT_FALSE(second.claim());
    EXPECT_EQ(secondBus.asked, 1);
    firstBus.show();  // the request reaching the first
    EXPECT_EQ(shown, 1);

    // Not answered (the first hangs): this launch ends all the same.
    secondBus.answers = false;
    EXPECT_FALSE(second.claim());
}

TEST_F(SingleInstanceTest, TheLockOfAProcessThatWasKilledIsTakenOver) {
    std::filesystem::create_directories(lockFile.parent_path());
    QProcess holder;  // another launch, holding the lock until it is killed
    holder.start(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("exec 9>\"$0\" && flock 9 && echo held && exec sleep 600"),
         QString::fromStdString(lockFile.string())});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    FakeInstanceActivation bus;
    SingleInstance next(lockFile, bus);
    EXPECT_FALSE(next.claim());
    EXPECT_EQ(bus.asked, 1);

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(30000));
    // The file outlives its holder, so its mere existence must not count as a lock.
    ASSERT_TRUE(std::filesystem::exists(lockFile));
    EXPECT_TRUE(next.claim());
    EXPECT_EQ(bus.asked, 1);
}

TEST_F(SingleInstanceTest, ALockFileThatCannotBeMadeLetsTheProgramRun) {
    // A plain file stands where the lock's folder would go, so the folder cannot be created.
    std::ofstream(home.home() / "not-a-folder") << "file";
    FakeInstanceActivation bus;
    SingleInstance instance(home.home() / "not-a-folder" / "vantrel.lock", bus);
    EXPECT_TRUE(instance.claim());
    EXPECT_EQ(bus.asked, 0);
}

}  // namespace
}  // namespace vantrel::app
