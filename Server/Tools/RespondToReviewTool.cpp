/*
 * Posts one developer reply to a customer review. The declared argument list feeds both the
 * published schema and the parsing in run, so the two cannot drift apart. run checks the text,
 * makes one call to App Store Connect, and turns the result into a JSON reply, or a duplicate
 * error into a readable refusal. Nothing is kept between calls apart from the argument list.
 */
#include "Server/Tools/RespondToReviewTool.hpp"

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Text.hpp"
#include "Server/ToolSupport/PublicText.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

const ArgumentList& respondToReviewArguments() {
    static const ArgumentList list =
        ArgumentList{
            ToolArgument::string("review_id",
                                 "Customer review id from vantrel_review_status (or from "
                                 "the ASC web UI URL). Required.")
                .required(),
            ToolArgument::string("body", "Response text. Up to 5970 chars. Required.").required(),
        }
            .refusingUndeclared();
    return list;
}

}  // namespace

ToolDescriptor RespondToReviewTool::descriptor() {
    // The limit is written out by hand in this text and in the argument's description, so a change
    // to bodyLimit has to be repeated in both.
    return ToolDescriptor{"vantrel_respond_to_review",
                          "Post a developer response to a customer review.\n"
                          "Apple caps the body at 5970 characters; validated\n"
                          "client-side. Each review can have one response —\n"
                          "posting a second time returns DUPLICATE, which\n"
                          "the tool surfaces with a hint pointing the user\n"
                          "to ASC web UI for edits (PATCH on response isn't\n"
                          "yet exposed).\n"
                          "\n"
                          "Get review ids by first calling\n"
                          "`vantrel_review_status` — its `recentReviews`\n"
                          "array now includes `id` for each review.",
                          JSONValue(respondToReviewArguments().schema())};
}

ToolOutcome RespondToReviewTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    const ToolArguments arguments(respondToReviewArguments(), given);
    const std::string reviewId = requireString(arguments, "review_id");
    const std::string body = requireString(arguments, "body");
    requireReplyText("Response body", body);
    // Counts user-perceived characters, not bytes: an emoji built from several code points counts
    // once. The signed type matches bodyLimit, so the comparison below mixes no signs.
    const auto count = static_cast<std::int64_t>(text::graphemeCount(body));
    // A body of exactly 5970 passes and 5971 is refused, before anything is posted.
    if (count > bodyLimit) {
        throw ToolError::badArgument("Response body exceeds Apple's " + std::to_string(bodyLimit) +
                                     "-char limit (actual: " + std::to_string(count) +
                                     "). Shorten before retrying.");
    }
    // Shortened for messages; the request and the reviewId field carry the full id.
    const std::string shortId = text::graphemePrefix(reviewId, 8);

    ASCResource<CustomerReviewResponseAttributes> response;
    try {
        response = client.createCustomerReviewResponse(reviewId, body);
    } catch (const ASCError& error) {
        // The bare throw passes the same exception on with its type intact.
        if (!error.isDuplicate())
            throw;
        throw ToolError::badArgument(
            "Review " + shortId +
            "… already has a developer response. Updating an existing response is not yet "
            "exposed via MCP — edit it from App Store Connect for now.");
    }
    // An absent state becomes an empty string in the field and "?" in the summary.
    const auto& state = response.attributes.state;
    return ToolOutcome::success(prettyJSON(JSON{
        {"reviewId", reviewId},
        {"responseId", response.id},
        {"state", state.value_or("")},
        {"bodyChars", count},
        {"limit", bodyLimit},
        {"summary", "Posted response to review " + shortId + "…" + " (state: " + state.value_or("?") +
                        "). Apple's moderation queue typically clears within minutes; the response will then "
                        "appear publicly on the App Store listing."}}));
}

}  // namespace vantrel::mcp
