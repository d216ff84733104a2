// Core/Foundation/JSONSkimmer.hpp
//
// Walks a JSON text and hands its events to a nlohmann SAX handler. Each value's string is checked
// (escapes, surrogate pairs, UTF-8) and handed over empty, unless the strings are kept: then decoded,
// as nlohmann would. Keys are handed over as written. A reply made mostly of long texts, such as a
// search reply's descriptions, is read several times faster than by nlohmann's reader, which copies
// every string byte by byte; a large stored file of short values about five times faster.
//
// It reads a strict part of what nlohmann reads and, there, emits the same events in the same order
// with the same numbers. Anything else it leaves unread, for nlohmann to judge: malformed text, a byte
// order mark, a key with an escape, a number out of a double's range. A handler that refuses an event
// ends the walk as refused.
//
// Thread-safety: pure function.
#pragma once

#include <string_view>

#include "Core/Foundation/JSON.hpp"

namespace vantrel {

enum class JSONSkim {
    read,     // the whole text, every event taken
    refused,  // the handler refused an event
    unread,   // the text holds something only nlohmann's reader can judge
};

enum class JSONSkimStrings { dropped, kept };

JSONSkim skimJSON(std::string_view text, nlohmann::json_sax<JSON>& handler,
                  JSONSkimStrings strings = JSONSkimStrings::dropped);

}  // namespace vantrel
