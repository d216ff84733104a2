// Vantrel/Settings/BrandVoiceSettings.hpp
//
// What the translator is told about one app, edited in its Settings tab: the brand voice, the source
// locale and the protected terms. Each change that alters the stored value is saved at once (the app
// re-read by id, that one field and updatedAt set); an equal value saves nothing, so showing the tab
// writes nothing. A failed save keeps its message for the place the change was made.
//
// Thread-safety: GUI thread only; the store is used synchronously there.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreStore.hpp"

namespace vantrel::app {

class BrandVoiceSettings {
public:
    BrandVoiceSettings(std::shared_ptr<CoreStore> store, std::string appID,
                       std::shared_ptr<const Clock> clock);

    // The stored app; absent when it is gone or unreadable.
    std::optional<ManagedApp> app() const;

    void setBrandVoice(const std::string& text);
    void setSourceLocale(const std::string& code);
    // Adds the trimmed term unless it is empty or already listed; false when nothing changed.
    bool addProtectedTerm(const std::string& term);
    void removeProtectedTerm(const std::string& term);
    // The list as the chip input leaves it; an equal list saves nothing.
    void setProtectedTerms(const std::vector<std::string>& terms);

    // The message of the last failed save; absent after a success.
    const std::optional<std::string>& error() const { return error_; }

private:
    void save(const std::function<bool(ManagedApp&)>& change);

    std::shared_ptr<CoreStore> store_;
    std::string appID_;
    std::shared_ptr<const Clock> clock_;
    std::optional<std::string> error_;
};

}  // namespace vantrel::app
