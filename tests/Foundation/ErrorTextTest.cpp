/*
 * Checks that errorDescription gives the text of a standard exception, and the caller's fallback
 * when there is no text to give. Each row wraps one error in an exception_ptr, and its name
 * becomes the test's name.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Core/Foundation/ErrorText.hpp"

namespace vantrel {
namespace {

struct ErrorTextCase {
    const char* name;
    // An exception_ptr can hold any thrown type, such as the int 42, and can also be null.
    std::exception_ptr error;
    std::string expected;
};

class ErrorTextTest : public ::testing::TestWithParam<ErrorTextCase> {};

TEST_P(ErrorTextTest, GivesTheDescriptionOrTheFallback) {
    EXPECT_EQ(errorDescription(GetParam().error, "Push failed."), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorTextTest,
    ::testing::Values(
        ErrorTextCase{"description", std::make_exception_ptr(std::runtime_error("No such app.")),
                      "No such app."},
        // An error that describes nothing reads as the caller's wording, never as an empty text.
        ErrorTextCase{"emptyDescription", std::make_exception_ptr(std::runtime_error("")), "Push failed."},
        ErrorTextCase{"notAStandardError", std::make_exception_ptr(42), "Push failed."},
        ErrorTextCase{"noError", std::exception_ptr(), "Push failed."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel
