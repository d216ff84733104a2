/*
 * Drafts release texts in a bounded loop of request, check and retry. generate builds the prompt
 * with buildUserPrompt, sends it, reads the reply with parseDraft and measures it with
 * lengthViolation; the reason for a failure travels into the next prompt as the rejection note.
 * Each request stands alone, without the earlier prompts or replies, so that note is all the model
 * learns of previous attempts. The budgets printed in the prompt and those checked afterwards are
 * the same constants.
 */
#include "Core/Build/ReleaseNotesGenerator.hpp"

#include <algorithm>
#include <vector>

#include "Core/AI/ClaudeError.hpp"
#include "Core/Build/ReleaseNotesError.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel {

// Only the client's address is kept, so the client has to outlive the generator.
ReleaseNotesGenerator::ReleaseNotesGenerator(const ClaudeClientProtocol& client, std::string model)
    : client_(&client),
      model_(std::move(model)),
      logger_(std::string(kLogSubsystem), "ReleaseNotesGenerator") {}

const std::string& ReleaseNotesGenerator::systemPrompt() {
    // Built on first use and shared by later calls; the language makes this initialisation
    // thread-safe. The two key names in the text must match those parseDraft reads.
    static const std::string prompt =
        "You write App Store release notes (the \"What's New\" field) and\n"
        "Promotional Text for indie apps. You have two strict rules:\n"
        "\n"
        "1. ONLY use information present in the provided commits. Do not\n"
        "   invent features, performance numbers, or fixes that aren't in\n"
        "   the commit list. If commits are sparse, write a short draft \u2014\n"
        "   don't pad with generic marketing copy.\n"
        "\n"
        "2. Stay within the character budgets given. App Store enforces\n"
        "   these and we cannot accept output over the limit. Count every\n"
        "   character including spaces and punctuation.\n"
        "\n"
        "Tone: warm, direct, customer-facing. No version numbers, no\n"
        "internal jargon, no \"we \", no \"our team \". Skip\n"
        "chore/build/refactor commits \u2014 they don't matter to users.\n"
        "\n"
        "Output format: ONE valid JSON object with exactly two keys\n"
        "\"whatsNew\" and \"promotionalText\". No prose before or after the\n"
        "JSON, no markdown code fences. Both values must be plain strings,\n"
        "not arrays. Newlines inside whatsNew are fine and encouraged for\n"
        "readability.";
    return prompt;
}

std::string ReleaseNotesGenerator::buildUserPrompt(const ReleaseNotesContext& context,
                                                   const std::optional<std::string>& rejectionNote) {
    // The pieces are joined with single line feeds at the end, so one that starts with a line feed
    // gets a blank line before it. Optional sections are left out when empty, so the model sees no
    // bare labels.
    std::vector<std::string> pieces;
    pieces.push_back("App: " + context.appName);
    if (!text::trimmedWhiteSpace(context.brandVoice).empty())
        pieces.push_back("Brand voice: " + context.brandVoice);
    if (!context.protectedTerms.empty())
        pieces.push_back("Protected terms (do not paraphrase or translate): " +
                         text::joined(context.protectedTerms, ", "));
    if (context.previousWhatsNew && !context.previousWhatsNew->empty())
        pieces.push_back("Previous version's What's New (for tone reference, do not repeat content):\n" +
                         *context.previousWhatsNew);
    if (context.previousPromotionalText && !context.previousPromotionalText->empty())
        pieces.push_back("Previous version's Promotional Text:\n" + *context.previousPromotionalText);
    pieces.push_back("\nCommits in this release (sorted by importance):");
    for (const auto& classified : context.commits) {
        // Commits otherwise keep the order they came in. Nothing here sorts them, so the heading's
        // claim about importance rests on the caller.
        if (!classified.include)
            continue;
        pieces.push_back("- [" + std::string(humanLabel(classified.kind)) + "] " +
                         text::trimmedWhiteSpace(classified.commit.subject));
        const auto body = text::trimmedWhiteSpace(classified.commit.body);
        if (body.empty())
            continue;
        std::vector<std::string> lines;
        // Keeps the first three non-empty body lines and puts them on one line: "a", a blank line,
        // "b", "c", "d" gives "a b c" after a four-space indent. Long commit messages thus add
        // little to the prompt.
        for (const auto line : text::lines(body))
            if (!line.empty() && lines.size() < 3)
                lines.emplace_back(line);
        pieces.push_back("    " + text::joined(lines, " "));
    }
    pieces.push_back("\nLimits:\n- whatsNew: up to " + std::to_string(whatsNewBudget) +
                     " characters\n- promotionalText: up to " + std::to_string(promotionalTextBudget) +
                     " characters");
    // Absent on the first attempt; on a retry it holds what was wrong with the reply just before.
    if (rejectionNote)
        pieces.push_back("\nPrevious attempt was rejected: " + *rejectionNote +
                         ". Be shorter and more focused.");
    pieces.push_back("\nReturn the JSON object now.");
    return text::joined(pieces, "\n");
}

ReleaseNotesDraft ReleaseNotesGenerator::parseDraft(const std::string& raw) {
    // The local variable does not hide the namespace of the same name, because a name before :: is
    // looked up among namespaces and types only.
    auto text = text::trimmedWhiteSpace(raw);
    // A fenced reply loses its first line, with any language word on it, and then everything from
    // the last fence onward. The second trim removes the line feed left in front of that fence.
    if (text.starts_with("```")) {
        if (const auto feed = text.find('\n'); feed != std::string::npos)
            text.erase(0, feed + 1);
        if (const auto fence = text.rfind("```"); fence != std::string::npos)
            text.erase(fence);
        text = text::trimmedWhiteSpace(text);
    }
    try {
        const auto document = parseJSON(text);
        const JSONReader reader(document);
        // An array or a bare string is valid JSON and gets past the parser, so the shape needs its
        // own check.
        if (!reader.isObject())
            reader.fail("expected an object");
        return ReleaseNotesDraft{text::trimmedWhiteSpace(reader.get<std::string>("whatsNew")),
                                 text::trimmedWhiteSpace(reader.get<std::string>("promotionalText"))};
    } catch (const JSONDecodeError&) {
        // Carries the reply as received, not the unfenced text, so the error shows what the model
        // really sent.
        throw ReleaseNotesError::modelReturnedInvalidJSON(raw);
    }
}

std::optional<std::string> ReleaseNotesGenerator::lengthViolation(const ReleaseNotesDraft& draft) {
    // Exactly 1500 passes and 1501 is reported. When both texts are too long only this one is
    // named, and the promotional text comes up once whatsNew fits.
    if (const auto count = draft.whatsNewCharCount(); count > whatsNewBudget)
        return "whatsNew was " + std::to_string(count) + " chars \u2014 keep it under " +
               std::to_string(whatsNewBudget);
    if (const auto count = draft.promotionalTextCharCount(); count > promotionalTextBudget)
        return "promotionalText was " + std::to_string(count) + " chars \u2014 keep it under " +
               std::to_string(promotionalTextBudget);
    return std::nullopt;
}

ReleaseNotesDraft ReleaseNotesGenerator::generate(const ReleaseNotesContext& context,
                                                  std::stop_token stop) const {
    // none_of is also true for an empty list, so having no commits and having none included end
    // the same way.
    if (std::none_of(context.commits.begin(), context.commits.end(), [](const auto& c) { return c.include; }))
        throw ReleaseNotesError::noUserRelevantCommits();
    std::optional<std::string> note;
    for (int attempt = 1; attempt <= maxAttempts_; ++attempt) {
        ClaudeRequest request;
        request.model = model_;
        request.maxTokens = 1500;
        request.system = systemPrompt();
        request.messages = {ClaudeRequest::Message::user(buildUserPrompt(context, note))};
        // Retries use a lower temperature, which makes the model vary less while it follows the
        // correction.
        request.temperature = attempt == 1 ? 0.4 : 0.2;
        const auto response = client_->send(request, stop);
        // Stands outside the try below, so this error, like one thrown by send, ends the
        // generation without a retry. Only the first content block is looked at.
        if (response.content.empty() || !response.content.front().text)
            throw ClaudeError::emptyResponse();
        // Refers into response, which lives until the end of this iteration.
        const auto& raw = *response.content.front().text;

        ReleaseNotesDraft draft;
        try {
            draft = parseDraft(raw);
        } catch (const ReleaseNotesError&) {
            // Earlier drafts are not kept, so an unreadable third reply throws even if the second
            // was readable but too long. The bare throw passes on the same error with its raw
            // reply.
            if (attempt == maxAttempts_)
                throw;
            logger_.notice("Generation attempt " + std::to_string(attempt) + " parse failed; retrying.");
            note = "JSON parse failed; please return only valid JSON next time";
            continue;
        }
        const auto violation = lengthViolation(draft);
        if (!violation)
            return draft;
        if (attempt == maxAttempts_) {
            logger_.notice("Returning over-limit draft after " + std::to_string(maxAttempts_) +
                           " attempts; UI will prompt user to trim.");
            return draft;
        }
        logger_.notice("Generation attempt " + std::to_string(attempt) + " over limit: " + *violation +
                       ". Retrying.");
        // Replaces any earlier note, so the next prompt gives only the latest reason, for instance
        // that whatsNew was 1620 characters against 1500.
        note = violation;
    }
    throw ReleaseNotesError::modelReturnedInvalidJSON("");  // not reached: the last attempt returns or throws
}

}  // namespace vantrel
