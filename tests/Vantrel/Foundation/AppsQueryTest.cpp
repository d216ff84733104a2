// The live apps query: announcements that arrive together cost one read of the store and one signal.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "Vantrel/Foundation/AppsQuery.hpp"
#include "tests/support/ShellWorld.hpp"
#include "tests/support/StoreNews.hpp"

namespace vantrel::app {
namespace {

class AppsQueryTest : public ::testing::Test, protected vantrel::testing::ShellWorld {};

TEST_F(AppsQueryTest, AnnouncementsThatArriveTogetherAreReadOnceAndSignalledOnce) {
    int signalled = 0;
    QObject::connect(&apps, &AppsQuery::appsChanged, [&signalled] { ++signalled; });
    for (int n = 1; n <= 3; ++n) {
        ManagedApp app;
        app.id = vantrel::testing::testUUID(n);
        app.slug = "app-" + std::to_string(n);
        app.displayName = "App " + std::to_string(n);
        store->insert(app);
        changes.committed(vantrel::testing::batchOf("ManagedApp"));
    }
    EXPECT_TRUE(apps.apps().empty()) << "read before the event loop came round";
    QCoreApplication::processEvents();
    EXPECT_EQ(apps.apps().size(), 3u);
    EXPECT_EQ(signalled, 1);

    changes.committed(vantrel::testing::batchOf("ManagedApp"));  // nothing the views show changed
    QCoreApplication::processEvents();
    EXPECT_EQ(signalled, 1);
}

}  // namespace
}  // namespace vantrel::app
