#include "Core/Client/URLPolicy.hpp"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// The policy is reachable without the HTTP transport's header, for services handed outside addresses.
TEST(URLPolicyTest, HTTPSIsPermittedAndOtherSchemesAreNot) {
    EXPECT_TRUE(isPermittedURL("https://cdn.example/a.png"));
    for (const char* refused :
         {"http://cdn.example/a.png", "file:///etc/passwd", "ftp://x/y", "not a url", ""})
        EXPECT_FALSE(isPermittedURL(refused)) << refused;
}

}  // namespace
}  // namespace vantrel
