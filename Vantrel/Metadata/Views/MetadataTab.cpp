// Vantrel/Metadata/Views/MetadataTab.cpp
#include "Vantrel/Metadata/Views/MetadataTab.hpp"

#include <algorithm>

#include <QDialog>
#include <QVBoxLayout>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Metadata/MetadataController.hpp"
#include "Vantrel/Metadata/MetadataMatrixModel.hpp"
#include "Vantrel/Metadata/MetadataStatusTexts.hpp"
#include "Vantrel/Metadata/StatusBannerContent.hpp"
#include "Vantrel/Metadata/Views/MetadataMatrix.hpp"
#include "Vantrel/Metadata/Views/MetadataSheetFactory.hpp"
#include "Vantrel/Metadata/Views/MetadataStatusBanner.hpp"

namespace vantrel::app {

// The controller and the sheet factory are held by reference and must outlive the tab. model_ is
// declared before matrix_ in the class, so it exists when the matrix is built on it. The closing
// followState fills the page, as the signals report only later changes.
MetadataTab::MetadataTab(MetadataController& controller, MetadataSheetFactory& sheets, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      sheets_(sheets),
      model_(new MetadataMatrixModel(this)),
      banner_(new MetadataStatusBanner(this)),
      strayNote_(TokenLabel::paragraph(QString(), designFont(11), &DesignTokens::Palette::textDim, this)),
      matrix_(new MetadataMatrix(model_, this)) {
    setObjectName(QStringLiteral("metadataTab"));
    strayNote_->setObjectName(QStringLiteral("strayFoldersNote"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(banner_);
    layout->addWidget(strayNote_);
    layout->addWidget(matrix_, 1);

    // Snapshot, pending and app changes take the full path through followState, which ends in
    // followStatus; the status and folder signals need only that second half.
    connect(&controller_, &MetadataController::snapshotChanged, this, &MetadataTab::followState);
    connect(&controller_, &MetadataController::pendingChanged, this, &MetadataTab::followState);
    connect(&controller_, &MetadataController::appChanged, this, &MetadataTab::followState);
    connect(&controller_, &MetadataController::statusChanged, this, &MetadataTab::followStatus);
    // the empty state's reason follows the folder too
    connect(&controller_, &MetadataController::resolvedFolderURLChanged, this, &MetadataTab::followStatus);
    connect(matrix_, &MetadataMatrix::cellActivated, this, &MetadataTab::openEditor);
    connect(matrix_, &MetadataMatrix::pullRequested, this, &MetadataTab::pullRequested);
    followState();
}

// Sheets are parented to the window, not to the tab, so they would survive it without this delete.
// The queue is emptied first so that no waiting request is left to open. open_ is a QPointer, so a
// sheet already gone makes this a delete of null.
MetadataTab::~MetadataTab() {
    waiting_.clear();
    delete open_.data();
}

void MetadataTab::followState() {
    model_->setState(controller_.snapshot(), controller_.pending(), controller_.sourceLocale());
    const auto note =
        QString::fromStdString(MetadataStatusTexts::strayFoldersNote(controller_.strayFolders()));
    strayNote_->setText(note);
    strayNote_->setVisible(!note.isEmpty());
    // Comes last, so the matrix is refreshed once the model holds the new state.
    followStatus();
}

void MetadataTab::followStatus() {
    const auto& status = controller_.status();
    banner_->setContent(StatusBannerContent::from(status));
    const bool pulling = status.kind == OperationStatus::Kind::pulling;
    matrix_->refresh(pulling, QString::fromStdString(status.message), controller_.pullDisabledReason());
}

TranslationPipeline::Item MetadataTab::editingItem(const std::string& locale, FieldType field) const {
    TranslationPipeline::Item item;
    item.sourceLocale = controller_.sourceLocale();
    item.targetLocale = locale;
    item.field = field;
    return item;
}

void MetadataTab::openEditor(const std::string& locale, FieldType field) {
    const auto item = editingItem(locale, field);
    // The key includes locale and field, so two cells can wait side by side while a second click
    // on the same cell is dropped. The item is captured by value because the maker may run much
    // later.
    presentSheet("editor " + locale + "/" + std::string(rawValue(field)),
                 [this, item] { return sheets_.fieldEditor(item, controller_, window()); });
}

void MetadataTab::requestPush() {
    presentSheet("review", [this] { return sheets_.pendingChangesReview(controller_, window()); });
}

void MetadataTab::requestAddLocale() {
    presentSheet("addLocale", [this] { return sheets_.addLocale(controller_, window()); });
}

void MetadataTab::requestExpandEnglish() {
    presentSheet("englishExpansion", [this] { return sheets_.englishExpansion(controller_, window()); });
}

// Every request goes through the queue, even when nothing is open. With "review" open, a request
// for "addLocale" waits, and a second "addLocale" or another "review" is dropped. openKind_ is not
// cleared when a sheet closes, so it counts only together with a live open_.
void MetadataTab::presentSheet(const std::string& kind, std::function<QDialog*()> make) {
    // a sheet already open or waiting is not asked for twice
    if ((open_ && openKind_ == kind) ||
        std::any_of(waiting_.begin(), waiting_.end(),
                    [&](const auto& waiting) { return waiting.first == kind; }))
        return;
    waiting_.emplace_back(kind, std::move(make));
    if (!open_)
        showNext();
}

// Opens the oldest request. A maker that returns null is skipped and the loop tries the next; a
// sheet that opens sets open_, which ends the loop. Calling it with a sheet open or an empty queue
// does nothing.
void MetadataTab::showNext() {
    while (!open_ && !waiting_.empty()) {
        // The entry is moved out before pop_front destroys it, and it leaves the queue before
        // make() runs.
        auto [kind, make] = std::move(waiting_.front());
        waiting_.pop_front();
        QDialog* sheet = make();
        if (!sheet)
            continue;
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        open_ = sheet;
        openKind_ = kind;
        // The comparison keeps a late signal from an earlier sheet from clearing a newer one. The
        // next sheet is opened through the event loop, after the closing one has finished its own
        // handling. A request arriving in between may call showNext first; it still takes the
        // front entry, and the queued call then finds open_ set.
        connect(sheet, &QDialog::finished, this, [this, sheet] {
            if (open_ == sheet)
                open_ = nullptr;
            QMetaObject::invokeMethod(this, &MetadataTab::showNext, Qt::QueuedConnection);
        });
        // open() returns at once, unlike exec(), so the result comes back through finished.
        sheet->open();
    }
}

}  // namespace vantrel::app
