/*
 * Links one app's stored glossary to its editor in both directions: an edit signal runs save, and
 * a store change runs reload. If a save raises appsChanged itself, reload hands back an equal
 * glossary, which the editor ignores, so rows being typed in stay.
 */
#include "Vantrel/Metadata/GlossaryBinding.hpp"

#include "Vantrel/Foundation/StoredAppEdit.hpp"

namespace vantrel::app {

GlossaryBinding::GlossaryBinding(std::shared_ptr<CoreStore> store, StoreChanges& changes, std::string appID,
                                 GlossaryEditorModel& editor, Clock clock, QObject* parent)
    : QObject(parent),
      store_(std::move(store)),
      appID_(std::move(appID)),
      editor_(editor),
      clock_(std::move(clock)) {
    // Nothing can be connected to errorChanged yet, so a read failure here is found through
    // error().
    reload();
    connect(&editor_, &GlossaryEditorModel::glossaryEdited, this, &GlossaryBinding::save);
    connect(&changes, &StoreChanges::appsChanged, this, &GlossaryBinding::reload);
}

void GlossaryBinding::reload() {
    try {
        const auto app = store_->app(appID_);
        // An app that is gone leaves the editor's value as it was.
        if (app)
            editor_.setGlossary(app->glossary);
    } catch (const std::exception& error) {
        setError(QString::fromStdString(error.what()));
    }
}

void GlossaryBinding::save() {
    const auto glossary = editor_.glossary();
    const auto failure =
        editStoredApp(*store_, appID_, clock_(), [&](ManagedApp& app) { app.glossary = glossary; });
    setError(failure ? std::optional(QString::fromStdString(*failure)) : std::nullopt);
}

void GlossaryBinding::setError(std::optional<QString> error) {
    // The same message twice in a row emits once.
    if (error == error_)
        return;
    error_ = std::move(error);
    Q_EMIT errorChanged();
}

}  // namespace vantrel::app
