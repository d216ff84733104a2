// Vantrel/Metadata/Views/MetadataSheetFactory.cpp
#include "Vantrel/Metadata/Views/MetadataSheetFactory.hpp"

#include "Core/Tracking/TrackedKeyword.hpp"
#include "Vantrel/Metadata/FieldEditorModel.hpp"
#include "Vantrel/Metadata/MetadataController.hpp"
#include "Vantrel/Metadata/MetadataPushReview.hpp"
#include "Vantrel/Metadata/Views/AddLocaleSheet.hpp"
#include "Vantrel/Metadata/Views/DiffView.hpp"
#include "Vantrel/Metadata/Views/EnglishExpansionSheet.hpp"
#include "Vantrel/Metadata/Views/FieldEditorSheet.hpp"

namespace vantrel::app {

// Keeps `alerts` and `pool` as plain references, so both must outlive this factory, while the
// store is shared and may be null.
StandardMetadataSheets::StandardMetadataSheets(Alerts& alerts, std::shared_ptr<CoreStore> store,
                                               TaskPool& pool)
    : alerts_(alerts), store_(std::move(store)), pool_(pool) {}

QDialog* StandardMetadataSheets::fieldEditor(const TranslationPipeline::Item& item,
                                             MetadataController& controller, QWidget* parent) {
    const ManagedApp& app = controller.app();
    // Without a store the editor still opens, with an empty keyword list. The lookup runs anew on
    // each call, so a sheet opened later sees keywords tracked since.
    auto keywords = store_ ? TrackedKeyword::forApp(*store_, app.id) : std::vector<TrackedKeyword>{};
    return new FieldEditorSheet(new FieldEditorModel(item, &controller),
                                QString::fromStdString(app.displayName), std::move(keywords), alerts_,
                                parent);
}

QDialog* StandardMetadataSheets::pendingChangesReview(MetadataController& controller, QWidget* parent) {
    // the review reads the controller through the adapter, which lives as long as the sheet
    auto* review = new MetadataPushReview(controller);
    // DiffView takes the review in its constructor, so the review has to exist first, without a
    // parent. Once reparented, it is deleted with the sheet.
    auto* sheet = new DiffView(*review, &alerts_, parent);
    review->setParent(sheet);
    return sheet;
}

QDialog* StandardMetadataSheets::addLocale(MetadataController& controller, QWidget* parent) {
    // The addable locales are read once, when the sheet is made. The callback holds the controller
    // by reference, so the sheet must not outlive it; MetadataTab's destructor deletes an open
    // sheet for that reason.
    return new AddLocaleSheet(
        controller.addableLocales(), [&controller](const std::string& code) { controller.addLocale(code); },
        parent);
}

QDialog* StandardMetadataSheets::englishExpansion(MetadataController& controller, QWidget* parent) {
    return new EnglishExpansionSheet(controller.app(), std::nullopt, store_, pool_, parent);
}

}  // namespace vantrel::app
