/*
 * Builds translation entries in memory and supplies the definition of the table that holds them.
 * The two constructors differ only in how the field kind arrives, as text or as an enum value, and
 * both leave persistentID empty, so a new entry equals no other until it is stored.
 */
#include "Core/AI/CachedTranslation.hpp"

namespace vantrel {

CachedTranslation::CachedTranslation(std::string hashKey, std::string sourceText, std::string targetLocale,
                                     std::string fieldRaw, std::string model, std::string translation,
                                     std::int64_t tokensIn, std::int64_t tokensOut, TimePoint createdAt,
                                     bool overLimit)
    : hashKey(std::move(hashKey)),
      sourceText(std::move(sourceText)),
      targetLocale(std::move(targetLocale)),
      fieldType(std::move(fieldRaw)),
      model(std::move(model)),
      translation(std::move(translation)),
      tokensIn(tokensIn),
      tokensOut(tokensOut),
      createdAt(createdAt),
      overLimit(overLimit) {}

// The explicit std::string selects the text overload, which does the actual initialising; passing
// the enum on would pick this constructor again.
CachedTranslation::CachedTranslation(std::string hashKey, std::string sourceText, std::string targetLocale,
                                     FieldType fieldType, std::string model, std::string translation,
                                     std::int64_t tokensIn, std::int64_t tokensOut, TimePoint createdAt,
                                     bool overLimit)
    : CachedTranslation(std::move(hashKey), std::move(sourceText), std::move(targetLocale),
                        std::string(rawValue(fieldType)), std::move(model), std::move(translation), tokensIn,
                        tokensOut, createdAt, overLimit) {}

// The definition is built on the first call and the same object is returned afterwards. IF NOT
// EXISTS leaves a table that is already there as it is, so editing a column in this text does not
// change existing databases.
const ModelTable& CachedTranslation::table() {
    static const ModelTable table{"CachedTranslation", {R"(CREATE TABLE IF NOT EXISTS "CachedTranslation" (
    "persistentID" INTEGER PRIMARY KEY,
    "hashKey" TEXT NOT NULL UNIQUE,
    "sourceText" TEXT NOT NULL,
    "targetLocale" TEXT NOT NULL,
    "fieldType" TEXT NOT NULL,
    "model" TEXT NOT NULL,
    "translation" TEXT NOT NULL,
    "tokensIn" INTEGER NOT NULL,
    "tokensOut" INTEGER NOT NULL,
    "createdAt" INTEGER NOT NULL,
    "overLimit" INTEGER NOT NULL))"}};
    return table;
}

}  // namespace vantrel
