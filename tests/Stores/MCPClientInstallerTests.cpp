#include "Core/Stores/MCPClientInstaller.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "Core/Foundation/JSON.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

using Status = MCPClientInstaller::Status;
using Error = MCPClientInstaller::InstallError;

std::string slurp(const std::filesystem::path& path) {
    std::stringstream out;
    out << std::ifstream(path).rdbuf();
    return out.str();
}

void spit(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

class InstallerTest : public ::testing::Test {
protected:
    testing::TemporaryHome home_;
    testing::ScopedEnvironment config_{"XDG_CONFIG_HOME", std::nullopt};
    testing::ScopedEnvironment path_{"PATH", (home_.home() / "bin").string()};
    MCPClientInstaller installer_{"/opt/vantrel/bin/vantrel-mcp"};
};

TEST_F(InstallerTest, ClientsNamesAndConfigPaths) {
    std::vector<std::string> raws;
    for (auto client : MCPClientAllCases)
        raws.emplace_back(rawValue(client));
    EXPECT_EQ(raws, (std::vector<std::string>{"claude-code", "claude-desktop", "cursor", "windsurf"}));
    EXPECT_EQ(displayName(MCPClient::claudeDesktop), "Claude Desktop");
    EXPECT_EQ(mcpClientFromRawValue("claude-code"), MCPClient::claudeCode);
    for (const char* bad : {"Claude-Code", "claude_code", "claudecode", ""})
        EXPECT_FALSE(mcpClientFromRawValue(bad));

    const auto home = home_.home();
    EXPECT_EQ(configURL(MCPClient::claudeCode), home / ".claude.json");
    EXPECT_EQ(configURL(MCPClient::claudeDesktop),
              home / ".config" / "Claude" / "claude_desktop_config.json");
    EXPECT_EQ(configURL(MCPClient::cursor), home / ".cursor" / "mcp.json");
    EXPECT_EQ(configURL(MCPClient::windsurf), home / ".codeium" / "windsurf" / "mcp_config.json");
    testing::ScopedEnvironment xdg("XDG_CONFIG_HOME", "/elsewhere/config");
    EXPECT_EQ(configURL(MCPClient::claudeDesktop), "/elsewhere/config/Claude/claude_desktop_config.json");
}

TEST_F(InstallerTest, IsInstalledLooksAtConfigFoldersThenPath) {
    for (auto client : MCPClientAllCases)
        EXPECT_FALSE(isInstalled(client)) << rawValue(client);

    const auto claude = home_.home() / "bin" / "claude";
    spit(claude, "#!/bin/sh\n");
    ::chmod(claude.c_str(), 0644);
    EXPECT_FALSE(isInstalled(MCPClient::claudeCode));  // not executable
    ::chmod(claude.c_str(), 0755);
    EXPECT_TRUE(isInstalled(MCPClient::claudeCode));

    std::filesystem::create_directories(home_.home() / ".cursor");
    EXPECT_TRUE(isInstalled(MCPClient::cursor));
    std::filesystem::create_directories(home_.home() / ".config" / "Claude");
    EXPECT_TRUE(isInstalled(MCPClient::claudeDesktop));
    const auto windsurf = home_.home() / "bin" / "windsurf";
    spit(windsurf, "");
    ::chmod(windsurf.c_str(), 0755);
    EXPECT_TRUE(isInstalled(MCPClient::windsurf));
}

TEST_F(InstallerTest, InstallKeepsOtherServersKeysNumbersAndMode) {
    const auto file = configURL(MCPClient::claudeCode);
    spit(file, R"({"numStartups": 42, "ratio": 0.125, "big": 9007199254740993, "tips": {"b": [1, 2.5, null]},
                   "mcpServers": {"other": {"command": "/usr/bin/other", "args": ["-x"], "env": {"TOKEN": "s/k"}},
                                  "vantrel": {"command": "/old/vantrel-mcp", "args": ["--legacy"]}}})");
    ::chmod(file.c_str(), 0640);
    const auto before = parseJSON(slurp(file));
    EXPECT_EQ(installer_.status(MCPClient::claudeCode), Status::installedButStale("/old/vantrel-mcp"));

    installer_.install(MCPClient::claudeCode);

    auto expected = before;
    expected["mcpServers"]["vantrel"] =
        JSON{{"command", installer_.binaryPath()}, {"args", JSON::array()}, {"env", JSON::object()}};
    const auto text = slurp(file);
    EXPECT_EQ(parseJSON(text), expected);
    EXPECT_NE(text.find("9007199254740993"), std::string::npos);
    EXPECT_NE(text.find("\"s/k\""), std::string::npos);  // "/" escaped only where the file escaped it
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(installer_.status(MCPClient::claudeCode), Status::installed(installer_.binaryPath()));

    installer_.uninstall(MCPClient::claudeCode);
    expected["mcpServers"].erase("vantrel");
    EXPECT_EQ(parseJSON(slurp(file)), expected);
    EXPECT_EQ(installer_.status(MCPClient::claudeCode), Status::notInstalled());
}

// A dotfiles link stays a link; the file it names is edited.
TEST_F(InstallerTest, ALinkedConfigIsEditedInItsTarget) {
    const auto link = configURL(MCPClient::claudeCode);
    const auto target = home_.home() / "dotfiles" / "claude.json";
    spit(target, R"({"theme": "dark"})");
    std::filesystem::create_symlink("dotfiles/claude.json", link);

    installer_.install(MCPClient::claudeCode);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(parseJSON(slurp(target))["theme"], "dark");
    EXPECT_EQ(installer_.status(MCPClient::claudeCode), Status::installed(installer_.binaryPath()));

    installer_.uninstall(MCPClient::claudeCode);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(parseJSON(slurp(target)), (JSON{{"theme", "dark"}, {"mcpServers", JSON::object()}}));
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path()))
        EXPECT_EQ(entry.path().filename(), "claude.json");  // no temporary file left beside the target
}

TEST_F(InstallerTest, NewConfigInAMissingFolderIsCreatedPrivate) {
    installer_.install(MCPClient::cursor);
    const auto file = configURL(MCPClient::cursor);
    EXPECT_EQ(
        parseJSON(slurp(file)),
        (JSON{
            {"mcpServers",
             {{"vantrel",
               {{"command", installer_.binaryPath()}, {"args", JSON::array()}, {"env", JSON::object()}}}}}}));
    EXPECT_EQ(modeOf(file), 0600u);
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        EXPECT_EQ(entry.path().filename(), "mcp.json");  // no temporary file left behind
    }
}

TEST_F(InstallerTest, McpServersOfAnotherTypeIsReplacedOnInstallAndKeptOnUninstall) {
    const auto file = configURL(MCPClient::windsurf);
    spit(file, R"({"mcpServers": "not an object", "theme": "dark"})");
    EXPECT_EQ(installer_.status(MCPClient::windsurf), Status::notInstalled());
    installer_.uninstall(MCPClient::windsurf);
    EXPECT_EQ(parseJSON(slurp(file)), parseJSON(R"({"mcpServers": "not an object", "theme": "dark"})"));
    installer_.install(MCPClient::windsurf);
    const auto json = parseJSON(slurp(file));
    EXPECT_EQ(json["theme"], "dark");
    EXPECT_EQ(json["mcpServers"].size(), 1u);
}

class InvalidConfig : public InstallerTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(InvalidConfig, IsNeverOverwritten) {
    const auto file = configURL(MCPClient::claudeDesktop);
    spit(file, GetParam());
    EXPECT_EQ(installer_.status(MCPClient::claudeDesktop), Status::notInstalled());
    for (bool installing : {true, false}) {
        try {
            installing ? installer_.install(MCPClient::claudeDesktop)
                       : installer_.uninstall(MCPClient::claudeDesktop);
            FAIL() << "rewrote an invalid file";
        } catch (const Error& error) {
            EXPECT_EQ(error.kind(), Error::Kind::configInvalidJSON);
            EXPECT_EQ(error.description(),
                      "Existing config at " + file.string() +
                          " isn't valid JSON. Open it manually or remove it before connecting.");
        }
        EXPECT_EQ(slurp(file), GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InvalidConfig,
                         ::testing::Values(std::string(), "[{\"mcpServers\": {}}]", "{\"a\": 1,}",
                                           "// comment\n{\"a\": 1}", "\"text\""));

// Claude Code keeps its per-project state in ~/.claude.json: a valid 5 MB file was once reported as
// invalid JSON, with the advice to remove it.
TEST_F(InstallerTest, ALargeValidConfigIsEditedAndOnePastTheBoundIsTooLargeNotInvalid) {
    const auto file = configURL(MCPClient::claudeCode);
    const std::string history(5u * 1024 * 1024, 'h');
    spit(file, R"({"projects": {"/work/app": {"history": ")" + history + R"("}}, "theme": "dark"})");
    EXPECT_EQ(installer_.status(MCPClient::claudeCode), Status::notInstalled());
    installer_.install(MCPClient::claudeCode);
    EXPECT_EQ(installer_.status(MCPClient::claudeCode), Status::installed("/opt/vantrel/bin/vantrel-mcp"));
    const auto json = parseJSON(slurp(file));
    EXPECT_EQ(json["projects"]["/work/app"]["history"].get<std::string>().size(), history.size());
    EXPECT_EQ(json["theme"], "dark");

    std::filesystem::resize_file(file, 64u * 1024 * 1024 + 1);
    EXPECT_EQ(installer_.status(MCPClient::claudeCode), Status::tooLarge());
    try {
        installer_.install(MCPClient::claudeCode);
        FAIL() << "edited a file past the bound";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), Error::Kind::configTooLarge);
        EXPECT_EQ(error.description(),
                  "Existing config at " + file.string() +
                      " is too large for Vantrel to edit (over 64 MiB), so it was left as it "
                      "is.");
    }
    EXPECT_EQ(std::filesystem::file_size(file), 64u * 1024 * 1024 + 1);
}

// Connect turned a compact 48 MB file into 80.6 MB of indented JSON, which Vantrel then could neither
// read back nor disconnect. The same sizes against a bound of 64 KiB in place of 64 MiB, so the test
// builds kilobytes, not megabytes.
TEST_F(InstallerTest, AnEditKeepsTheFilesFormAndNeverWritesPastTheBound) {
    const auto file = configURL(MCPClient::claudeCode);
    const MCPClientInstaller bounded(installer_.binaryPath(), {}, 64u * 1024);
    const auto compact = [](std::size_t history) {
        return R"({"projects":{"/work/app":{"history":")" + std::string(history, 'h') +
               R"("}},"theme":"dark"})";
    };
    const std::string large = compact(48u * 1000);
    spit(file, large);
    bounded.install(MCPClient::claudeCode);
    EXPECT_EQ(bounded.status(MCPClient::claudeCode), Status::installed(bounded.binaryPath()));
    bounded.uninstall(MCPClient::claudeCode);
    // Compact as it came, with the emptied list of servers the edit left.
    EXPECT_EQ(slurp(file), R"({"mcpServers":{},)" + large.substr(1));

    // Indented as the assistants write it: connected and disconnected, it reads as it did.
    const std::string indented =
        "{\n    \"mcpServers\": {},\n    \"theme\": \"dark\",\n    \"tips\": [\n        1\n    ]\n}\n";
    spit(file, indented);
    bounded.install(MCPClient::claudeCode);
    EXPECT_NE(slurp(file).find("\n        \"vantrel\": {\n            \"args\": [],"), std::string::npos)
        << slurp(file);
    bounded.uninstall(MCPClient::claudeCode);
    EXPECT_EQ(slurp(file), indented);

    // A result past the bound is refused before anything is written.
    const std::string full = compact(64u * 1024 - 70);
    spit(file, full);
    try {
        bounded.install(MCPClient::claudeCode);
        FAIL() << "wrote past the bound";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), Error::Kind::configTooLarge);
        EXPECT_NE(error.description().find("(over 64 KiB)"), std::string::npos) << error.description();
    }
    EXPECT_EQ(std::filesystem::file_size(file), full.size());
}

// The entry's env was empty: a server the assistant started went to the real hosts, not the stand-ins
// the application was pointed at.
TEST_F(InstallerTest, TheEntryCarriesTheApplicationsAddressesAndNoSecret) {
    testing::ScopedEnvironment asc{"VANTREL_ASC_BASE_URL", "http://127.0.0.1:4100"};
    testing::ScopedEnvironment loopback{"VANTREL_ALLOW_LOOPBACK_HTTP", "1"};
    testing::ScopedEnvironment secret{"VANTREL_AI_PROXY_SECRET", "offline-secret"};
    testing::ScopedEnvironment key{"VANTREL_ASC_KEY_PEM", "-----BEGIN PRIVATE KEY-----"};
    MCPClientInstaller(installer_.binaryPath(), MCPClientInstaller::serverEnvironment())
        .install(MCPClient::cursor);
    const auto env = parseJSON(slurp(configURL(MCPClient::cursor)))["mcpServers"]["vantrel"]["env"];
    EXPECT_EQ(env["VANTREL_ASC_BASE_URL"], "http://127.0.0.1:4100");
    EXPECT_EQ(env["VANTREL_ALLOW_LOOPBACK_HTTP"], "1");
    EXPECT_FALSE(env.contains("VANTREL_AI_PROXY_SECRET"));
    EXPECT_FALSE(env.contains("VANTREL_ASC_KEY_PEM"));
    EXPECT_EQ(installer_.status(MCPClient::cursor), Status::installed(installer_.binaryPath()));
}

// The secret the user added themselves survives a renewal; the addresses are the application's anew.
TEST_F(InstallerTest, ARenewalKeepsTheUsersOwnVariablesAndRenewsTheAddresses) {
    spit(
        configURL(MCPClient::cursor),
        R"({"mcpServers": {"vantrel": {"command": "/old/vantrel-mcp", "env": {"VANTREL_AI_PROXY_SECRET": "own",
            "VANTREL_ASC_BASE_URL": "http://127.0.0.1:1", "VANTREL_PUBLIC_STORE_URL": "http://gone"}}}})");
    EXPECT_TRUE(installer_.entrySets(MCPClient::cursor, MCPClientInstaller::aiSecretVariable));
    EXPECT_FALSE(installer_.entrySets(MCPClient::cursor, "VANTREL_ASC_KEY_PEM"));
    MCPClientInstaller(installer_.binaryPath(), {{"VANTREL_ASC_BASE_URL", "http://127.0.0.1:4100"}})
        .install(MCPClient::cursor);
    const auto env = parseJSON(slurp(configURL(MCPClient::cursor)))["mcpServers"]["vantrel"]["env"];
    EXPECT_EQ(
        env,
        parseJSON(R"({"VANTREL_AI_PROXY_SECRET": "own", "VANTREL_ASC_BASE_URL": "http://127.0.0.1:4100"})"));

    spit(configURL(MCPClient::cursor),
         R"({"mcpServers": {"vantrel": {"command": "x", "env": {"VANTREL_AI_PROXY_SECRET": ""}}}})");
    EXPECT_FALSE(installer_.entrySets(MCPClient::cursor, MCPClientInstaller::aiSecretVariable));
}

TEST_F(InstallerTest, EntryWithoutAStringCommandIsNotInstalled) {
    const auto file = configURL(MCPClient::cursor);
    for (std::string entry : {R"({})", R"({"command": 5})", R"("vantrel-mcp")"}) {
        spit(file, R"({"mcpServers": {"vantrel": )" + entry + "}}");
        EXPECT_EQ(installer_.status(MCPClient::cursor), Status::notInstalled()) << entry;
    }
}

TEST_F(InstallerTest, MissingParentThatCannotBeCreatedIsReported) {
    spit(home_.home() / ".codeium", "a file where the folder should be");
    try {
        installer_.install(MCPClient::windsurf);
        FAIL();
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), Error::Kind::parentDirectoryMissing);
        EXPECT_EQ(error.description(), "Client config directory doesn't exist yet (" +
                                           (home_.home() / ".codeium" / "windsurf").string() +
                                           ") \u2014 launch the client at least once and try again.");
    }
}

TEST(InstallerBinary, DefaultIsBesideTheRunningProgram) {
    const auto path = std::filesystem::path(MCPClientInstaller::defaultBinaryPath());
    EXPECT_EQ(path.filename(), "vantrel-mcp");
    EXPECT_EQ(path.parent_path(), std::filesystem::read_symlink("/proc/self/exe").parent_path());
}

}  // namespace
}  // namespace vantrel
