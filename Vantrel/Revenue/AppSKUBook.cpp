/*
 * Reads the whole book from the settings, looks up or extends one app's entry, and writes the
 * whole book back when that entry grew. Both public methods go through trimmedID and readBook, so
 * an ID is matched in its trimmed form and no copy of the book is held between calls. A blank ID
 * has no SKUs and records nothing.
 */
#include "Vantrel/Revenue/AppSKUBook.hpp"

#include <optional>

#include <QVariantMap>

#include "Core/Revenue/SalesRowAttribution.hpp"

namespace vantrel::app {
namespace {

using Book = std::map<std::string, std::set<std::string>>;

// Null means a wrong shape; an empty list is a valid one and gives an empty set.
std::optional<std::set<std::string>> skuList(const QVariant& value) {
    std::set<std::string> skus;
    if (value.typeId() == QMetaType::QString) {
        skus.insert(value.toString().toStdString());
        return skus;
    }
    if (value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    for (const QVariant& item : value.toList()) {
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        skus.insert(item.toString().toStdString());
    }
    return skus;
}

// Any shape but a map of SKU lists reads as an empty book.
Book readBook(const AppSettings& settings) {
    const QVariant stored = settings.value(QString::fromLatin1(AppSKUBook::settingsKey));
    if (stored.typeId() != QMetaType::QVariantMap)
        return {};
    Book book;
    const QVariantMap map = stored.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        // One entry of a wrong shape empties the whole book, not just its own key.
        auto skus = skuList(it.value());
        if (!skus)
            return {};
        book[it.key().toStdString()] = std::move(*skus);
    }
    return book;
}

std::string trimmedID(const std::string& appStoreId) {
    return SalesRowAttribution::trimmed(appStoreId).value_or("");
}

}  // namespace

std::set<std::string> AppSKUBook::skus(const std::string& appStoreId) const {
    const std::string id = trimmedID(appStoreId);
    if (id.empty())
        return {};
    const Book book = readBook(settings_);
    const auto entry = book.find(id);
    return entry == book.end() ? std::set<std::string>{} : entry->second;
}

void AppSKUBook::record(const std::vector<std::string>& skus, const std::string& appStoreId) {
    const std::string id = trimmedID(appStoreId);
    if (id.empty() || skus.empty())
        return;
    Book book = readBook(settings_);
    std::set<std::string>& entry = book[id];
    // The set drops duplicates, so its size tells whether anything is new: recording A and C into
    // {A, B} goes from 2 to 3 and is written, recording A alone stays at 2 and is not.
    const std::size_t before = entry.size();
    entry.insert(skus.begin(), skus.end());
    if (entry.size() == before)
        return;
    QVariantMap map;
    for (const auto& [key, list] : book) {
        QStringList texts;
        for (const auto& sku : list)
            texts.push_back(QString::fromStdString(sku));
        map.insert(QString::fromStdString(key), texts);
    }
    settings_.setValue(QString::fromLatin1(settingsKey), map);
}

}  // namespace vantrel::app
