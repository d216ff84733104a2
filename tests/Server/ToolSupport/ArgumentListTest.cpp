#include <gtest/gtest.h>

#include <stdexcept>

#include "Server/ToolSupport/ArgumentList.hpp"

namespace vantrel::mcp {
namespace {

// A name declared twice would make the schema keep one description and the reader accept both.
TEST(ArgumentListTest, ANameDeclaredTwiceIsAProgrammingError) {
    const ToolArgument app = ToolArgument::string("app", "The app.");
    const ToolArgument platform = ToolArgument::string("platform", "The platform.");
    EXPECT_THROW((ArgumentList{app, platform, app.required()}), std::logic_error);
    EXPECT_THROW(ArgumentList{app}.with(ArgumentList{platform, app}), std::logic_error);
    EXPECT_EQ(ArgumentList{app}.with(ArgumentList{platform}).arguments().size(), 2u);
}

}  // namespace
}  // namespace vantrel::mcp
