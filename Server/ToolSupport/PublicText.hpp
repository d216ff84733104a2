// Server/ToolSupport/PublicText.hpp
//
// The rule every tool applies to a text the public reads before it sends it: the store's metadata
// texts and release notes, TestFlight's "What to test", the privacy policy text and the replies to
// customer reviews. Such a text holds no control character but tab, line feed and carriage return:
// App Store Connect takes a NUL, a bell or a terminal's escape sequence as written and shows it. A
// reply must also say something, so one that is empty once white space is trimmed is refused too.
//
// Errors: ToolError::badArgument naming the text, the character (as U+XXXX) and where it stands, and
// saying that nothing was sent; the caller checks before it sends anything.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::mcp {

// `what` names the text in the message ("promotionalText for en-US", "whats_new").
void requirePublicText(const std::string& what, std::string_view text);
// requirePublicText, and not blank once Unicode white space is trimmed.
void requireReplyText(const std::string& what, std::string_view text);

}  // namespace vantrel::mcp
