// Vantrel/Metadata/Views/MetadataSheetFactory.hpp
//
// Where the Metadata tab gets its sheets: the field editor for one cell, and the pending-changes
// review, add-locale and English-expansion sheets the host asks for. Each call makes a
// fresh dialog parented to `parent`; the tab opens it and deletes it when it closes.
// StandardMetadataSheets makes the real sheets over the controller. Tests give the tab a fake.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include "Core/AI/TranslationPipeline.hpp"

class QDialog;
class QWidget;

namespace vantrel {
class CoreStore;
}

namespace vantrel::app {

class Alerts;
class MetadataController;
class TaskPool;

class MetadataSheetFactory {
public:
    virtual ~MetadataSheetFactory() = default;
    virtual QDialog* fieldEditor(const TranslationPipeline::Item& item, MetadataController& controller,
                                 QWidget* parent) = 0;
    virtual QDialog* pendingChangesReview(MetadataController& controller, QWidget* parent) = 0;
    virtual QDialog* addLocale(MetadataController& controller, QWidget* parent) = 0;
    virtual QDialog* englishExpansion(MetadataController& controller, QWidget* parent) = 0;
};

class StandardMetadataSheets final : public MetadataSheetFactory {
public:
    // `store` holds the apps' tracked keywords and the English-expansion sheet's data; that sheet works
    // on `pool`.
    StandardMetadataSheets(Alerts& alerts, std::shared_ptr<CoreStore> store, TaskPool& pool);

    QDialog* fieldEditor(const TranslationPipeline::Item& item, MetadataController& controller,
                         QWidget* parent) override;
    QDialog* pendingChangesReview(MetadataController& controller, QWidget* parent) override;
    QDialog* addLocale(MetadataController& controller, QWidget* parent) override;
    QDialog* englishExpansion(MetadataController& controller, QWidget* parent) override;

private:
    Alerts& alerts_;
    std::shared_ptr<CoreStore> store_;
    TaskPool& pool_;
};

}  // namespace vantrel::app
