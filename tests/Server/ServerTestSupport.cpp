#include "ServerTestSupport.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "Protocol/MCPServer.hpp"
#include "Registry/CredentialsError.hpp"

namespace vantrel::mcp::testing {

namespace {

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        ASSERT_GT(written, 0);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

std::string runLoop(ToolRegistry& registry, std::string_view input, std::size_t maxLineBytes) {
    const int in = ::memfd_create("loop-input", MFD_CLOEXEC);
    const int out = ::memfd_create("loop-output", MFD_CLOEXEC);
    writeAll(in, input);
    ::lseek(in, 0, SEEK_SET);
    MCPServer(registry, in, out, maxLineBytes).run();
    std::string output;
    ::lseek(out, 0, SEEK_SET);
    char buffer[65536];
    for (ssize_t got; (got = ::read(out, buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    ::close(in);
    ::close(out);
    return output;
}

std::vector<JSON> replyLines(const std::string& output) {
    std::vector<JSON> lines;
    std::size_t start = 0;
    while (start < output.size()) {
        const auto end = output.find('\n', start);
        EXPECT_NE(end, std::string::npos) << "every reply ends in a line feed";
        if (end == std::string::npos)
            break;
        lines.push_back(JSON::parse(output.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

ClientMaker CountingClientMaker::maker() const {
    return [calls = calls, failing = failing]() -> ClientAndSource {
        ++*calls;
        if (*failing)
            throw CredentialsError::missing("test has no key");
        return ClientAndSource{nullptr, "test credentials"};
    };
}

AIClientMaker nullAIMaker() {
    return [] { return AIClientAndModel{nullptr, "test-model"}; };
}

}  // namespace vantrel::mcp::testing
