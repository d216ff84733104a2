// Vantrel/Generator/Views/LayersPanel.cpp
#include "Vantrel/Generator/Views/LayersPanel.hpp"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Vantrel/Generator/Document/ScreenshotTemplate.hpp"
#include "Vantrel/Generator/Document/ScreenshotTheme.hpp"
#include "Vantrel/Generator/Illustrations/LibraryBrowsing.hpp"
#include "Vantrel/Generator/LayerBindings.hpp"
#include "Vantrel/Generator/LayerListModel.hpp"
#include "Vantrel/Generator/Views/GeneratorViewParts.hpp"
#include "Vantrel/Generator/Views/LayerRowDelegate.hpp"
#include "Vantrel/Generator/Views/LibrarySheet.hpp"

namespace vantrel::app {

namespace {

namespace Views = GeneratorViewParts;

}  // namespace

// Builds the left column and routes its edits through SlideEditing. Buttons, pickers, row
// callbacks and menu actions call model_, and the results come back as signals: template and theme
// ids lead to syncPickers, a run's status and the editor mode to syncLocks. Both also run once at
// the end of the constructor, when the widgets they touch exist. Rows reach the panel as numbers
// and are turned into layers through layers_, whose layerAt result is checked for null before use.
LayersPanel::LayersPanel(GeneratorViewModel& model, GeneratorViewServices services, QWidget* parent)
    : QWidget(parent), model_(model.editing()), services_(services) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 14, 16, 10);
    header->addWidget(Views::panelTitle(QStringLiteral("Layers"), this));
    header->addStretch(1);
    column->addLayout(header);
    column->addWidget(Views::divider(Qt::Horizontal, this));

    auto* design = new QVBoxLayout;
    design->setContentsMargins(12, 12, 12, 12);
    design->setSpacing(8);
    design->addWidget(Views::sectionLabel(QStringLiteral("Template"), 0.6, this));
    templates_ = new QComboBox(this);
    templates_->setObjectName(QStringLiteral("templatePicker"));
    // The name is shown and the id kept as item data; applyTemplate receives that id and
    // syncPickers searches by it.
    for (const auto& entry : ScreenshotTemplate::templates(model_.sourceCanvas().kind))
        templates_->addItem(QString::fromStdString(entry.name), QString::fromStdString(entry.id));
    design->addWidget(templates_);
    design->addSpacing(4);
    design->addWidget(Views::sectionLabel(QStringLiteral("Theme"), 0.6, this));
    themes_ = new QComboBox(this);
    themes_->setObjectName(QStringLiteral("themePicker"));
    for (const auto& theme : ScreenshotTheme::all())
        themes_->addItem(QString::fromStdString(theme.name), QString::fromStdString(theme.id));
    design->addWidget(themes_);
    column->addLayout(design);
    column->addWidget(Views::divider(Qt::Horizontal, this));

    auto* add = new QHBoxLayout;
    add->setContentsMargins(12, 12, 12, 12);
    add->setSpacing(8);
    auto* text = Views::labelledButton(QStringLiteral("Text"), QStringLiteral("textformat"), this);
    auto* image = Views::labelledButton(QStringLiteral("Image"), QStringLiteral("photo.badge.plus"), this);
    auto* library =
        Views::labelledButton(QStringLiteral("Library"), QStringLiteral("photo.on.rectangle.angled"), this);
    // syncLocks recognises the button by this name. Changing it here alone would let that method
    // overwrite the tooltip set below.
    library->setObjectName(QStringLiteral("libraryButton"));
    library->setToolTip(QStringLiteral("Browse bundled and custom illustrations"));
    for (auto* button : {text, image, library}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        add->addWidget(button);
        addButtons_.push_back(button);
    }
    column->addLayout(add);
    column->addWidget(Views::divider(Qt::Horizontal, this));

    auto* order = Views::sectionLabel(QStringLiteral("Layer order"), 0.6, this);
    order->setContentsMargins(16, 10, 16, 4);
    column->addWidget(order);

    layers_ = new LayerListModel(model_, this);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("layerList"));
    list_->setModel(layers_);
    list_->setFrameShape(QFrame::NoFrame);
    // The view keeps no selection of its own. The selected layer's id lives in model_, and the
    // delegate learns of it through selectedRole, so there is one selection to keep right.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setUniformItemSizes(true);
    list_->setSpacing(2);
    list_->setContentsMargins(10, 8, 10, 8);
    list_->viewport()->setAutoFillBackground(false);
    list_->setItemDelegate(new LayerRowDelegate({[this](int row) { toggleVisibility(row); },
                                                 [this](int row) {
                                                     if (const auto* layer = layers_->layerAt(row))
                                                         model_.setSelectedLayerId(layer->id);
                                                 },
                                                 [this](int, QPoint at) {
                                                     // popup() returns at once, so the menu must outlive
                                                     // this callback and delete itself on closing;
                                                     // otherwise each opening would leave another menu
                                                     // behind as a child of the panel.
                                                     auto* menu = makeLayerMenu(this);
                                                     menu->setAttribute(Qt::WA_DeleteOnClose);
                                                     menu->popup(at);
                                                 }},
                                                list_));
    column->addWidget(list_, 1);

    connect(text, &QPushButton::clicked, this, [this] { model_.addTextLayer(); });
    connect(image, &QPushButton::clicked, this, [this] { model_.pickImageLayer(*services_.picker); });
    connect(library, &QPushButton::clicked, this, &LayersPanel::showLibrary);
    // activated fires on a user's choice, even of the entry already current, so picking the same
    // template again applies it again. Setting the index from code does not fire it, so
    // syncPickers cannot apply a template.
    connect(templates_, &QComboBox::activated, this, [this](int index) {
        model_.applyTemplate(templates_->itemData(index).toString().toStdString());
    });
    connect(themes_, &QComboBox::activated, this,
            [this](int index) { model_.applyTheme(themes_->itemData(index).toString().toStdString()); });
    connect(&model_, &SlideEditing::lastTemplateIdChanged, this, &LayersPanel::syncPickers);
    connect(&model_, &SlideEditing::lastThemeIdChanged, this, &LayersPanel::syncPickers);
    // A render's start and end, or another canvas shown, may lock or free the pickers and the edits.
    connect(&model.multiLocaleRun(), &MultiLocaleRun::statusChanged, this, &LayersPanel::syncLocks);
    connect(&model_, &SlideEditing::editorModeChanged, this, &LayersPanel::syncLocks);
    syncPickers();
    syncLocks();
}

// The actions work on the model's selected layer and take no row, which fits the delegate opening
// the menu on the selected row alone. Whether the canvas is read-only is asked once, while
// building, so a menu kept for later would not follow a change; make a new one for each opening.
// The caller decides its lifetime through the parent or a delete-on-close attribute.
QMenu* LayersPanel::makeLayerMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->addAction(QStringLiteral("Bring forward"), this, [this] { model_.moveSelectedLayer(1); });
    menu->addAction(QStringLiteral("Send backward"), this, [this] { model_.moveSelectedLayer(-1); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Duplicate"), this, [this] { model_.duplicateSelectedLayer(); });
    menu->addAction(QStringLiteral("Delete"), this, [this] { model_.deleteSelectedLayer(); });
    menu->setEnabled(!model_.isActiveCanvasReadOnly());
    return menu;
}

void LayersPanel::addIllustration(const std::filesystem::path& url) {
    model_.addImageLayer(url, LibraryBrowsing::illustrationLayerName(url));
}

// Changes a copy of the active canvas and hands the whole canvas back. The layer is found by id
// and not by row, so the list's order need not match that of canvas.layers. A row without a layer,
// or an id not in the canvas, changes nothing.
void LayersPanel::toggleVisibility(int row) {
    const auto* shown = layers_->layerAt(row);
    if (!shown)
        return;
    auto canvas = model_.activeCanvas();
    for (auto& layer : canvas.layers) {
        if (layer.id == shown->id) {
            layer.visible = !layer.visible;
            // The canvas is moved from here, so the loop must end at once and not go on to its
            // next layer.
            model_.setActiveCanvas(std::move(canvas));
            return;
        }
    }
}

// Without a library there is nothing to browse and no sheet opens. Otherwise the sheet lives on
// the stack while exec() runs its own event loop, and picked arrives before it closes, so the
// layer is added while the sheet is still open.
void LayersPanel::showLibrary() {
    if (!services_.library)
        return;
    LibrarySheet sheet(*services_.library, services_, this);
    connect(&sheet, &LibrarySheet::picked, this,
            [this](const QString& path) { addIllustration(path.toStdString()); });
    sheet.exec();
}

// The two groups lock for separate reasons, so one can be disabled while the other is not. An
// absent reason means enabled; a present one becomes the tooltip, and the tooltip is emptied again
// when the reason goes.
void LayersPanel::syncLocks() {
    const auto designReason = model_.designChangeDisabledReason();
    for (auto* picker : {templates_, themes_}) {
        picker->setEnabled(!designReason);
        picker->setToolTip(designReason ? QString::fromStdString(*designReason) : QString());
    }
    const auto editReason = model_.readOnlyReason();
    for (auto* button : addButtons_) {
        button->setEnabled(!editReason);
        // The Library button is disabled with the others but keeps its own tooltip.
        if (button->objectName() != QLatin1String("libraryButton"))
            button->setToolTip(editReason ? QString::fromStdString(*editReason) : QString());
    }
}

// findData returns -1 for an id that is not in the picker, and that index leaves the picker with
// no current entry. The blockers last until the method returns and keep both index changes from
// being signalled as if someone had chosen them.
void LayersPanel::syncPickers() {
    const QSignalBlocker quietTemplates(templates_);
    const QSignalBlocker quietThemes(themes_);
    templates_->setCurrentIndex(templates_->findData(QString::fromStdString(model_.lastTemplateId())));
    themes_->setCurrentIndex(themes_->findData(QString::fromStdString(model_.lastThemeId())));
}

}  // namespace vantrel::app
