/*
 * Checks the uninstaller from its list of paths and its quoting, through the text of the generated
 * bash script, to real runs of that script on files in a temporary home. The base fixture points
 * HOME and TMPDIR into that home and gives the uninstaller recording alerts, a recording launcher,
 * a hand-driven scheduler and a quit callback that only counts. A test sets the answer and creates
 * the desktop folder before confirmAndRun(), because the start is refused without that folder. The
 * derived fixture lays out an installed copy, executes scripts and reads the archive back.
 */
#include "Vantrel/Shell/Uninstaller.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "Core/Foundation/ProcessRunner.hpp"
#include "tests/support/AnsweringAlerts.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/FakeDetachedLauncher.hpp"
#include "tests/support/ManualScheduler.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using vantrel::testing::AnsweringAlerts;
using vantrel::testing::CapturedLog;
using vantrel::testing::FakeDetachedLauncher;
using vantrel::testing::ManualScheduler;
using vantrel::testing::ScopedEnvironment;
using vantrel::testing::TemporaryHome;

// An ofstream does not create folders and would fail silently here, so the parents come first. An
// existing file is overwritten.
void writeFile(const fs::path& path, const std::string& text = "x") {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A file that cannot be opened reads as an empty string, just like an empty file, so callers
// compare with or search for text that is not empty.
std::string contents(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The mask drops the file type bits, so a folder with st_mode 040700 gives 0700. A failed stat
// gives 0, which matches none of the expected modes.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The id of a process that has exited and been reaped.
std::int64_t exitedProcessID() {
    const pid_t child = ::fork();
    // _exit leaves the child at once, without running the exit handlers or flushing the stream
    // buffers it inherited from the test process.
    if (child == 0)
        ::_exit(0);
    // Until it is waited for, an exited child remains as a zombie, for which kill -0 still
    // succeeds; the script would then take the program for running.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// The arguments are bash's own: a script path runs a file, -c runs text, and -n added to it only
// parses.
ProcessRunner::Result runBash(const std::vector<std::string>& arguments) {
    return defaultProcessRunner().run("/bin/bash", arguments, std::nullopt, std::nullopt, {}, {},
                                      ProcessRunner::Capture::wholeStandardOutput);
}

std::vector<fs::path> entriesOf(const fs::path& folder) {
    std::vector<fs::path> entries;
    // With an error code, a folder that cannot be opened gives an empty range instead of an
    // exception. The row that removes the temporary folder relies on this when it checks that
    // nothing was left there.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        entries.push_back(entry.path());
    return entries;
}

// A home whose every path carries a single quote, with the XDG folders at their defaults.
class UninstallerTest : public ::testing::Test {
protected:
    // The body runs after the members are initialised, so this is the folder TMPDIR already names.
    // It must exist, because the uninstaller creates its private script folder inside it.
    UninstallerTest() { fs::create_directories(temporaryFolder); }

    // Reads settingsFile and programFolder at the time of the call, so a test that changes them
    // must do so first. The clock is fixed at 2026-03-04 05:06:07, which yields the
    // 20260304-050607 in archive(). The quit callback holds this fixture's address and only
    // counts.
    Uninstaller make(std::int64_t processID = 4242, const DetachedLauncher* with = nullptr) {
        return Uninstaller({&alerts, &scheduler, with ? with : &launcher, settingsFile, programFolder,
                            [this] { ++quits; }, [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); },
                            processID});
    }
    fs::path desktop() const { return home / "Desktop"; }
    fs::path archive() const { return desktop() / "vantrel-uninstall-backup-20260304-050607.tar.gz"; }

    // Members are initialised in this order, and the later ones build on the earlier: home needs
    // temporary, and the variables, settingsFile and programFolder need home. Moving home below
    // them would make them read an unconstructed path.
    TemporaryHome temporary;
    // Besides the quote, the name holds a space, so a path that entered the script unquoted would
    // be split or would break its syntax.
    fs::path home = temporary.home() / "it's home";
    ScopedEnvironment homeVariable{"HOME", home.string()};
    ScopedEnvironment dataHome{"XDG_DATA_HOME", std::nullopt};
    ScopedEnvironment cacheHome{"XDG_CACHE_HOME", std::nullopt};
    ScopedEnvironment configHome{"XDG_CONFIG_HOME", std::nullopt};
    fs::path temporaryFolder = home / "tmp";
    ScopedEnvironment tmpdir{"TMPDIR", temporaryFolder.string()};
    fs::path settingsFile = home / ".config" / "Pondrel" / "Vantrel.conf";
    fs::path programFolder = home / "opt" / "vantrel";
    AnsweringAlerts alerts;
    ManualScheduler scheduler;
    FakeDetachedLauncher launcher;
    int quits = 0;
};

TEST_F(UninstallerTest, TheListFollowsTheXDGFoldersAndLeavesOutWhatIsNotAbsolute) {
    // Vectors are compared element by element, so the order of the list counts too. The second row
    // also covers tidying: "/srv/cache/" must not lead to a double slash, and
    // "/etc/xdg/../Pondrel" must become "/etc/Pondrel".
    const struct {
        std::optional<std::string> dataHome, cacheHome;
        fs::path settings, program;
        std::vector<fs::path> expected;
    } cases[] = {
        {std::nullopt,
         std::nullopt,
         settingsFile,
         programFolder,
         {home / ".local/share/Pondrel", home / ".local/share/default.store",
          home / ".local/share/default.store-shm", home / ".local/share/default.store-wal", settingsFile,
          home / ".cache/Pondrel", home / ".cache/vantrel-mcp", programFolder / "Vantrel",
          programFolder / "vantrel-mcp"}},
        {"/srv/data",
         "/srv/cache/",
         "/etc/xdg/../Pondrel/Vantrel.conf",
         "/usr/lib/vantrel/",
         {"/srv/data/Pondrel", "/srv/data/default.store", "/srv/data/default.store-shm",
          "/srv/data/default.store-wal", "/etc/Pondrel/Vantrel.conf", "/srv/cache/Pondrel",
          "/srv/cache/vantrel-mcp", "/usr/lib/vantrel/Vantrel", "/usr/lib/vantrel/vantrel-mcp"}},
        // A relative XDG folder is ignored; a relative settings file or no program folder is left out.
        {"data",
         "cache",
         "Vantrel.conf",
         "",
         {home / ".local/share/Pondrel", home / ".local/share/default.store",
          home / ".local/share/default.store-shm", home / ".local/share/default.store-wal",
          home / ".cache/Pondrel", home / ".cache/vantrel-mcp"}},
    };
    for (const auto& row : cases) {
        // These two override the fixture's variables for a single row. They have to be in place
        // before make().removalPaths() is evaluated below.
        ScopedEnvironment data("XDG_DATA_HOME", row.dataHome);
        ScopedEnvironment cache("XDG_CACHE_HOME", row.cacheHome);
        settingsFile = row.settings;
        programFolder = row.program;
        EXPECT_EQ(make().removalPaths(), row.expected) << row.dataHome.value_or("(unset)");
    }
}

TEST_F(UninstallerTest, QuotedTextReachesBashUnchanged) {
    // Between single quotes bash takes every character literally except the quote itself. A quote
    // therefore ends the string, adds an escaped quote and opens a new string: it's becomes
    // 'it'\''s'.
    const struct {
        std::string text, quoted;
    } cases[] = {
        {"/home/a/b", "'/home/a/b'"},
        {"/home/it's", "'/home/it'\\''s'"},
        {"'", "''\\'''"},
        {"", "''"},
        {"$HOME `id` \\ \"x\" *\nline", "'$HOME `id` \\ \"x\" *\nline'"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(Uninstaller::shellQuoted(row.text), row.quoted);
        // printf %s adds no newline and interprets nothing in its argument, so the output equals
        // the text only if bash saw it as one unaltered word.
        const auto result = runBash({"-c", "printf %s " + Uninstaller::shellQuoted(row.text)});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.standardOutput, row.text);
    }
}

TEST_F(UninstallerTest, TheScriptWaitsBacksUpThenDeletesAndIsValidBash) {
    const std::string text = Uninstaller::scriptText(4242, {"/h/it's/a", "/h/b"}, "/d/it's backup.tar.gz");
    const std::string pieces[] = {
        "#!/bin/bash\n# Vantrel self-uninstall — runs detached after the app exits.\nset +e\n",
        "    rm -f \"$0\"\n    rmdir \"${0%/*}\" 2>/dev/null\n",
        "# Wait up to 30s for the parent app (PID 4242) to fully exit.\n"
        "for _ in $(seq 1 60); do\n    kill -0 4242 2>/dev/null || break\n    sleep 0.5\ndone\nsleep 0.5\n",
        "kill -0 4242 2>/dev/null && finish 1\n",
        "PATHS=( \\\n  '/h/it'\\''s/a' \\\n  '/h/b' \\\n)\n",
        "    [[ -e \"$p\" ]] && EXISTING+=(\"$p\")\n",
        "tar -czf '/d/it'\\''s backup.tar.gz' \"${EXISTING[@]}\" 2>/dev/null || finish 1\n",
        "    rm -rf \"$p\"\n",
    };
    // Each search starts where the previous piece ended, so the pieces must occur in this order
    // without overlapping. That is what proves that the wait and the tar command come before rm
    // -rf.
    std::size_t at = 0;
    for (const auto& piece : pieces) {
        const auto found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order:\n" << piece << "\nin:\n" << text;
        at = found + piece.size();
    }
    EXPECT_TRUE(text.ends_with("\nfinish 0"));
    // Each wait step sleeps half a second: 3 steps give the 1.5s expected here, and the 60 of the
    // default give the 30s above.
    EXPECT_NE(Uninstaller::scriptText(1, {}, "/a", 3).find("# Wait up to 1.5s for the parent app (PID 1)"),
              std::string::npos);
    // With -n bash parses the text without executing it, so the made-up paths are never touched.
    EXPECT_EQ(runBash({"-n", "-c", text}).exitCode, 0);
}

// The answer is left at its default, which counts as Cancel; the tests that go ahead set it to
// true.
TEST_F(UninstallerTest, CancelWritesNothing) {
    CapturedLog log("Uninstaller");
    fs::create_directories(desktop());
    auto uninstaller = make();
    uninstaller.confirmAndRun();

    ASSERT_EQ(alerts.questions.size(), 1u);
    const auto& question = alerts.questions[0];
    EXPECT_EQ(question.title, "Uninstall Vantrel?");
    EXPECT_EQ(question.action, "Uninstall");
    EXPECT_EQ(question.role, Alerts::Role::destructive);
    EXPECT_TRUE(question.message.startsWith(
        "This will quit Vantrel and permanently remove the app along with all of its data:\n\n"));
    EXPECT_TRUE(question.message.contains(
        QString::fromStdString("\n• The Vantrel programs in " + programFolder.string() +
                               "\n• Your API keys stay in your desktop keyring.\n\n")));
    EXPECT_TRUE(launcher.launches().empty());
    EXPECT_TRUE(entriesOf(temporaryFolder).empty());
    EXPECT_TRUE(log.lines().empty());
    // Far beyond the 200 ms after which a confirmed uninstall quits, so a quit scheduled by
    // mistake would be counted.
    scheduler.advance(1000);
    EXPECT_EQ(quits, 0);
}

TEST_F(UninstallerTest, AfterUninstallThePrivateScriptStartsAndTheProgramQuitsAfterAFifthOfASecond) {
    CapturedLog log("Uninstaller");
    fs::create_directories(desktop());
    alerts.answer = true;
    auto uninstaller = make();
    uninstaller.confirmAndRun();

    ASSERT_EQ(launcher.launches().size(), 1u);
    const auto launch = launcher.launches()[0];
    EXPECT_EQ(launch.program, "/bin/bash");
    ASSERT_EQ(launch.arguments.size(), 1u);
    const fs::path script = launch.arguments[0];
    EXPECT_EQ(script.filename(), "vantrel-uninstall-4242.sh");
    // The script lies two levels down: TMPDIR, then a private folder of its own, then the file.
    // The folder matters because the script removes it along with itself.
    EXPECT_EQ(script.parent_path().parent_path(), temporaryFolder);
    EXPECT_TRUE(script.parent_path().filename().string().starts_with("vantrel-uninstall-"));
    EXPECT_EQ(modeOf(script.parent_path()), 0700u);
    EXPECT_EQ(modeOf(script), 0700u);
    // The expected text is rebuilt from the same process ID, paths and archive name. This can
    // match exactly only because the clock is fixed.
    EXPECT_EQ(contents(script), Uninstaller::scriptText(4242, uninstaller.removalPaths(), archive()));
    EXPECT_TRUE(alerts.notices.empty());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Uninstall script spawned — terminating app."});

    // Steps to either side of the limit: nothing at 199 ms, the quit at 200 ms.
    scheduler.advance(199);
    EXPECT_EQ(quits, 0);
    scheduler.advance(1);
    EXPECT_EQ(quits, 1);
}

TEST_F(UninstallerTest, TheBackupGoesToTheDesktopFolderOfUserDirs) {
    writeFile(home / ".config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    // Only this folder is created and not home/Desktop, so falling back to the usual name would
    // end in a notice instead of a launch.
    fs::create_directories(home / "Schreibtisch");
    EXPECT_EQ(Uninstaller::desktopFolder(), home / "Schreibtisch");
    alerts.answer = true;
    auto uninstaller = make();
    uninstaller.confirmAndRun();
    ASSERT_EQ(launcher.launches().size(), 1u);
    EXPECT_NE(contents(launcher.launches()[0].arguments[0])
                  .find(Uninstaller::shellQuoted(
                      (home / "Schreibtisch/vantrel-uninstall-backup-20260304-050607.tar.gz").string())),
              std::string::npos);
}

TEST_F(UninstallerTest, WhatStopsTheStartIsShownAndTheProgramKeepsRunning) {
    const fs::path plainFile = home / "plain";
    FakeDetachedLauncher failing;
    // The last column is the number of launch attempts. It is 0 where the start is refused before
    // the launcher is reached and 1 for bash, since the failing launcher records the attempt
    // before its error is reported.
    const struct {
        const char* name;
        const FakeDetachedLauncher* launcher;
        std::function<void()> arrange;
        std::string description;
        std::size_t launches;
    } cases[] = {
        {"no desktop folder", &launcher, [] {},
         "There is no desktop folder at " + desktop().string() + ", so the backup can't be saved.", 0},
        {"a file in its place", &launcher, [&] { writeFile(desktop()); },
         "There is no desktop folder at " + desktop().string() + ", so the backup can't be saved.", 0},
        {"user-dirs names a path through a file", &launcher,
         [&] {
             writeFile(plainFile);
             // "plain" is a regular file, so looking up a path beneath it fails with "not a
             // directory" rather than "no such file". The user must get the same message for both.
             writeFile(home / ".config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/plain/Desktop\"\n");
         },
         "There is no desktop folder at " + (plainFile / "Desktop").string() +
             ", so the backup can't be saved.",
         0},
        {"no temporary folder", &launcher,
         [&] {
             fs::create_directories(desktop());
             // remove() deletes a folder only when it is empty, which holds because the loop has
             // just recreated it.
             fs::remove(temporaryFolder);
         },
         "There is no temporary folder for the uninstall script: No such file or directory", 0},
        {"bash cannot start", &failing,
         [&] {
             fs::create_directories(desktop());
             failing.failWith(
                 std::make_exception_ptr(DetachedLaunchError(DetachedLaunchError::Step::exec, ENOENT)));
         },
         "Could not start /bin/bash: cannot run the program: No such file or directory", 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        alerts = AnsweringAlerts();
        alerts.answer = true;
        // Clears what the previous row arranged, such as its user-dirs.dirs. The temporary folder
        // is recreated before arrange(), since one row has to take it away again.
        fs::remove_all(home);
        fs::create_directories(temporaryFolder);
        row.arrange();
        CapturedLog log("Uninstaller");
        // Four rows share one launcher, whose record grows, so launches are counted as a
        // difference.
        const auto launchesBefore = row.launcher->launches().size();
        auto uninstaller = make(4242, row.launcher);
        uninstaller.confirmAndRun();

        ASSERT_EQ(alerts.notices.size(), 1u);
        EXPECT_EQ(alerts.notices[0].first, "Couldn't start the uninstaller");
        EXPECT_EQ(alerts.notices[0].second.toStdString(), row.description);
        EXPECT_EQ(log.lines(), std::vector<std::string>{"Uninstall spawn failed: " + row.description});
        EXPECT_EQ(row.launcher->launches().size() - launchesBefore, row.launches);
        // When bash cannot start, the script has already been written; it and its private folder
        // must be gone again.
        EXPECT_TRUE(entriesOf(temporaryFolder).empty());
        scheduler.advance(1000);
        EXPECT_EQ(quits, 0);
    }
}

// Runs the script for real in the temporary home, with files at every listed path and beside them.
class UninstallScriptTest : public UninstallerTest {
protected:
    // Creates six of the nine listed paths; default.store-shm, default.store-wal and
    // .cache/Pondrel stay absent, so the script also meets paths that do not exist. The keep-me
    // files lie next to listed paths and must survive.
    void arrangeInstalledCopy() {
        writeFile(home / ".local/share/Pondrel/Pondrel.store", "store");
        writeFile(home / ".local/share/Pondrel/com.quenlow.pondrel/credentials.json", "{}");
        writeFile(home / ".local/share/default.store", "legacy");
        writeFile(settingsFile, "[General]\n");
        writeFile(home / ".cache/vantrel-mcp/responses/a.json");
        writeFile(programFolder / "Vantrel", "program");
        writeFile(programFolder / "vantrel-mcp", "server");
        writeFile(programFolder / "keep-me", "unrelated");
        writeFile(home / ".local/share/other/keep-me", "unrelated");
    }
    // Keeps the order of its input, so two results for the same list can be compared directly.
    std::vector<fs::path> present(const std::vector<fs::path>& paths) const {
        std::vector<fs::path> result;
        for (const auto& path : paths) {
            if (fs::exists(path))
                result.push_back(path);
        }
        return result;
    }
    // Writes the script where the program would and runs it to its end.
    int run(const std::string& text) {
        // The script ends by deleting itself and calling rmdir on its folder. rmdir succeeds only
        // on an empty folder, so the script must be the sole entry.
        const fs::path folder = temporaryFolder / "vantrel-uninstall-test";
        fs::create_directories(folder);
        const fs::path script = folder / "vantrel-uninstall-1.sh";
        writeFile(script, text);
        // Bash gets the full path, which becomes $0; from it the script derives both the file and
        // the folder to remove. The call returns once bash has exited, so the folder can be
        // checked right away.
        const int status = runBash({script.string()}).exitCode;
        EXPECT_FALSE(fs::exists(folder)) << "the script and its folder stay";
        return status;
    }
    std::set<std::string> archiveMembers(const fs::path& path) {
        const auto listing =
            defaultProcessRunner().run("/bin/tar", {"-tzf", path.string()}, std::nullopt, std::nullopt, {},
                                       {}, ProcessRunner::Capture::wholeStandardOutput);
        EXPECT_EQ(listing.exitCode, 0);
        std::set<std::string> members;
        std::istringstream lines(listing.standardOutput);
        for (std::string line; std::getline(lines, line);)
            members.insert(line);
        return members;
    }
};

TEST_F(UninstallScriptTest, EverythingListedGoesIntoTheBackupAndThenAway) {
    arrangeInstalledCopy();
    fs::create_directories(desktop());
    // Taken before the run, because existing must record what was there to be archived.
    const auto paths = make().removalPaths();
    const auto existing = present(paths);
    ASSERT_EQ(existing.size(), 6u);

    EXPECT_EQ(run(Uninstaller::scriptText(exitedProcessID(), paths, archive())), 0);

    const auto members = archiveMembers(archive());
    for (const auto& path : existing) {
        // tar stores names without the leading slash and lists folders with a trailing one: /a/b
        // appears as a/b, or as a/b/ for a folder.
        const std::string member = path.relative_path().string();
        EXPECT_TRUE(members.count(member) || members.count(member + "/")) << member;
    }
    EXPECT_TRUE(members.count(
        (home / ".local/share/Pondrel/com.quenlow.pondrel/credentials.json").relative_path().string()));
    EXPECT_TRUE(present(paths).empty());
    EXPECT_EQ(contents(programFolder / "keep-me"), "unrelated");
    EXPECT_EQ(contents(home / ".local/share/other/keep-me"), "unrelated");
}

TEST_F(UninstallScriptTest, NothingIsDeletedWithoutABackupOrWhileTheProgramRuns) {
    const fs::path plainFile = home / "Desktop";  // a file: tar cannot write beneath it, root or not
    // The first row passes the wait, as its process is gone, and fails at tar. The second uses the
    // test's own live process: after 2 steps and the final pause, about 1.5 seconds, kill -0 still
    // succeeds and the script gives up before tar.
    const struct {
        const char* name;
        std::int64_t processID;
        fs::path archive;
        int waitSteps;
        int status;
    } cases[] = {
        {"the desktop folder is unusable", exitedProcessID(), plainFile / "backup.tar.gz", 60, 1},
        {"the program still runs", ::getpid(), home / "backup.tar.gz", 2, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        fs::remove_all(home);
        fs::create_directories(temporaryFolder);
        arrangeInstalledCopy();
        writeFile(plainFile);
        const auto paths = make().removalPaths();
        const auto before = present(paths);

        EXPECT_EQ(run(Uninstaller::scriptText(row.processID, paths, row.archive, row.waitSteps)), row.status);
        // Equal lists mean that a failure costs the user none of the files.
        EXPECT_EQ(present(paths), before);
        EXPECT_FALSE(fs::exists(home / "backup.tar.gz"));
    }
}

TEST_F(UninstallScriptTest, WithNothingLeftThereIsNoArchive) {
    fs::create_directories(desktop());
    // tar refuses to create an archive from no files, and a failed tar ends in status 1. Status 0
    // therefore shows that the script finishes before reaching tar.
    EXPECT_EQ(run(Uninstaller::scriptText(exitedProcessID(), make().removalPaths(), archive())), 0);
    EXPECT_TRUE(entriesOf(desktop()).empty());
}

// The whole way: the real launcher starts the script detached; it finds the "program" gone at once.
TEST_F(UninstallScriptTest, TheDetachedScriptUninstallsAfterTheProgramHasGone) {
    arrangeInstalledCopy();
    fs::create_directories(desktop());
    alerts.answer = true;
    Uninstaller uninstaller({&alerts, &scheduler, &defaultDetachedLauncher(), settingsFile, programFolder,
                             [this] { ++quits; }, [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); },
                             exitedProcessID()});
    uninstaller.confirmAndRun();
    ASSERT_TRUE(alerts.notices.empty()) << alerts.notices[0].second.toStdString();

    const auto paths = uninstaller.removalPaths();
    // A detached script cannot be waited for, so the test polls for up to 2400 × 25 ms, one
    // minute. It also waits for the temporary folder to empty, because the script removes itself
    // after the listed paths.
    for (int i = 0; i < 2400 && (!present(paths).empty() || !entriesOf(temporaryFolder).empty()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_TRUE(present(paths).empty());
    EXPECT_TRUE(entriesOf(temporaryFolder).empty());
    EXPECT_EQ(archiveMembers(archive()).count((home / ".local/share/default.store").relative_path().string()),
              1u);
    EXPECT_EQ(contents(programFolder / "keep-me"), "unrelated");
}

}  // namespace
}  // namespace vantrel::app
