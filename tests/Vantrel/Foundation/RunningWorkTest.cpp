// The paid work quitting would cut short: the question while it runs, and the note the next launch
// tells.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/RunningWork.hpp"

namespace vantrel::app {
namespace {

TEST(RunningWorkTest, QuitAsksWhileARunGoesAndTellsHowFarItGot) {
    RunningWork work;
    EXPECT_EQ(work.quitQuestion(), std::nullopt);

    // The fields are the kind, the subject, the steps done, the total, the locales done and those
    // not done. With a total of 0 the question leaves out the count.
    const auto translation = work.begin({"translation", "Quill Journal", 0, 0, {}, {"de-DE", "fr-CA", "ja"}});
    EXPECT_EQ(work.quitQuestion(), "A translation is running. Quit anyway?");
    // An update replaces the whole state of the run, so it repeats the kind and subject along with
    // the new numbers.
    work.update(translation, {"translation", "Quill Journal", 12, 36, {"de-DE"}, {"fr-CA", "ja"}});
    EXPECT_EQ(work.quitQuestion(), "A translation is running: 12 of 36 done. Quit anyway?");
    const auto render = work.begin({"render", "a slide of Quill Journal", 1, 4, {}, {"de-DE", "ja"}});
    // The first run gives the wording and the count; later ones are only counted, so the render's
    // 1 of 4 does not appear.
    EXPECT_EQ(work.quitQuestion(), "A translation is running: 12 of 36 done (and 1 more). Quit anyway?");
    // Here each run gets its own line, in the order begun. The render has no finished locale, so
    // its line has no "Done:" part.
    EXPECT_EQ(work.cutShortLines(),
              (std::vector<std::string>{
                  "The translation of Quill Journal stopped at 12 of 36. Done: de-DE. Not done: fr-CA, ja.",
                  "The render of a slide of Quill Journal stopped at 1 of 4. Not done: de-DE, ja."}));

    work.end(translation);
    work.end(render);
    work.end(render);  // twice: nothing
    EXPECT_TRUE(work.isEmpty());
    EXPECT_TRUE(work.cutShortLines().empty());
}

TEST(RunningWorkTest, TheNoteOfRunsCutShortIsToldOnce) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("settings.ini"));
    {
        AppSettings settings(file);
        RunningWork::keepCutShort(settings, {});  // nothing cut short: nothing kept
        EXPECT_TRUE(RunningWork::takeCutShort(settings).empty());
        RunningWork::keepCutShort(settings, {"The translation of Notes stopped."});
    }
    // A second object on the same file stands for the next launch.
    AppSettings settings(file);
    EXPECT_EQ(RunningWork::takeCutShort(settings),
              std::vector<std::string>{"The translation of Notes stopped."});
    // Taking the note also clears it, so the second take comes back empty.
    EXPECT_TRUE(RunningWork::takeCutShort(settings).empty());
}

}  // namespace
}  // namespace vantrel::app
