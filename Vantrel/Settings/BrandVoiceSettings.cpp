/*
 * Edits single fields of one stored app, with every setter going through save(). A setter passes a
 * small function that changes the app and says whether anything differs; save() tries it on a copy
 * first and then hands it to editStoredApp(), whose result becomes the current error.
 */
#include "Vantrel/Settings/BrandVoiceSettings.hpp"

#include <algorithm>

#include "Core/Foundation/Text.hpp"
#include "Vantrel/Foundation/StoredAppEdit.hpp"

namespace vantrel::app {

BrandVoiceSettings::BrandVoiceSettings(std::shared_ptr<CoreStore> store, std::string appID,
                                       std::shared_ptr<const Clock> clock)
    : store_(std::move(store)), appID_(std::move(appID)), clock_(std::move(clock)) {}

std::optional<ManagedApp> BrandVoiceSettings::app() const {
    try {
        return store_->app(appID_);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// `change` says whether it altered the app; only then is the app saved.
void BrandVoiceSettings::save(const std::function<bool(ManagedApp&)>& change) {
    // The change can run twice, on this copy and on the app being stored, so it must give the same
    // result each time. When the app cannot be read there is nothing to compare, and the edit is
    // attempted anyway.
    const auto current = app();
    if (current) {
        auto copy = *current;
        if (!change(copy))
            return;
    }
    error_ = editStoredApp(*store_, appID_, clock_->now(), [&](ManagedApp& app) { change(app); });
}

void BrandVoiceSettings::setBrandVoice(const std::string& text) {
    // std::exchange() stores the new text and returns the old one, so the comparison is true only
    // for a real change.
    save([&](ManagedApp& app) { return std::exchange(app.brandVoice, text) != text; });
}

void BrandVoiceSettings::setSourceLocale(const std::string& code) {
    save([&](ManagedApp& app) { return std::exchange(app.sourceLocale, code) != code; });
}

bool BrandVoiceSettings::addProtectedTerm(const std::string& term) {
    const std::string trimmed = text::trimmedWhiteSpace(term);
    if (trimmed.empty())
        return false;
    bool added = false;
    save([&](ManagedApp& app) {
        auto& terms = app.protectedTerms;
        if (std::find(terms.begin(), terms.end(), trimmed) != terms.end())
            return false;
        terms.push_back(trimmed);
        return added = true;
    });
    // The flag is set before the outcome of the save is known, so a failed save has to be ruled
    // out as well.
    return added && !error_;
}

void BrandVoiceSettings::removeProtectedTerm(const std::string& term) {
    save([&](ManagedApp& app) {
        auto& terms = app.protectedTerms;
        const auto before = terms.size();
        // Removes every equal entry; the term is compared exactly, without trimming.
        terms.erase(std::remove(terms.begin(), terms.end(), term), terms.end());
        return terms.size() != before;
    });
}

void BrandVoiceSettings::setProtectedTerms(const std::vector<std::string>& terms) {
    save([&](ManagedApp& app) { return std::exchange(app.protectedTerms, terms) != terms; });
}

}  // namespace vantrel::app
