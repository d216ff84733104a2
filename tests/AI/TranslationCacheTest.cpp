/*
 * Checks the translation cache against a real store file in a temporary folder. A key is a digest
 * of the inputs that shape an answer, so the first tests pin its exact bytes and show which
 * differences change it. The fixture tests then write rows through upsert or insert, read them
 * back with lookup and sum them with totalUsage, while a clock moved by hand makes the refreshed
 * time exact.
 */
#include "Core/AI/TranslationCache.hpp"

#include <gtest/gtest.h>

#include "tests/support/ManualClock.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

using testing::ManualClock;
using testing::TemporaryFolder;

// Holds the locale at de-DE and the field at name, so a test can vary one input of makeKey at a
// time and put an unequal digest down to that input.
std::string key(const std::string& source = "Hello", const std::vector<std::string>& terms = {},
                const std::map<std::string, std::string>& glossary = {}, const std::string& voice = "",
                const std::string& model = "m") {
    return TranslationCache::makeKey(source, "de-DE", FieldType::name, voice, terms, glossary, model);
}

// The literal digests pin the byte layout. A change of separator, escaping or input order gives
// other keys, and rows already on disk would no longer be found.
TEST(TranslationCacheKeyTest, DigestsTheSevenInputsEachFollowedByALineFeed) {
    // SHA-256 of "Hello\nde-DE\nname\n\n[]\n{}\nm\n", computed outside the program.
    EXPECT_EQ(key(), "99aa7efc3dcc0440bc3f04eae022d998b64f50a39992b564a87bd38dfcf2d228");
    // Terms sorted and escaped: ["Alpha","Ze\"ta\n"]; the glossary sorted by source term.
    EXPECT_EQ(TranslationCache::makeKey("Hi", "fr-FR", "subtitle", "Calm", {"Ze\"ta\n", "Alpha"},
                                        {{"Tasks", "Aufgaben"}, {"Inbox", "Eingang"}}, "m"),
              "fa7b7c9039ad841e38cd5ef7904daf9db245679bc4e5c4c3b4875ac11dcb0435");
}

TEST(TranslationCacheKeyTest, OrderIsIrrelevantButEveryByteCounts) {
    EXPECT_EQ(key("x", {"Zeta", "Alpha"}), key("x", {"Alpha", "Zeta"}));
    EXPECT_NE(key("x", {}), key("x", {""}));  // [] against [""]
    EXPECT_NE(key("Hello\n"), key("Hello"));
    EXPECT_NE(key("x", {}, {}, ""), key("x", {}, {}, " "));
    EXPECT_NE(key("x", {}, {}, "", "m1"), key("x", {}, {}, "", "m2"));
    EXPECT_NE(key("x", {"a\tb"}), key("x", {"a b"}));  // a tab is hashed raw
    EXPECT_NE(key("x", {"a\\"}), key("x", {"a"}));
    EXPECT_EQ(TranslationCache::makeKey("x", "de-DE", FieldType::promotionalText, "", {}, {}, "m"),
              TranslationCache::makeKey("x", "de-DE", "promotionalText", "", {}, {}, "m"));
}

class TranslationCacheTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the folder has to exist before the
    // store opens its file, and it has to outlast the store.
    TemporaryFolder folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<CoreStore> store = std::make_shared<CoreStore>(folder.path() / "store.sqlite");
    TranslationCache cache{store, clock};
};

TEST(TranslationCacheTableTest, AStoreThatCannotTakeTheTableIsReported) {
    TemporaryFolder folder;
    const auto store = std::make_shared<CoreStore>(folder.path() / "store.sqlite");
    // With query_only on, SQLite refuses writes on this connection, so the constructor cannot
    // create its table. The braces below matter: with parentheses the statement would declare a
    // variable named store.
    store->connection().exec("PRAGMA query_only = ON");
    EXPECT_THROW(TranslationCache{store}, StoreError);
}

TEST_F(TranslationCacheTest, UpsertRefreshesOneRowInPlace) {
    const std::string k = key();
    EXPECT_EQ(cache.lookup(k), std::nullopt);
    const auto first =
        cache.upsert(k, "Hello", "de-DE", FieldType::promotionalText, "m1", "Hallo", 10, 5, true);
    ASSERT_TRUE(first.persistentID);
    EXPECT_EQ(first.fieldType, "promotionalText");

    clock->advance(std::chrono::seconds(60));
    const auto second = cache.upsert(k, "other", "fr-FR", FieldType::name, "m2", "Servus", 20, 7, false);
    // Equality goes by the row's persistent ID, not by content: the two translations differ, Hallo
    // against Servus.
    EXPECT_EQ(second, first);  // the same row
    const auto stored = cache.lookup(k);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->translation, "Servus");
    EXPECT_EQ(stored->tokensIn, 20);
    EXPECT_EQ(stored->tokensOut, 7);
    EXPECT_FALSE(stored->overLimit);
    EXPECT_EQ(stored->createdAt, clock->now());
    // The columns that describe the request keep their first values, although the second upsert
    // passed others such as fr-FR and m2.
    EXPECT_EQ(stored->sourceText, "Hello");
    EXPECT_EQ(stored->targetLocale, "de-DE");
    EXPECT_EQ(stored->fieldType, "promotionalText");
    EXPECT_EQ(stored->model, "m1");
    EXPECT_EQ(cache.totalUsage(), (TranslationCache::Usage{1, 20, 7}));

    std::string upper = k;
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Lookup is case-sensitive. This digest contains letters, so its upper-case form is another
    // key.
    EXPECT_EQ(cache.lookup(upper), std::nullopt);
}

TEST_F(TranslationCacheTest, InsertingAStoredKeyUpdatesIt) {
    cache.insert(CachedTranslation(key(), "s", "ja", "screenshot_text", "m", "a", 1, 1, clock->now(), false));
    cache.insert(CachedTranslation(key(), "s", "ja", "screenshot_text", "m", "b", 2, 3, clock->now(), false));
    EXPECT_EQ(cache.lookup(key())->translation, "b");
    EXPECT_EQ(cache.lookup(key())->fieldType, "screenshot_text");
    EXPECT_EQ(cache.totalUsage(), (TranslationCache::Usage{1, 2, 3}));
    EXPECT_FALSE(CachedTranslation() == CachedTranslation());  // unsaved entries are never equal
}

TEST_F(TranslationCacheTest, TotalsAndPurge) {
    EXPECT_EQ(cache.totalUsage(), (TranslationCache::Usage{0, 0, 0}));
    cache.upsert(key("a"), "a", "de-DE", FieldType::name, "m", "A", 3, 4, false);
    cache.upsert(key("b"), "b", "de-DE", FieldType::name, "m", "B", 5, 6, true);
    // Rows over the limit count as well: 2 rows, 3 + 5 tokens in and 4 + 6 out.
    EXPECT_EQ(cache.totalUsage(), (TranslationCache::Usage{2, 8, 10}));
    cache.purgeAll();
    EXPECT_EQ(cache.totalUsage(), (TranslationCache::Usage{0, 0, 0}));
    EXPECT_EQ(cache.lookup(key("a")), std::nullopt);
}

TEST_F(TranslationCacheTest, EntriesOutliveTheStoreObject) {
    cache.upsert(key(), "Hello", "de-DE", FieldType::name, "m", "Hallo", 1, 2, false);
    // The fixture's store is still open here; the second one finds the row through the same file.
    auto reopened = std::make_shared<CoreStore>(folder.path() / "store.sqlite");
    EXPECT_EQ(TranslationCache(reopened).lookup(key())->translation, "Hallo");
}

}  // namespace
}  // namespace vantrel
