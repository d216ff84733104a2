// app-screens: the helper of tests/Vantrel/Screens/run.
//
//   app-screens grab <pid> <file.png>   waits until the X screen shows something and stops changing
//                                       (but for a blinking text cursor), then saves it; fails when the
//                                       process <pid> ends first or nothing shows within a minute
//   app-screens snap <pid> <file.png>   saves the screen as soon as it shows something, for screens
//                                       that never stop changing (a spinner, a ticking clock)
//   app-screens seed [pushed-yesterday] fills the data store of the current HOME with a few apps,
//                                       their saved platform contexts and two pushes of Quill
//                                       Journal (the newer 95 minutes ago, or with pushed-yesterday
//                                       at noon of yesterday in Los Angeles, so its report day is the
//                                       same at every hour), and marks onboarding and the coach-mark
//                                       tour as done; Quill Journal's editable version holds the texts
//                                       of all 40 store locales
//   app-screens differ <a.png> <b.png> <width>
//                                       succeeds when the two screens differ left of <width>
//   app-screens link <keyID> <issuerID> <key.pem>
//                                       gives the seeded Quill Journal (waiting for review) its App
//                                       Store ID 1000000002 and stores the key as the global one
//   app-screens key <keyID> <issuerID> <key.pem>
//                                       stores the key as the global one, in a home without apps
//   app-screens keyword <term>          gives the seeded Quill Journal its App Store ID 1000000002 and
//                                       tracks <term> in the US store, with one snapshot six days ago
//                                       that ranked it #3
//   app-screens keywords                gives Quill Journal its App Store ID and tracks 200 keywords in
//                                       the US store, each with 30 daily snapshots, the newest an hour
//                                       ago; prints the terms as one JSON line: {"terms": [...]}
//   app-screens vendor <number> [<app id>]
//                                       stores the vendor number as the global one, or as the app's own
//   app-screens screenshots <image base URL> <image folder>
//                                       gives the seeded Quill Journal an editable version with a
//                                       screenshot catalog and generated PNGs, puts the screenshots
//                                       for the image host in <image folder> and prints the stand-in's
//                                       listings of them (see ScreenshotsSeed.hpp)
//   app-screens generator-locales <code>...
//                                       leaves the seeded Quill Journal's pulled version with these
//                                       locales and en-US only, the generator's render targets
#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QThread>

#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Paths.hpp"
#include "Core/Metadata/AppleLocales.hpp"
#include "Core/Metadata/MetadataFolder.hpp"
#include "Core/Metadata/PushHistoryEntry.hpp"
#include "Core/Revenue/PacificDays.hpp"
#include "Core/Stores/BookmarkResolver.hpp"
#include "Core/Stores/ContextsStore.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/KeychainStore.hpp"
#include "Core/Tracking/KeywordSnapshot.hpp"
#include "Core/Tracking/TrackedCompetitor.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"
#include "tests/Vantrel/Screens/ScreenshotsSeed.hpp"

namespace {

using namespace vantrel;

// Something shows when the screen is not one flat colour.
bool showsSomething(const QImage& image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

// Two screens are the same but for a text cursor when the pixels that differ fit in a caret's box.
bool sameButForACaret(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return false;
    int left = a.width(), right = -1, top = a.height(), bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (rowA[x] != rowB[x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 || (right - left < 4 && bottom - top < 48);
}

int grab(pid_t pid, const QString& file, bool untilStable) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "app-screens: no screen\n");
        return EXIT_FAILURE;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    QImage previous;
    int stableRounds = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::kill(pid, 0) != 0) {
            std::fprintf(stderr, "app-screens: the program ended before its window showed\n");
            return EXIT_FAILURE;
        }
        QThread::msleep(500);
        QGuiApplication::processEvents();
        const QImage current = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        if (!current.isNull() && showsSomething(current) &&
            (!untilStable || sameButForACaret(current, previous))) {
            if (!untilStable || ++stableRounds >= 3) {
                if (!current.save(file)) {
                    std::fprintf(stderr, "app-screens: could not save %s\n", qPrintable(file));
                    return EXIT_FAILURE;
                }
                return EXIT_SUCCESS;
            }
        } else {
            stableRounds = 0;
        }
        previous = current;
    }
    std::fprintf(stderr, "app-screens: nothing stable showed on the screen within a minute\n");
    return EXIT_FAILURE;
}

// Every locale pulled, with a few cells that need attention: an edit not pushed yet, a keyword list
// over its limit and a locale whose promotional text is still missing.
void seedFortyLocales(const MetadataFolder& folder) {
    for (const auto code : AppleLocales::all) {
        const std::string locale(code);
        const std::pair<FieldType, std::string> texts[] = {
            {FieldType::name, "Quill Journal"},
            {FieldType::subtitle, "Daily notes, calm and private"},
            {FieldType::description,
             "Write a line a day. Quill Journal keeps your entries, moods and photos in one "
             "quiet place (" +
                 locale + ")."},
            {FieldType::promotionalText, locale == "ja" ? "" : "New: weekly reflections."},
            {FieldType::releaseNotes, "Fixes and improvements."},
            {FieldType::keywords, "journal,diary,notes,mood,writing"},
        };
        for (const auto& [field, text] : texts) {
            folder.write(text, locale, field, files::Flush::none);
            folder.writeShadow(text, locale, field, files::Flush::none);
        }
    }
    folder.write("Quill Journal: Diary", "de-DE", FieldType::name, files::Flush::none);
    folder.write(std::string(104, 'k'), "fr-FR", FieldType::keywords, files::Flush::none);
    std::vector<std::string> locales(AppleLocales::all.begin(), AppleLocales::all.end());
    folder.flush(locales);
}

int seed(bool pushedYesterday) {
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
        if (seed.state) {
            PlatformContext context{seed.platform, seed.stateClass, seed.version, seed.state, "version-1"};
            ContextsStore(documents / seed.slug).save({context}, context.id());
            if (std::string(seed.slug) == "quill-journal")
                seedFortyLocales(MetadataFolder(documents / seed.slug).scoped(context));
        }
    }
    // The welcome sheet and the tour have been seen, so the screens show the apps alone.
    QSettings settings(QStringLiteral("Pondrel"), QStringLiteral("Vantrel"));
    settings.setValue(QStringLiteral("onboarding.hasCompletedActivation.v1"), true);
    settings.setValue(QStringLiteral("onboarding.hasSeenCoachmarks.v1"), true);
    // Two pushes of Quill Journal for its History tab: one run with a refused field, one older.
    const std::string quill = "1b7e0c2a-5d3f-4c1e-9a8b-000000000002";
    const TimePoint now = pushedYesterday ? PacificDays::startOfDay(std::chrono::system_clock::now()) -
                                                std::chrono::hours(12) + std::chrono::minutes(95)
                                          : std::chrono::system_clock::now();
    const auto row = [&](std::chrono::minutes ago, const char* locale, FieldType field, const char* before,
                         const char* after, bool success, std::optional<std::string> error, const char* run) {
        return PushHistoryEntry(now - ago, locale, field, before, after, success, std::move(error),
                                std::string(run), std::string("2.1"), std::string("IOS"),
                                std::string("editable"), quill);
    };
    const char* recent = "5c1d2e3f-0000-4000-8000-000000000001";
    const char* older = "5c1d2e3f-0000-4000-8000-000000000002";
    PushHistoryEntry::insert(
        store, {row(std::chrono::minutes(95), "en-US", FieldType::description,
                    "A journal for every day.\nPrivate by design.",
                    "A journal for every day.\nPrivate by design, synced everywhere.\nNo ads.", true,
                    std::nullopt, recent),
                row(std::chrono::minutes(95), "en-US", FieldType::keywords, "journal,diary",
                    "journal,diary,notes,mood", true, std::nullopt, recent),
                row(std::chrono::minutes(95), "de-DE", FieldType::subtitle, "Dein Tagebuch",
                    "Dein privates Tagebuch für jeden Tag", false,
                    std::string("The subtitle can't be longer than 30 characters."), recent),
                row(std::chrono::hours(30), "en-US", FieldType::name, "Quill", "Quill Journal", true,
                    std::nullopt, older)});
    return EXIT_SUCCESS;
}

int differ(const QString& first, const QString& second, int width) {
    const QImage a(first);
    const QImage b(second);
    if (a.isNull() || b.isNull()) {
        std::fprintf(stderr, "app-screens: cannot read the screens\n");
        return EXIT_FAILURE;
    }
    const QRect left(0, 0, width, std::min(a.height(), b.height()));
    return a.copy(left) == b.copy(left) ? EXIT_FAILURE : EXIT_SUCCESS;
}

void storeKey(const std::string& keyID, const std::string& issuerID, const std::filesystem::path& pem) {
    const KeychainStore keychain;
    keychain.setString(keyID, KeychainStore::AccountKey::ascKeyID);
    keychain.setString(issuerID, KeychainStore::AccountKey::ascIssuerID);
    keychain.setString(files::readFileIfExists(pem).value_or(""),
                       KeychainStore::AccountKey::ascPrivateKeyPEM);
}

// The seeded Quill Journal, given its App Store ID 1000000002; none (said on standard error) before seed.
std::optional<ManagedApp> quillWithItsID(CoreStore& store) {
    auto app = store.app("1b7e0c2a-5d3f-4c1e-9a8b-000000000002");
    if (!app) {
        std::fprintf(stderr, "app-screens: seed first\n");
        return std::nullopt;
    }
    app->appStoreId = "1000000002";
    store.save(*app);
    return app;
}

int link(const std::string& keyID, const std::string& issuerID, const std::filesystem::path& pem) {
    CoreStore store(paths::appDataFolder() / "vantrel.store");
    if (!quillWithItsID(store))
        return EXIT_FAILURE;
    storeKey(keyID, issuerID, pem);
    return EXIT_SUCCESS;
}

int keyword(const std::string& term) {
    CoreStore store(paths::appDataFolder() / "vantrel.store");
    const auto app = quillWithItsID(store);
    if (!app)
        return EXIT_FAILURE;
    const TimePoint sixDaysAgo = std::chrono::system_clock::now() - std::chrono::hours(24 * 6);
    const std::string id = "6d2e3f40-0000-4000-8000-000000000001";
    TrackedKeyword::insert(store, TrackedKeyword(id, term, "us", "", sixDaysAgo, sixDaysAgo, app->id));
    KeywordSnapshot snapshot;
    snapshot.id = "6d2e3f40-0000-4000-8000-000000000002";
    snapshot.capturedAt = sixDaysAgo;
    snapshot.ourRank = 3;
    snapshot.totalSearchResults = 20;
    snapshot.keyword = id;
    KeywordSnapshot::insert(store, snapshot);
    return EXIT_SUCCESS;
}

// The 200 terms: every first word with every second.
std::vector<std::string> workspaceTerms() {
    static const char* const firsts[] = {"daily",   "mood",    "gratitude", "private", "travel",
                                         "dream",   "prayer",  "bullet",    "habit",   "writing",
                                         "sleep",   "family",  "baby",      "food",    "fitness",
                                         "reading", "therapy", "secret",    "simple",  "photo"};
    static const char* const seconds[] = {"journal", "diary",   "tracker", "notes",    "planner",
                                          "log",     "prompts", "app",     "notebook", "reflection"};
    std::vector<std::string> terms;
    for (const char* first : firsts)
        for (const char* second : seconds)
            terms.push_back(std::string(first) + " " + second);
    return terms;
}

// Day `day` (0 the newest) of keyword `k`: ranks wobble by two places at most within a week, but for
// a few keywords that moved sharply in the last days; some keywords are unranked or not in the hints.
KeywordSnapshot workspaceSnapshot(int k, int day, TimePoint at, const std::string& keywordID) {
    KeywordSnapshot snapshot;
    char id[64];
    std::snprintf(id, sizeof id, "8f4a5b60-%04d-4000-8000-%012d", k, day);
    snapshot.id = id;
    snapshot.capturedAt = at;
    snapshot.keyword = keywordID;
    snapshot.totalSearchResults = 200;
    if (k % 9 != 4) {
        std::int64_t rank = 1 + (k * 37) % 60 + (day * 7 + k) % 5 - 2;
        if ((k == 3 || k == 41 || k == 118) && day < 4)
            rank += 9;  // dropped this week
        if (k == 66 && day < 3)
            rank -= 10;  // climbed this week
        snapshot.ourRank = std::max<std::int64_t>(1, rank);
    }
    if (k % 7 != 5) {
        snapshot.prefixUsed = std::string(1, 'a' + k % 26);
        snapshot.autocompleteRank = (k * 3 + day / 10) % 8;
        snapshot.autocompleteTotal = 8;
    }
    snapshot.top10AuthorityMean = 12 + (k * 13) % 45 + (29 - day) * 0.25;
    return snapshot;
}

int keywords() {
    CoreStore store(paths::appDataFolder() / "vantrel.store");
    const auto app = quillWithItsID(store);
    if (!app)
        return EXIT_FAILURE;
    const TimePoint now =
        std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    const TimePoint newest = now - std::chrono::hours(1);
    const auto terms = workspaceTerms();
    store.connection().transaction([&] {
        for (int k = 0; k < static_cast<int>(terms.size()); ++k) {
            char id[64];
            std::snprintf(id, sizeof id, "8f4a5b60-%04d-4000-8000-000000000000", k);
            const TimePoint added = newest - std::chrono::hours(24 * 30);
            TrackedKeyword::insert(store, TrackedKeyword(id, terms[k], "us", "", added, newest, app->id));
            for (int day = 29; day >= 0; --day)
                KeywordSnapshot::insert(store,
                                        workspaceSnapshot(k, day, newest - std::chrono::hours(24 * day), id));
        }
    });
    std::cout << JSON{{"terms", terms}}.dump() << std::endl;
    return EXIT_SUCCESS;
}

// A competitor of Quill Journal in the us storefront, never refreshed, added `order` minutes ago.
int competitor(const std::string& appStoreId, const std::string& name, int order) {
    CoreStore store(paths::appDataFolder() / "vantrel.store");
    const auto app = quillWithItsID(store);
    if (!app)
        return EXIT_FAILURE;
    const std::string id = "7e3f4a50-0000-4000-8000-00000000000" + std::to_string(order % 10);
    const TimePoint added = std::chrono::system_clock::now() - std::chrono::minutes(order);
    TrackedCompetitor::insert(store, TrackedCompetitor(id, appStoreId, "us", name, "", added, app->id));
    return EXIT_SUCCESS;
}

// Quill Journal's listing for the ASO tab: its App Store ID, and a metadata folder of its own whose
// en-US texts have no subtitle, reached through the app's bookmark.
int listing(const std::filesystem::path& folder) {
    CoreStore store(paths::appDataFolder() / "vantrel.store");
    auto app = quillWithItsID(store);
    if (!app)
        return EXIT_FAILURE;
    const std::filesystem::path english = folder / "en-US";
    std::filesystem::create_directories(english);
    files::writeFileAtomically(english / "name.txt", "Quill Journal: Daily Diary\n");
    files::writeFileAtomically(english / "keywords.txt",
                               "journal,diary,mood,gratitude,notes,planner,reflection\n");
    files::writeFileAtomically(
        english / "description.txt",
        "Quill Journal is the calm place to write every day. Capture moods, gratitude and the "
        "small moments with prompts that adapt to you, then look back with a private timeline "
        "that stays on your device.\n");
    app->sourceLocale = "en-US";
    app->metadataFolderBookmark = BookmarkResolver::makeBookmark(folder);
    store.save(*app);
    return EXIT_SUCCESS;
}

int vendor(const std::string& number, const std::optional<std::string>& appID) {
    const std::optional<std::string> nameSpace =
        appID ? std::optional(ASCCredentialsLoader::appNameSpace(*appID)) : std::nullopt;
    ASCCredentialsLoader(KeychainStore()).saveVendorNumber(number, nameSpace);
    return EXIT_SUCCESS;
}

int generatorLocales(const std::vector<std::string>& keep) {
    const std::filesystem::path quill = paths::homeFolder() / "Documents" / "Pondrel" / "quill-journal";
    const auto stored = ContextsStore(quill).load();
    if (!stored || stored->contexts.empty()) {
        std::fprintf(stderr, "app-screens: seed first\n");
        return EXIT_FAILURE;
    }
    const auto tree = MetadataFolder(quill).scoped(stored->contexts.front()).rootURL();
    for (const auto code : AppleLocales::all) {
        const std::string locale(code);
        if (locale != "en-US" && std::find(keep.begin(), keep.end(), locale) == keep.end())
            std::filesystem::remove_all(tree / locale);
    }
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "seed")
        return seed(false);
    if (argc == 3 && std::string(argv[1]) == "seed" && std::string(argv[2]) == "pushed-yesterday")
        return seed(true);
    if (argc == 5 && std::string(argv[1]) == "differ")
        return differ(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    if (argc == 5 && std::string(argv[1]) == "link")
        return link(argv[2], argv[3], argv[4]);
    if (argc == 3 && std::string(argv[1]) == "keyword")
        return keyword(argv[2]);
    if (argc == 2 && std::string(argv[1]) == "keywords")
        return keywords();
    if (argc == 5 && std::string(argv[1]) == "competitor")
        return competitor(argv[2], argv[3], std::atoi(argv[4]));
    if (argc == 5 && std::string(argv[1]) == "key") {
        storeKey(argv[2], argv[3], argv[4]);
        return EXIT_SUCCESS;
    }
    if (argc == 3 && std::string(argv[1]) == "listing")
        return listing(argv[2]);
    if (argc >= 3 && std::string(argv[1]) == "generator-locales")
        return generatorLocales(std::vector<std::string>(argv + 2, argv + argc));
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "vendor")
        return vendor(argv[2], argc == 4 ? std::optional<std::string>(argv[3]) : std::nullopt);
    if (argc == 4 && std::string(argv[1]) == "screenshots") {
        // Drawing needs no screen; the offscreen platform starts no X or D-Bus threads.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication application(argc, argv);
        return screens::seedScreenshots(argv[2], argv[3]);
    }
    const bool snap = argc == 4 && std::string(argv[1]) == "snap";
    if (argc != 4 || (std::string(argv[1]) != "grab" && !snap)) {
        std::fprintf(
            stderr,
            "usage: app-screens grab|snap <pid> <file.png> | seed | differ <a.png> <b.png> <width> | link "
            "<keyID> <issuerID> <key.pem> | key <keyID> <issuerID> <key.pem> | keyword <term> | keywords "
            "| listing <folder> | vendor <number> [<app id>] | screenshots <image base URL> <image "
            "folder> | generator-locales <code>...\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    return grab(static_cast<pid_t>(std::atoi(argv[2])), QString::fromLocal8Bit(argv[3]), !snap);
}
