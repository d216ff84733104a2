#include "Server/Registry/ToolRegistry.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "Core/Client/ASCError.hpp"
#include "Core/PublicStore/ASOError.hpp"
#include "Core/Revenue/ReportParserError.hpp"
#include "Server/Credentials/CredentialsError.hpp"
#include "Server/Credentials/CredentialsResolver.hpp"
#include "Server/Foundation/ServerLog.hpp"
#include "Server/Registry/ToolCatalogue.hpp"
#include "Server/Tools/Tool.hpp"

namespace vantrel::mcp {

namespace {

// A text as a debugger shows it: quoted, with quotes, apostrophes, backslashes and control characters
// escaped.
std::string debugText(const std::string& text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\'':
                out += "\\'";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\0':
                out += "\\0";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buffer[16];
                    std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

std::string debugOptionalText(const std::optional<std::string>& text) {
    return text ? "Optional(" + debugText(*text) + ")" : "nil";
}

// Seconds with at least one decimal place: 30.0, 1.5.
std::string debugSeconds(double seconds) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    std::string out(buffer, result.ptr);
    if (out.find_first_of(".eEn") == std::string::npos)
        out += ".0";
    return out;
}

std::string debugAPIError(const ASCError::APIError& error) {
    return "Core.ASCError.APIError(status: " + debugOptionalText(error.status) +
           ", code: " + debugOptionalText(error.code) + ", title: " + debugOptionalText(error.title) +
           ", detail: " + debugOptionalText(error.detail) + ")";
}

}  // namespace

std::string renderASCError(const ASCError& error) {
    switch (error.kind()) {
        case ASCError::Kind::invalidPrivateKey:
            return "invalidPrivateKey(reason: " + debugText(error.text()) + ")";
        case ASCError::Kind::httpStatus:
            return "httpStatus(code: " + std::to_string(error.statusCode()) +
                   ", body: " + debugOptionalText(error.body()) + ")";
        case ASCError::Kind::apiErrors: {
            std::string list;
            for (const auto& item : error.errors()) {
                if (!list.empty())
                    list += ", ";
                list += debugAPIError(item);
            }
            return "apiErrors([" + list + "])";
        }
        case ASCError::Kind::rateLimited:
            return "rateLimited(retryAfter: " +
                   (error.retryAfter() ? "Optional(" + debugSeconds(*error.retryAfter()) + ")"
                                       : std::string("nil")) +
                   ")";
        case ASCError::Kind::decodingFailed:
            return "decodingFailed(" + debugText(error.text()) + ")";
        case ASCError::Kind::networkFailure:
            return "networkFailure(" + debugText(error.text()) + ")";
        case ASCError::Kind::jwtEncodingFailed:
            return "jwtEncodingFailed";
        case ASCError::Kind::missingCredentials:
            return "missingCredentials";
        case ASCError::Kind::partialCredentials:
            return "partialCredentials";
        case ASCError::Kind::invalidResponse:
            return "invalidResponse";
        case ASCError::Kind::cancelled:
            return "cancelled";
    }
    return "unknown";
}

std::string describeToolFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ToolError& error) {
        return error.description();
    } catch (const CredentialsError& error) {
        return error.description();
    } catch (const ASCError& error) {
        return "App Store Connect error: " + renderASCError(error);
    } catch (const ASOError& error) {
        return error.description();
    } catch (const ReportParserError& error) {
        return error.description();
    } catch (const std::exception& error) {
        return std::string("Unexpected error: ") + error.what();
    } catch (...) {
        return "Unexpected error: unknown failure";
    }
}

namespace {

std::vector<ToolEntry> checkedNames(std::vector<ToolEntry> tools) {
    std::set<std::string> names;
    for (const auto& entry : tools) {
        if (!names.insert(entry.descriptor.name).second)
            throw std::invalid_argument("tool listed twice: " + entry.descriptor.name);
    }
    return tools;
}

}  // namespace

ToolRegistry::ToolRegistry(std::vector<ToolEntry> tools, ClientMaker makeClient, AIClientMaker makeClaude)
    : makeClient_(std::move(makeClient)), makeClaude_(std::move(makeClaude)) {
    tools_ = checkedNames(std::move(tools));
    std::call_once(built_, [] {});
}

ToolRegistry::ToolRegistry(std::function<std::vector<ToolEntry>()> catalogue, ClientMaker makeClient,
                           AIClientMaker makeClaude)
    : catalogue_(std::move(catalogue)),
      makeClient_(std::move(makeClient)),
      makeClaude_(std::move(makeClaude)) {}

ToolRegistry::ToolRegistry()
    : ToolRegistry(
          std::function<std::vector<ToolEntry>()>(builtTools),
          [] { return CredentialsResolver().makeClient(); },
          [] { return CredentialsResolver().makeClaude(); }) {}

const std::vector<ToolEntry>& ToolRegistry::tools() const {
    // A throw leaves the flag unset, so the next use builds again.
    std::call_once(built_, [this] { tools_ = checkedNames(catalogue_()); });
    return tools_;
}

std::vector<ToolDescriptor> ToolRegistry::descriptors() const {
    const auto& tools = this->tools();
    std::vector<ToolDescriptor> out;
    out.reserve(tools.size());
    for (const auto& entry : tools)
        out.push_back(entry.descriptor);
    return out;
}

std::shared_ptr<ASCClient> ToolRegistry::client() {
    std::lock_guard lock(clientLock_);
    if (cachedClient_)
        return *cachedClient_;
    auto made = makeClient_();
    log("using credentials from: " + made.source);
    cachedClient_ = std::move(made.client);
    return *cachedClient_;
}

ToolOutcome ToolRegistry::invoke(const std::string& name, const JSONValue& arguments) {
    try {
        const auto& tools = this->tools();
        const auto it = std::find_if(tools.begin(), tools.end(),
                                     [&](const ToolEntry& entry) { return entry.descriptor.name == name; });
        if (it == tools.end())
            return ToolOutcome::error("Unknown tool: " + name);
        ToolCall call{arguments, nullptr, nullptr, {}};
        if (it->inputs == ToolInputs::aiClientAndArguments) {
            auto ai = makeClaude_();
            call.claude = std::move(ai.client);
            call.model = std::move(ai.model);
        }
        if (it->inputs != ToolInputs::arguments)
            call.client = client();
        return it->run(call);
    } catch (...) {
        return ToolOutcome::error(describeToolFailure(std::current_exception()));
    }
}

}  // namespace vantrel::mcp
