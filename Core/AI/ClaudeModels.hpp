// Core/AI/ClaudeModels.hpp
//
// The records every AI call is expressed in: the request a feature builds, the reply it reads, and
// their JSON forms (camel-case keys as named here; absent optionals are left out when writing, and
// missing or null optionals read as absent). Requests are encoded only; replies both ways, and a reply
// document that lacks a required member or holds one of the wrong type fails to decode with
// JSONDecodeError; a token count out of range reads as unknown (Usage). Nothing is checked beyond that: a
// zero token limit or an empty message list is a valid request here.
//
// Thread-safety: plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Foundation/JSON.hpp"

namespace vantrel {

struct ClaudeRequest {
    struct Message {
        std::string role;
        std::string content;

        static Message user(std::string content) { return Message{"user", std::move(content)}; }
        friend bool operator==(const Message&, const Message&) = default;
    };

    std::string model;
    std::int64_t maxTokens = 0;
    std::optional<std::string> system;
    std::vector<Message> messages;
    std::optional<double> temperature;
    std::optional<std::string> responseFormat;

    friend bool operator==(const ClaudeRequest&, const ClaudeRequest&) = default;
};

struct ClaudeResponse {
    struct Block {
        std::string type;
        std::optional<std::string> text;
        friend bool operator==(const Block&, const Block&) = default;
    };
    // The token counts the service reported. A count below zero or past maxCount, which no reply
    // can have, is unknown: it prices nothing (TranslationCost) and joins no sum.
    struct Usage {
        static constexpr std::int64_t maxCount = 10'000'000;
        static constexpr std::int64_t unknownCount = -1;

        std::int64_t inputTokens = 0;
        std::int64_t outputTokens = 0;

        static bool isKnownCount(std::int64_t count) noexcept { return count >= 0 && count <= maxCount; }
        bool isKnown() const noexcept { return isKnownCount(inputTokens) && isKnownCount(outputTokens); }
        friend bool operator==(const Usage&, const Usage&) = default;
    };

    std::string id;
    std::string type;
    std::string model;
    std::optional<std::string> stopReason;
    std::vector<Block> content;
    Usage usage;

    // The texts of every block that has one, in order, joined with nothing between them; blocks of
    // any type count. Not trimmed.
    std::string combinedText() const;
    // Whether the answer ended by itself: no stated reason, or one of "stop", "end_turn" and
    // "stop_sequence". Any other ("length", "content_filter", ...) means it is cut off or withheld.
    bool endedNormally() const;
    static bool isNormalStop(std::string_view stopReason);
    // "length" or "max_tokens": the answer ran out of output tokens.
    static bool isLengthStop(std::string_view stopReason);

    friend bool operator==(const ClaudeResponse&, const ClaudeResponse&) = default;
};

JSON toJSON(const ClaudeRequest& request);
JSON toJSON(const ClaudeResponse& response);
void from_json(const JSONReader& reader, ClaudeResponse::Block& out);
void from_json(const JSONReader& reader, ClaudeResponse::Usage& out);
// A token count as a reply states it: a number that is no whole count within the bound (negative,
// a fraction, past int64) reads as Usage::unknownCount rather than failing the reply; a value that is
// no number fails with JSONDecodeError.
std::int64_t tokenCount(const JSONReader& value);
void from_json(const JSONReader& reader, ClaudeResponse& out);

}  // namespace vantrel
