// Core/Foundation/ErrorText.hpp
//
// The one way an error becomes the text a user reads. Every error of this system gives its
// description as what(), so the text is what() of a std::exception; an empty description, or
// anything thrown that is no std::exception, reads as the caller's fallback ("Push failed.", "Unknown
// error"), which each surface chooses for its own wording. The application wraps it for Qt
// (BackgroundOperation::describe).
//
// Thread-safety: pure functions.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace vantrel {

std::string errorDescription(const std::exception& error, std::string_view fallback);
// An empty pointer reads as the fallback too.
std::string errorDescription(const std::exception_ptr& error, std::string_view fallback);

}  // namespace vantrel
