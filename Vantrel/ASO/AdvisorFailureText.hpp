// Vantrel/ASO/AdvisorFailureText.hpp
//
// What an AI sheet shows when a generation failed: the advisor's or the AI client's own description
// ("advisor failure", "Claude failure" when it has none), else the runner's text for any other error.
//
// Thread-safety: pure function.
#pragma once

#include <exception>

#include <QString>

namespace vantrel::app {

QString advisorFailureText(std::exception_ptr error);

}  // namespace vantrel::app
