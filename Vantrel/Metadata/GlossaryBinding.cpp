#include "Vantrel/Metadata/GlossaryBinding.hpp"

#include "Vantrel/Foundation/EventBus.hpp"

namespace vantrel::app {

namespace {

const QString appGoneMessage = QStringLiteral("This app is no longer in the data store.");

}  // namespace

GlossaryBinding::GlossaryBinding(std::shared_ptr<CoreStore> store, std::string appID,
                                 GlossaryEditorModel& editor, Clock clock, QObject* parent)
    : QObject(parent),
      store_(std::move(store)),
      appID_(std::move(appID)),
      editor_(editor),
      clock_(std::move(clock)) {
    reload();
    connect(&editor_, &GlossaryEditorModel::glossaryEdited, this, &GlossaryBinding::save);
    connect(&EventBus::instance(), &EventBus::storeChanged, this, [this](const QString& model) {
        if (model == QStringLiteral("ManagedApp"))
            reload();
    });
}

void GlossaryBinding::reload() {
    try {
        const auto app = store_->app(appID_);
        if (app)
            editor_.setGlossary(app->glossary);
    } catch (const std::exception& error) {
        setError(QString::fromStdString(error.what()));
    }
}

void GlossaryBinding::save() {
    try {
        auto app = store_->app(appID_);
        if (!app) {
            setError(appGoneMessage);
            return;
        }
        app->glossary = editor_.glossary();
        app->updatedAt = clock_();
        store_->save(*app);
        setError(std::nullopt);
    } catch (const std::exception& error) {
        setError(QString::fromStdString(error.what()));
    }
}

void GlossaryBinding::setError(std::optional<QString> error) {
    if (error == error_)
        return;
    error_ = std::move(error);
    Q_EMIT errorChanged();
}

}  // namespace vantrel::app
