/*
 * Holds the text of one metadata field while it is edited, and writes it back by hand-made save or
 * by translation. The difference between targetText_ and initialTargetText_ is what counts as
 * unsaved, so both a successful save and a finished translation move the second to match the
 * first. status_ carries errors to the view and also blocks saving while a translation runs. The
 * controller is held weakly, and its absence is treated like a busy one.
 */
#include "Vantrel/Metadata/FieldEditorModel.hpp"

#include <filesystem>
#include <system_error>

#include "Core/Foundation/ErrorText.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel::app {

FieldEditorModel::FieldEditorModel(TranslationPipeline::Item item, MetadataController* controller,
                                   QObject* parent)
    : QObject(parent), item_(std::move(item)), controller_(controller) {
    if (controller_)
        connect(controller_, &MetadataController::statusChanged, this,
                &FieldEditorModel::availabilityChanged);
    load();
}

void FieldEditorModel::load() {
    folder_ = controller_ ? controller_->metadataFolder() : std::nullopt;
    const auto& folder = folder_;
    if (!folder)
        return;
    const auto source = folder->inspect(item_.sourceLocale, item_.field);
    // A source that is not readable becomes empty text, which in turn keeps canRetranslate()
    // false.
    sourceText_ = source.kind == MetadataFolder::Entry::readable ? source.text : std::string();
    const auto target = folder->inspect(item_.targetLocale, item_.field);
    if (target.kind == MetadataFolder::Entry::unreadable) {
        // Shown as empty, a failed read would let Save wipe the file.
        targetUnreadable_ = true;
        status_ = Status::error("Could not read: " + target.problem);
    } else {
        // Both texts start equal, so a freshly loaded editor is not dirty.
        targetText_ = initialTargetText_ = target.text;
    }
    remoteText_ = folder->readShadow(item_.targetLocale, item_.field);
}

void FieldEditorModel::setStatus(Status status) {
    if (status_ == status)
        return;
    status_ = std::move(status);
    Q_EMIT statusChanged();
}

void FieldEditorModel::setTargetText(std::string text) {
    if (targetText_ == text)
        return;
    targetText_ = std::move(text);
    Q_EMIT targetTextChanged();
}

std::size_t FieldEditorModel::characterCount() const {
    return text::graphemeCount(targetText_);
}

std::size_t FieldEditorModel::limit() const {
    return maxLength(item_.field);
}

bool FieldEditorModel::isOverLimit() const {
    // The namespace is needed: inside the class the plain name finds the member without
    // parameters, which hides the free function.
    return vantrel::isOverLimit(item_.field, targetText_);
}

bool FieldEditorModel::folderIsThere() const {
    std::error_code error;
    // The overload with an error code returns false on a file system error instead of throwing, so
    // a folder that cannot be examined counts as gone.
    return folder_ && std::filesystem::is_directory(folder_->rootURL(), error);
}

bool FieldEditorModel::controllerBusy() const {
    // The weak pointer becomes null when the controller is destroyed. Counting that as busy lets
    // save() use controller_ without a null check of its own.
    return !controller_ || controller_->isBusy();
}

bool FieldEditorModel::canRetranslate() const {
    return status_.kind != Status::Kind::translating && item_.sourceLocale != item_.targetLocale &&
           !text::trimmedWhiteSpace(sourceText_).empty() && !controllerBusy();
}

bool FieldEditorModel::isSingleLine(FieldType field) {
    return field == FieldType::name || field == FieldType::subtitle || field == FieldType::keywords;
}

bool FieldEditorModel::hasRefusedLineBreak() const {
    return isSingleLine(item_.field) && targetText_.find_first_of("\r\n") != std::string::npos;
}

bool FieldEditorModel::canSave() const {
    return isDirty() && status_.kind != Status::Kind::translating && !targetUnreadable_ &&
           !controllerBusy() && !hasRefusedLineBreak();
}

bool FieldEditorModel::save() {
    // Repeats the conditions of canSave() except the one for unsaved changes, so a direct call
    // with unchanged text still writes the file.
    if (targetUnreadable_ || status_.kind == Status::Kind::translating || controllerBusy() ||
        hasRefusedLineBreak())
        return false;
    if (!folderIsThere()) {
        setStatus(Status::error("Could not save: Metadata folder unavailable."));
        return false;
    }
    try {
        folder_->write(targetText_, item_.targetLocale, item_.field);
    } catch (const std::exception& error) {
        setStatus(Status::error(std::string("Could not save: ") + error.what()));
        return false;
    }
    // The baseline moves only after the write succeeded; after a failed one the text stays dirty
    // and can be saved again.
    if (initialTargetText_ != targetText_) {
        initialTargetText_ = targetText_;
        Q_EMIT initialTargetTextChanged();
    }
    // Comes after the write so that the controller reads the new text from disk.
    controller_->reloadFromDisk();
    return true;
}

void FieldEditorModel::retranslate() {
    if (!controller_)
        return;
    if (!folderIsThere()) {
        setStatus(Status::error("Metadata folder unavailable."));
        return;
    }
    // Set before the call, so that a callback running before translateItem() returns has its final
    // status kept.
    setStatus(Status::translating());
    // The editor may be destroyed before the translation ends; the callback then finds a null
    // pointer and touches nothing.
    const QPointer<FieldEditorModel> self(this);
    const bool started = controller_->translateItem(
        item_, *folder_,
        [self](std::optional<TranslationPipeline::Outcome> outcome, std::exception_ptr error) {
            if (!self)
                return;
            if (outcome) {
                // Replaces whatever was typed during the translation. Text and baseline both take
                // the result, so the editor ends up not dirty.
                self->setTargetText(outcome->translation);
                if (self->initialTargetText_ != outcome->translation) {
                    self->initialTargetText_ = outcome->translation;
                    Q_EMIT self->initialTargetTextChanged();
                }
                self->setStatus(Status::idle());
                return;
            }
            self->setStatus(Status::error(errorDescription(error, "Translation failed")));
        });
    (void)started;
}

}  // namespace vantrel::app
