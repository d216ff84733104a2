/*
 * Builds one AI request from a review and turns the raw answer into reply text. draft joins the
 * fixed rules of systemPrompt with the facts laid out by userPrompt, sends both and passes the
 * combined answer through clean. The two prompts depend on each other: the rules refer to a
 * developer note, and userPrompt writes that line on each call, even when there is no note.
 */
#include "Core/AI/ReviewReplyDrafter.hpp"

#include <array>
#include <utility>

#include "Core/Foundation/Text.hpp"

namespace vantrel {

namespace {

// The search resumes at the erased position, so back-to-back matches go too: six backticks vanish
// in two rounds. `what` must not be empty, because an empty match would loop forever.
std::string removeAll(std::string text, std::string_view what) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
    return text;
}

}  // namespace

ReviewReplyDrafter::ReviewReplyDrafter(std::shared_ptr<const ClaudeClientProtocol> claude, std::string model)
    : claude_(std::move(claude)), model_(std::move(model)) {}

const std::string& ReviewReplyDrafter::systemPrompt() {
    static const std::string prompt =
        "You write replies from an indie app developer to App Store customer reviews. The reply is public, "
        "under "
        "the review, signed by the developer.\n"
        "\n"
        "Rules:\n"
        "- Reply in the SAME LANGUAGE the review is written in.\n"
        "- 2\u20135 sentences. Plain, warm, human. First person singular or plural   to match a small "
        "developer "
        "\u2014 never corporate (\"we value your feedback\").\n"
        "- Start with the substance. No stock openers in any language (\"I'm so   glad to hear\", \"Thank "
        "you for "
        "your feedback\", \"We appreciate\",   \"Sorry for the inconvenience\").\n"
        "- Be specific to what the reviewer actually wrote. Name the feature or   problem they mentioned.\n"
        "- Negative review: acknowledge the problem without excuses, say what   to try or that it is being "
        "looked "
        "at, and offer the support contact   only if the developer note provides one.\n"
        "- Positive review: thank them for the specific thing they liked.   One sentence may mention what is "
        "coming "
        "only if the developer note says so.\n"
        "- NEVER promise dates, NEVER ask them to change or update the rating,   NEVER mention competitors, "
        "NEVER "
        "invent features, prices or fixes   that the developer note does not state.\n"
        "- No emojis unless the review uses them. No hashtags. No sign-off   placeholder like \"[Your "
        "name]\".\n"
        "\n"
        "Output ONLY the reply text. No quotes around it, no preamble, no explanation.";
    return prompt;
}

std::string ReviewReplyDrafter::userPrompt(const Input& input) {
    std::string message = "App: " + input.appName;
    message += "\nRating: " + std::to_string(input.rating) + "/5";
    message += "\nTerritory: " + (input.territory.empty() ? std::string("unknown") : input.territory);
    message +=
        "\nReviewer: " + (input.reviewerNickname.empty() ? std::string("anonymous") : input.reviewerNickname);
    message += "\nReview title: " + (input.title.empty() ? std::string("(none)") : input.title);
    message += "\nReview body: " + (input.body.empty() ? std::string("(none)") : input.body);
    // Trimmed before the test, so a voice of nothing but white space drops the whole line. The
    // fields above are tested as they come, and a blank but non-empty one is kept.
    const std::string voice = text::trimmedWhiteSpace(input.brandVoice);
    if (!voice.empty())
        message += "\nBrand voice to match: " + voice;
    const std::string note = text::trimmedWhiteSpace(input.developerNote);
    // The placeholder repeats the ban on invented fixes at the point where the model looks for
    // facts, so it must stay when the note is blank.
    message += "\nDeveloper note (the only facts you may state beyond the review): " +
               (note.empty() ? std::string("(none \u2014 do not claim any fix or plan)") : note);
    message += "\n\nWrite the reply.";
    return message;
}

std::string ReviewReplyDrafter::clean(const std::string& answer) {
    std::string text = text::trimmedWhiteSpace(answer);
    if (text.starts_with("```"))
        text = text::trimmedWhiteSpace(removeAll(text, "```"));

    static const std::array<std::pair<std::string_view, std::string_view>, 4> pairs = {{
        {"\"", "\""},
        {"\u201C", "\u201D"},
        {"\u00AB", "\u00BB"},
        {"\u201E", "\u201C"},
    }};
    // A lone quotation mark would be both first and last character, and the length subtraction
    // below would wrap around. Sizes are in bytes: curly quotes around "Hi" give 3 + 2 + 3 = 8
    // bytes, so the substring starts at 3 and has length 2.
    if (text::graphemeCount(text) >= 2) {
        const std::string first = text::graphemePrefix(text, 1);
        const std::string last = text::graphemeSuffix(text, 1);
        for (const auto& [open, close] : pairs) {
            if (first == open && last == close) {
                text = text::trimmedWhiteSpace(
                    std::string_view(text).substr(first.size(), text.size() - first.size() - last.size()));
                // first and last describe the text before the cut, so no further pair may be
                // tested against them.
                break;
            }
        }
    }
    // Cutting comes last, so removed fences and quotes do not use up the limit.
    if (text::graphemeCount(text) > maxReplyLength)
        text = text::graphemePrefix(text, maxReplyLength);
    return text;
}

std::string ReviewReplyDrafter::draft(const Input& input, std::stop_token stop) const {
    ClaudeRequest request;
    request.model = model_;
    request.maxTokens = 700;
    request.system = systemPrompt();
    request.messages = {ClaudeRequest::Message::user(userPrompt(input))};
    request.temperature = 0.4;
    return clean(claude_->send(request, stop).combinedText());
}

}  // namespace vantrel
