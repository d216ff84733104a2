// Server/ToolContract/ASCErrorRendering.hpp
//
// How a tool's failure shows an App Store Connect error: its case and payloads in the structural form
// a debugger prints, e.g. httpStatus(code: 404, body: nil) or apiErrors([Core.ASCError.APIError(status:
// Optional("409"), code: ...)]). Texts are quoted with quotes, apostrophes, backslashes and control
// characters escaped. A token refused because this computer's clock is off adds the error's text in
// parentheses, since the structure alone would blame the key.
//
// Thread-safety: a pure function.
#pragma once

#include <string>

namespace vantrel {
class ASCError;
}  // namespace vantrel

namespace vantrel::mcp {

std::string renderASCError(const ASCError& error);

}  // namespace vantrel::mcp
