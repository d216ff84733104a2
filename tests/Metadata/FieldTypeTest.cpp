/*
 * Pins the table of metadata fields and their translate modes: raw names, file names, length
 * limits and default modes, plus the parsing of raw names back into values. The same raw names
 * serve as the JSON form, so the parsing and coding tests guard one shared set of strings.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/Metadata/FieldType.hpp"

namespace vantrel {
namespace {

struct FieldCase {
    FieldType field;
    std::string raw;
    std::string file;
    std::size_t limit;
    TranslateMode mode;
};

TEST(FieldTypeTest, TableListsEveryFieldInDeclarationOrder) {
    const std::vector<FieldCase> expected = {
        {FieldType::name, "name", "name.txt", 30, TranslateMode::off},
        {FieldType::subtitle, "subtitle", "subtitle.txt", 30, TranslateMode::off},
        {FieldType::description, "description", "description.txt", 4000, TranslateMode::on},
        {FieldType::promotionalText, "promotionalText", "promotional_text.txt", 170, TranslateMode::on},
        {FieldType::releaseNotes, "releaseNotes", "release_notes.txt", 4000, TranslateMode::on},
        {FieldType::keywords, "keywords", "keywords.txt", 100, TranslateMode::optimized},
    };
    // The sizes must agree before the loop, which indexes the field list by the length of the
    // expected rows.
    ASSERT_EQ(kAllFieldTypes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& c = expected[i];
        EXPECT_EQ(kAllFieldTypes[i], c.field) << i;
        EXPECT_EQ(rawValue(c.field), c.raw);
        EXPECT_EQ(fileName(c.field), c.file);
        EXPECT_EQ(maxLength(c.field), c.limit);
        EXPECT_EQ(defaultTranslateMode(c.field), c.mode);
        EXPECT_EQ(fieldTypeFromRawValue(c.raw), c.field);
    }
}

TEST(FieldTypeTest, OverLimitCountsGraphemeClustersAgainstEachFieldsLimit) {
    // Three emoji of 4 bytes and two joiners of 3 bytes make the 18. For the name field, 30 of
    // these are 540 bytes and still fit the limit of 30; one more "a" makes 31 clusters and goes
    // over.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // one cluster, 18 bytes
    for (FieldType field : kAllFieldTypes) {
        std::string atLimit;
        for (std::size_t i = 0; i < maxLength(field); ++i)
            atLimit += family;
        EXPECT_FALSE(isOverLimit(field, atLimit)) << rawValue(field);
        EXPECT_TRUE(isOverLimit(field, atLimit + "a")) << rawValue(field);
        EXPECT_FALSE(isOverLimit(field, "")) << rawValue(field);
    }
}

TEST(FieldTypeTest, RawValueParsingIsExact) {
    // Parsing neither trims nor folds case, and the stem of a file name is not a raw value:
    // "promotional_text" fails where "promotionalText" parses.
    for (const char* raw :
         {"whatsNew", "Name", "promotional_text", " name", "name ", "", "screenshot_text"}) {
        EXPECT_EQ(fieldTypeFromRawValue(raw), std::nullopt) << raw;
    }
}

TEST(TranslateModeTest, RawValuesRoundTripAndOthersAreAbsent) {
    EXPECT_EQ(rawValue(TranslateMode::off), "off");
    EXPECT_EQ(rawValue(TranslateMode::on), "on");
    EXPECT_EQ(rawValue(TranslateMode::optimized), "optimized");
    for (TranslateMode mode : kAllTranslateModes)
        EXPECT_EQ(translateModeFromRawValue(rawValue(mode)), mode);
    for (const char* raw : {"auto", "On", "OFF", ""})
        EXPECT_EQ(translateModeFromRawValue(raw), std::nullopt);
}

TEST(FieldTypeTest, CodesAsItsRawValueString) {
    EXPECT_EQ(JSON(FieldType::promotionalText), JSON("promotionalText"));
    EXPECT_EQ(JSON(TranslateMode::optimized), JSON("optimized"));
    EXPECT_EQ(JSONReader(JSON("releaseNotes")).as<FieldType>(), FieldType::releaseNotes);
    EXPECT_EQ(JSONReader(JSON("on")).as<TranslateMode>(), TranslateMode::on);
    // Where the plain parser returns nullopt for an unknown name, decoding throws, and a number in
    // place of a string throws the same error type.
    EXPECT_THROW(JSONReader(JSON("whatsNew")).as<FieldType>(), JSONDecodeError);
    EXPECT_THROW(JSONReader(JSON(3)).as<FieldType>(), JSONDecodeError);
    EXPECT_THROW(JSONReader(JSON("auto")).as<TranslateMode>(), JSONDecodeError);
}

}  // namespace
}  // namespace vantrel
