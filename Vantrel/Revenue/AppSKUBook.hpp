// Vantrel/Revenue/AppSKUBook.hpp
//
// The memory of which SKUs of the vendor's sales reports belong to which app, kept in the user
// default "AppSKUBook.v1": a map from App Store ID (trimmed of spaces and tabs) to the ascending list
// of its SKUs. The per-app revenue and the workspace revenue both read it and add what they learn. A
// stored value of any other shape reads as an empty book; the next record replaces it. A list of one
// SKU may come back from the settings file as a plain string and reads as that one SKU.
//
// Thread-safety: GUI thread only (AppSettings).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "Vantrel/Foundation/AppSettings.hpp"

namespace vantrel::app {

class AppSKUBook {
public:
    static constexpr const char* settingsKey = "AppSKUBook.v1";

    explicit AppSKUBook(AppSettings& settings) : settings_(settings) {}

    std::set<std::string> skus(const std::string& appStoreId) const;
    // Adds the SKUs to the app's entry; writes only when the entry grows.
    void record(const std::vector<std::string>& skus, const std::string& appStoreId);

private:
    AppSettings& settings_;
};

}  // namespace vantrel::app
