// Vantrel/Metadata/GlossaryBinding.hpp
//
// Keeps one app's stored glossary and its glossary editor in step, for the per-app settings. An edit
// is saved at once, on the GUI thread: the app is read anew by id, only its glossary and updatedAt are
// set, and it is saved, so a field another writer changed meanwhile survives. A failed save (or an app
// that is gone) keeps the editor's rows as typed and shows the error until the next save succeeds. A
// change of the stored glossary made elsewhere (any change of the stored apps) reaches the editor,
// which derives its rows anew.
//
// Thread-safety: GUI thread only; the store is used synchronously there.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Metadata/GlossaryEditorModel.hpp"

namespace vantrel::app {

class GlossaryBinding : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<TimePoint()>;

    // Gives the editor the app's stored glossary (an unreadable store gives an empty one and the error).
    GlossaryBinding(
        std::shared_ptr<CoreStore> store, StoreChanges& changes, std::string appID,
        GlossaryEditorModel& editor, Clock clock = [] { return std::chrono::system_clock::now(); },
        QObject* parent = nullptr);

    // The message of the last failed save or read; absent after a success.
    const std::optional<QString>& error() const { return error_; }

signals:
    void errorChanged();

private:
    void save();
    void reload();
    void setError(std::optional<QString> error);

    std::shared_ptr<CoreStore> store_;
    std::string appID_;
    GlossaryEditorModel& editor_;
    Clock clock_;
    std::optional<QString> error_;
};

}  // namespace vantrel::app
