/*
 * Checks the text pillText() gives a version: a readable name for a known state, and for an
 * unknown one a fallback chosen by its state class.
 */
#include <string>

#include <gtest/gtest.h>

#include "Vantrel/Metadata/ContextPill.hpp"

namespace vantrel::app {
namespace {

using Class = AppStoreVersionStateClass;

// Takes the state before the version, while PlatformContext wants the version first.
PlatformContext context(ASCPlatform platform, Class stateClass, const std::string& state,
                        const std::string& version) {
    return PlatformContext{platform, stateClass, version, state, "id"};
}

TEST(ContextPillTest, PillNamesTheStateOrLiveAndNextVersion) {
    EXPECT_EQ(pillText(context(ASCPlatform::iOS, Class::editable, "WAITING_FOR_REVIEW", "2.1")),
              "Waiting for Review");
    EXPECT_EQ(pillText(context(ASCPlatform::iOS, Class::live, "SOMETHING_NEW", "1")), "Live");
    EXPECT_EQ(pillText(context(ASCPlatform::iOS, Class::editable, "SOMETHING_NEW", "1")), "Next version");
}

}  // namespace
}  // namespace vantrel::app
