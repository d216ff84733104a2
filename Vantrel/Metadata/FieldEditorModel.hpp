// Vantrel/Metadata/FieldEditorModel.hpp
//
// The state of one open field editor: one field of one target locale, beside the same field of the
// source locale and the value last pulled from App Store Connect (the shadow copy). Loads the three
// texts from the controller's metadata folder (the selected context's) when made, and keeps that
// folder: Save and Re-translate write there even when the selection has moved to another context
// since, and Save fails with a message, keeping the text, once that folder is gone.
//
// A target file that exists but cannot be read is never overwritten: the model shows the read error
// and Save stays off. Save without a folder fails with a message and keeps the text. Save and
// Re-translate are off while the controller runs an operation. A line break in a field that App Store
// Connect takes on one line (name, subtitle, keywords) counts like any character but keeps Save off.
//
// Errors: none thrown; failures are the `error` status with the user's text.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>

#include "Core/AI/TranslationPipeline.hpp"
#include "Vantrel/Metadata/MetadataController.hpp"

namespace vantrel::app {

class FieldEditorModel : public QObject {
    Q_OBJECT
public:
    struct Status {
        enum class Kind { idle, translating, error };
        Kind kind = Kind::idle;
        std::string message;  // error only
        static Status idle() { return {}; }
        static Status translating() { return {Kind::translating, {}}; }
        static Status error(std::string message) { return {Kind::error, std::move(message)}; }
        friend bool operator==(const Status&, const Status&) = default;
    };

    // Loads the texts at once.
    FieldEditorModel(TranslationPipeline::Item item, MetadataController* controller,
                     QObject* parent = nullptr);

    const TranslationPipeline::Item& item() const { return item_; }
    MetadataController* controller() const { return controller_; }
    const std::string& sourceText() const { return sourceText_; }
    const std::string& targetText() const { return targetText_; }
    const std::string& initialTargetText() const { return initialTargetText_; }
    const std::optional<std::string>& remoteText() const { return remoteText_; }
    const Status& status() const { return status_; }

    void setTargetText(std::string text);

    bool isDirty() const { return targetText_ != initialTargetText_; }
    std::size_t characterCount() const;  // grapheme clusters
    std::size_t limit() const;
    bool isOverLimit() const;
    static bool isSingleLine(FieldType field);
    bool hasRefusedLineBreak() const;
    bool canRetranslate() const;
    bool canSave() const;

    // True when the text was written; false when it was refused or failed (the status says why).
    bool save();
    void retranslate();

signals:
    void sourceTextChanged();
    void targetTextChanged();
    void initialTargetTextChanged();
    void remoteTextChanged();
    void statusChanged();
    // The controller's status changed, so canSave and canRetranslate may read differently.
    void availabilityChanged();

private:
    void load();
    void setStatus(Status status);
    bool controllerBusy() const;
    // The folder the texts came from still exists.
    bool folderIsThere() const;

    TranslationPipeline::Item item_;
    QPointer<MetadataController> controller_;
    std::optional<MetadataFolder> folder_;  // the one the texts came from
    std::string sourceText_;
    std::string targetText_;
    std::string initialTargetText_;
    std::optional<std::string> remoteText_;
    Status status_;
    bool targetUnreadable_ = false;
};

}  // namespace vantrel::app
