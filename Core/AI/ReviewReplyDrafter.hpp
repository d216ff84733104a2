// Core/AI/ReviewReplyDrafter.hpp
//
// Drafts the developer's public reply to one App Store review with one AI request, and cleans the
// answer: trimmed, a leading code fence removed, one pair of surrounding quotation marks removed, and
// cut to App Store Connect's 5970 characters (grapheme clusters). An empty result is returned as it
// is. The review's text goes into the prompt, so a draft is only ever a suggestion the developer edits.
//
// Errors: whatever the AI client throws, unchanged; no partial text.
//
// Thread-safety: immutable; any thread.
#pragma once

#include <memory>
#include <string>

#include "Core/AI/ClaudeClientProtocol.hpp"

namespace vantrel {

class ReviewReplyDrafter {
public:
    static constexpr std::size_t maxReplyLength = 5970;

    struct Input {
        std::string appName;
        int rating = 0;
        std::string title;
        std::string body;
        std::string territory;
        std::string reviewerNickname;
        std::string brandVoice;
        std::string developerNote;
        friend bool operator==(const Input&, const Input&) = default;
    };

    ReviewReplyDrafter(std::shared_ptr<const ClaudeClientProtocol> claude, std::string model);

    std::string draft(const Input& input, std::stop_token stop = {}) const;

    static const std::string& systemPrompt();
    static std::string userPrompt(const Input& input);
    static std::string clean(const std::string& answer);

private:
    std::shared_ptr<const ClaudeClientProtocol> claude_;
    std::string model_;
};

}  // namespace vantrel
