/*
 * Turns AI requests and replies into JSON, reads replies back and classifies why an answer
 * stopped. Writing goes through toJSON, which builds the nested arrays first and then adds the
 * optional members that are present. Reading goes through the from_json overloads, where the one
 * for a whole reply draws on those for its blocks and its usage. The keys written for a reply are
 * the same ones read back, so both sides must change together or stored replies stop decoding.
 */
#include "Core/AI/ClaudeModels.hpp"

#include <cmath>

namespace vantrel {

std::string ClaudeResponse::combinedText() const {
    std::string text;
    for (const auto& block : content) {
        if (block.text)
            text += *block.text;
    }
    return text;
}

bool ClaudeResponse::endedNormally() const {
    return !stopReason || isNormalStop(*stopReason);
}

bool ClaudeResponse::isNormalStop(std::string_view stopReason) {
    // An empty reason states none.
    return stopReason.empty() || stopReason == "stop" || stopReason == "end_turn" ||
           stopReason == "stop_sequence";
}

bool ClaudeResponse::isLengthStop(std::string_view stopReason) {
    return stopReason == "length" || stopReason == "max_tokens";
}

JSON toJSON(const ClaudeRequest& request) {
    JSON messages = JSON::array();
    for (const auto& message : request.messages) {
        messages.push_back(JSON{{"role", message.role}, {"content", message.content}});
    }
    JSON json = {
        {"model", request.model}, {"maxTokens", request.maxTokens}, {"messages", std::move(messages)}};
    putIfPresent(json, "system", request.system);
    putIfPresent(json, "temperature", request.temperature);
    putIfPresent(json, "responseFormat", request.responseFormat);
    return json;
}

JSON toJSON(const ClaudeResponse& response) {
    JSON content = JSON::array();
    for (const auto& block : response.content) {
        JSON item = {{"type", block.type}};
        putIfPresent(item, "text", block.text);
        content.push_back(std::move(item));
    }
    JSON json = {
        {"id", response.id},
        {"type", response.type},
        {"model", response.model},
        {"content", std::move(content)},
        {"usage",
         {{"inputTokens", response.usage.inputTokens}, {"outputTokens", response.usage.outputTokens}}},
    };
    putIfPresent(json, "stopReason", response.stopReason);
    return json;
}

void from_json(const JSONReader& reader, ClaudeResponse::Block& out) {
    out.type = reader.get<std::string>("type");
    out.text = reader.getOptional<std::string>("text");
}

std::int64_t tokenCount(const JSONReader& value) {
    const double count = value.number();
    // The negated range test sends NaN, which fails both comparisons, to the unknown branch. The
    // range is settled before the cast below because converting an out-of-range double to an
    // integer is undefined. 1200 stays 1200, while 12.5 and -3 become unknownCount.
    if (!(count >= 0 && count <= static_cast<double>(ClaudeResponse::Usage::maxCount)) ||
        count != std::trunc(count))
        return ClaudeResponse::Usage::unknownCount;
    return static_cast<std::int64_t>(count);
}

void from_json(const JSONReader& reader, ClaudeResponse::Usage& out) {
    // A missing count still fails the reply; only a number outside the range softens to unknown.
    // An unknown count is written as -1 and reads back as -1.
    out.inputTokens = tokenCount(reader.required("inputTokens"));
    out.outputTokens = tokenCount(reader.required("outputTokens"));
}

void from_json(const JSONReader& reader, ClaudeResponse& out) {
    out.id = reader.get<std::string>("id");
    out.type = reader.get<std::string>("type");
    out.model = reader.get<std::string>("model");
    out.stopReason = reader.getOptional<std::string>("stopReason");
    out.content = reader.get<std::vector<ClaudeResponse::Block>>("content");
    out.usage = reader.get<ClaudeResponse::Usage>("usage");
}

}  // namespace vantrel
