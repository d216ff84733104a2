// Core/Build/ReleaseNotesGenerator.hpp
//
// Has the AI service write a release's What's New and Promotional Text from its included commits:
// one request asking for a JSON object with the two texts, checked against budgets below the store's
// limits (1500 and 165 characters). An unreadable or over-budget reply is answered with a new request
// that says what was wrong, three requests at most; the third over-budget reply is returned as it is
// (the caller has the user trim it).
//
// Errors: ReleaseNotesError (no included commit, before any request; the third unreadable reply),
// ClaudeError::emptyResponse for a reply without text, and whatever the client's send throws.
//
// Thread-safety: immutable; separate generations may run at once.
#pragma once

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>

#include "Core/AI/ClaudeClientProtocol.hpp"
#include "Core/Build/ReleaseNotesContext.hpp"
#include "Core/Build/ReleaseNotesDraft.hpp"
#include "Core/Foundation/Log.hpp"

namespace vantrel {

class ReleaseNotesGenerator {
public:
    static constexpr std::size_t whatsNewBudget = 1500;
    static constexpr std::size_t promotionalTextBudget = 165;

    ReleaseNotesGenerator(const ClaudeClientProtocol& client, std::string model);

    ReleaseNotesDraft generate(const ReleaseNotesContext& context, std::stop_token stop = {}) const;

    static const std::string& systemPrompt();
    static std::string buildUserPrompt(const ReleaseNotesContext& context,
                                       const std::optional<std::string>& rejectionNote);
    // Reads a reply, with or without a code fence; throws ReleaseNotesError::modelReturnedInvalidJSON.
    static ReleaseNotesDraft parseDraft(const std::string& raw);
    // The first budget the draft exceeds, described for the model; absent when within both.
    static std::optional<std::string> lengthViolation(const ReleaseNotesDraft& draft);

private:
    static constexpr int maxAttempts_ = 3;

    const ClaudeClientProtocol* client_;
    std::string model_;
    Logger logger_;
};

}  // namespace vantrel
