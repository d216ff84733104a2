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
// Thread-safety: pure functions.
#pragma once

#include <optional>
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

// The handler that took every event of `text`: skimmed where the skimmer can read it, else read by
// nlohmann from the start into a fresh one. Absent for malformed text or a refused event.
template <class Handler>
std::optional<Handler> readJSONEvents(std::string_view text,
                                      JSONSkimStrings strings = JSONSkimStrings::dropped) {
    Handler handler;
    switch (skimJSON(text, handler, strings)) {
        case JSONSkim::read:
            return handler;
        case JSONSkim::refused:
            return std::nullopt;
        case JSONSkim::unread:
            break;
    }
    handler = Handler();
    try {
        if (!JSON::sax_parse(text.begin(), text.end(), &handler))
            return std::nullopt;
    } catch (const JSON::exception&) {
        return std::nullopt;
    }
    return handler;
}

}  // namespace vantrel
