// app-screens: the helper of tests/VantrelScreens/run.
//
//   app-screens grab <pid> <file.png>   waits until the X screen shows something and stops changing,
//                                       then saves it; fails when the process <pid> ends first or
//                                       nothing shows within a minute
//   app-screens seed                    fills the data store of the current HOME with a few apps and
//                                       their saved platform contexts
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include "Foundation/Paths.hpp"
#include "Stores/ContextsStore.hpp"
#include "Stores/CoreStore.hpp"

namespace {

using namespace vantrel;

// Something shows when the screen is not one flat colour.
bool showsSomething(const QImage& image) {
    // Compares every seventh pixel in both directions with the top left one, which is enough to
    // find a window and much cheaper than reading them all. The image must not be null; grab()
    // tests that first.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

int grab(pid_t pid, const QString& file) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "app-screens: no screen\n");
        return EXIT_FAILURE;
    }
    // The steady clock keeps the minute unaffected by changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    QImage previous;
    int stableRounds = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        // Signal 0 delivers nothing and only asks whether the process can be signalled, so a
        // program that ended early is reported at the next round instead of after the full minute.
        if (::kill(pid, 0) != 0) {
            std::fprintf(stderr, "app-screens: the program ended before its window showed\n");
            return EXIT_FAILURE;
        }
        QThread::msleep(500);
        QGuiApplication::processEvents();
        const QImage current = screen->grabWindow(0).toImage();
        // The order matters: the null test guards the pixel reads. The first image has no
        // predecessor to equal, so the earliest success is the fourth round, after about two
        // seconds: rounds two, three and four each match the one before.
        if (!current.isNull() && showsSomething(current) && current == previous) {
            if (++stableRounds >= 3) {
                if (!current.save(file)) {
                    std::fprintf(stderr, "app-screens: could not save %s\n", qPrintable(file));
                    return EXIT_FAILURE;
                }
                return EXIT_SUCCESS;
            }
        } else {
            // One differing image starts the count anew, so the three matches must follow each
            // other. A screen that keeps changing runs into the deadline.
            stableRounds = 0;
        }
        previous = current;
    }
    std::fprintf(stderr, "app-screens: nothing stable showed on the screen within a minute\n");
    return EXIT_FAILURE;
}

// Gives each app a record in the store and, if it has a state, a saved context in its own folder.
// The states are chosen to differ, so that the screens show several kinds of app side by side.
int seed() {
    CoreStore store(paths::appDataFolder() / "vantrel.store");
    struct Seed {
        const char* id;
        const char* name;
        const char* slug;
        const char* state;  // none: never pulled
        const char* version;
        AppStoreVersionStateClass stateClass;
        ASCPlatform platform;
    };
    const Seed seeds[] = {
        {"1b7e0c2a-5d3f-4c1e-9a8b-000000000001", "Pebble Notes", "pebble-notes", "READY_FOR_SALE", "3.2",
         AppStoreVersionStateClass::live, ASCPlatform::iOS},
        {"1b7e0c2a-5d3f-4c1e-9a8b-000000000002", "Quill Journal", "quill-journal", "WAITING_FOR_REVIEW",
         "2.1", AppStoreVersionStateClass::editable, ASCPlatform::iOS},
        {"1b7e0c2a-5d3f-4c1e-9a8b-000000000003", "Harbor Tides", "harbor-tides", "REJECTED", "1.4",
         AppStoreVersionStateClass::editable, ASCPlatform::macOS},
        {"1b7e0c2a-5d3f-4c1e-9a8b-000000000004", "Lumen Timer", "lumen-timer", nullptr, "",
         AppStoreVersionStateClass::live, ASCPlatform::iOS},
    };
    const std::filesystem::path documents = paths::homeFolder() / "Documents" / "Pondrel";
    for (const auto& seed : seeds) {
        ManagedApp app;
        app.id = seed.id;
        app.slug = seed.slug;
        app.displayName = seed.name;
        app.bundleId = std::string("com.example.") + seed.slug;
        store.insert(app);
        // Lumen Timer has no state, so no context is saved for it and it stays an app that was
        // never pulled.
        if (seed.state) {
            PlatformContext context{seed.platform, seed.stateClass, seed.version, seed.state, "version-1"};
            // The folder is named by the same slug that the app record holds, which ties the two
            // together.
            ContextsStore(documents / seed.slug).save({context}, context.id());
        }
    }
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    // Handled before QGuiApplication is created, so seeding needs no X screen.
    if (argc == 2 && std::string(argv[1]) == "seed")
        return seed();
    if (argc != 4 || std::string(argv[1]) != "grab") {
        std::fprintf(stderr, "usage: app-screens grab <pid> <file.png> | app-screens seed\n");
        // Wrong usage returns 2, apart from the EXIT_FAILURE of a grab that failed.
        return 2;
    }
    QGuiApplication application(argc, argv);
    return grab(static_cast<pid_t>(std::atoi(argv[2])), QString::fromLocal8Bit(argv[3]));
}
