// Vantrel/Generator/Views/InspectorPanel.cpp
#include "Vantrel/Generator/Views/InspectorPanel.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Generator/BackgroundEditing.hpp"
#include "Vantrel/Generator/LayerBindings.hpp"
#include "Vantrel/Generator/LayerListModel.hpp"
#include "Vantrel/Generator/Views/ColorWell.hpp"
#include "Vantrel/Generator/Views/FieldLineEdit.hpp"
#include "Vantrel/Generator/Views/GeneratorViewParts.hpp"
#include "Vantrel/Generator/Views/InspectorSection.hpp"
#include "Vantrel/Generator/Views/NumberField.hpp"
#include "Vantrel/Generator/Views/SegmentedPicker.hpp"
#include "Vantrel/Generator/Views/SliderRow.hpp"

namespace vantrel::app {

namespace {

using Parts = std::vector<std::function<void()>>;
namespace Views = GeneratorViewParts;

// Shows the last path component alone, so "/shots/en/home.png" reads "home.png"; without a URL the
// caller's placeholder text appears.
QString fileName(const std::optional<FileURL>& url, const char* none) {
    return url ? QString::fromStdString(url->filename().string()) : QString::fromUtf8(none);
}

template <typename Enum, std::size_t N>
int indexOf(const std::array<Enum, N>& all, Enum value) {
    for (std::size_t i = 0; i < N; ++i)
        if (all[i] == value)
            return static_cast<int>(i);
    // A value missing from the array maps to the first entry, so a picker shows something rather
    // than receiving -1 and going blank.
    return 0;
}

// A pop-up over an enumeration binding, its items in `all` order.
template <typename Enum, std::size_t N>
QComboBox* enumPicker(const std::array<Enum, N>& all, const std::function<QString(Enum)>& label,
                      ValueBinding<Enum> binding, Parts& refreshes, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    for (const auto value : all)
        combo->addItem(label(value));
    // The same lambda fills the combo now and is queued for later syncs, so the first display and
    // every refresh read the binding in one way.
    auto refresh = [combo, all, binding] {
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(indexOf(all, binding.get()));
    };
    refresh();
    // activated fires on a user's choice and not on setCurrentIndex, so a refresh cannot write the
    // value back to the model.
    QObject::connect(combo, &QComboBox::activated, combo, [all, binding](int index) {
        if (index >= 0 && index < static_cast<int>(N))
            binding.set(all[static_cast<std::size_t>(index)]);
    });
    refreshes.push_back(refresh);
    return combo;
}

// The font menu: disabled headings "System", "Sans" and "Serif" over their families.
QComboBox* fontPicker(ValueBinding<TextFontFamily> binding, Parts& refreshes, QWidget* parent) {
    // Headings and families share one list, so a row number says nothing about the family. Each
    // family row therefore carries its enum value as UserRole data, and both directions go through
    // that data.
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("fontPicker"));
    auto* items = new QStandardItemModel(combo);
    for (const auto category : allTextFontCategories()) {
        auto* heading = new QStandardItem(QString::fromUtf8(displayName(category).data()));
        // Without flags the heading is neither enabled nor selectable, so it can't become the
        // chosen font.
        heading->setFlags(Qt::NoItemFlags);
        auto font = heading->font();
        font.setBold(true);
        heading->setFont(font);
        items->appendRow(heading);
        for (const auto family : families(category)) {
            auto* item = new QStandardItem(QString::fromUtf8(rawValue(family).data()));
            item->setData(static_cast<int>(family), Qt::UserRole);
            items->appendRow(item);
        }
    }
    combo->setModel(items);
    // This has to run after setModel, because findData searches the model's rows. A family that is
    // not in the list gives -1, which leaves the combo without a current item.
    auto refresh = [combo, binding] {
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(combo->findData(static_cast<int>(binding.get()), Qt::UserRole));
    };
    refresh();
    QObject::connect(combo, &QComboBox::activated, combo, [combo, binding](int index) {
        const auto data = combo->itemData(index, Qt::UserRole);
        // Heading rows have no UserRole data, so an index that lands on one yields an invalid
        // variant and writes nothing.
        if (data.isValid())
            binding.set(static_cast<TextFontFamily>(data.toInt()));
    });
    refreshes.push_back(refresh);
    return combo;
}

QCheckBox* toggle(const QString& label, ValueBinding<bool> binding, Parts& refreshes, QWidget* parent) {
    auto* box = new QCheckBox(label, parent);
    auto refresh = [box, binding] {
        // Unlike activated on a combo, toggled also fires when setChecked changes the state from
        // code. The blocker is what keeps a refresh from being taken for a user's click and
        // written to the model.
        const QSignalBlocker quiet(box);
        box->setChecked(binding.get());
    };
    refresh();
    QObject::connect(box, &QCheckBox::toggled, box, [binding](bool on) { binding.set(on); });
    refreshes.push_back(refresh);
    return box;
}

// The label doubles as the object name, so the rotation row can be found as "Rotation"; renaming a
// label also changes the name it is looked up by. The queued refresh holds a raw pointer to the
// row, so the list has to be emptied when the row's section goes.
SliderRow* slider(const QString& label, ValueBinding<double> binding, InspectorValues::Range range,
                  const QString& suffix, Parts& refreshes, QWidget* parent,
                  SliderRow::Readout readout = SliderRow::Readout::suffixed) {
    auto* row = new SliderRow(label, std::move(binding), range, suffix, readout, parent);
    row->setObjectName(label);
    refreshes.push_back([row] { row->refresh(); });
    return row;
}

ColorWell* well(ValueBinding<HexColor> binding, Parts& refreshes, QWidget* parent) {
    auto* colour = new ColorWell(std::move(binding), parent);
    refreshes.push_back([colour] { colour->refresh(); });
    return colour;
}

NumberField* number(ValueBinding<double> binding, Parts& refreshes, QWidget* parent) {
    auto* field = new NumberField(std::move(binding), parent);
    refreshes.push_back([field] { field->refresh(); });
    return field;
}

// Pairs a narrow caption with a field that takes the remaining width, so two halves share one
// line. The field is named from the caption, for example "fieldX" or "fieldW". It was created
// under the section and moves under this half when the layout adopts it.
QWidget* numberHalf(const QString& label, NumberField* field, QWidget* parent) {
    auto* half = new QWidget(parent);
    auto* row = new QHBoxLayout(half);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* caption = Views::secondaryLabel(label, 10.5, half);
    caption->setFixedWidth(16);
    row->addWidget(caption);
    field->setObjectName(QStringLiteral("field") + label);
    row->addWidget(field, 1);
    return half;
}

}  // namespace

// Builds the fixed frame: title, notice, a host layout for the layer's sections, a divider and a
// host for the background section. The hosts stay for the panel's lifetime while sync() fills and
// empties them, so later changes do not touch the frame.
InspectorPanel::InspectorPanel(GeneratorViewModel& model, FilePicker& picker, QWidget* parent)
    : QScrollArea(parent), model_(model.editing()), picker_(picker) {
    // The content follows the viewport's width, and with the horizontal bar off it has to fit
    // there; rows with long text must therefore be able to shrink.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(Views::panelTitle(QStringLiteral("Inspector"), content));
    readOnlyNotice_ = Views::secondaryLabel({}, calloutPoints, content);
    readOnlyNotice_->setObjectName(QStringLiteral("readOnlyNotice"));
    readOnlyNotice_->setWordWrap(true);
    readOnlyNotice_->hide();
    column->addWidget(readOnlyNotice_);
    layerHost_ = new QVBoxLayout;
    layerHost_->setSpacing(16);
    column->addLayout(layerHost_);
    column->addWidget(Views::divider(Qt::Horizontal, content));
    backgroundHost_ = new QVBoxLayout;
    column->addLayout(backgroundHost_);
    // The stretch takes up the spare height, so the sections stay together at the top of a tall
    // panel.
    column->addStretch(1);
    setWidget(content);

    // These four signals share one slot because sync() works out for itself whether a rebuild or a
    // refresh is needed.
    for (auto signal : {&SlideEditing::sourceCanvasChanged, &SlideEditing::localeVariantsChanged,
                        &SlideEditing::editorModeChanged, &SlideEditing::selectedLayerIdChanged})
        connect(&model_, signal, this, &InspectorPanel::sync);
    // A change of the run's status affects whether editing is allowed and not the values shown, so
    // the lighter update is enough.
    connect(&model.multiLocaleRun(), &MultiLocaleRun::statusChanged, this, &InspectorPanel::syncReadOnly);
    // The first sync comes after setWidget, since the section builders take widget() as the parent
    // of what they create.
    sync();
}

// One optional reason drives both the notice and the enabled state: with a reason the text appears
// and the sections are disabled, without one the notice is hidden and they are enabled again. The
// notice lies outside both hosts and so is not greyed out itself.
void InspectorPanel::syncReadOnly() {
    const auto reason = model_.readOnlyReason();
    readOnlyNotice_->setText(reason ? QString::fromStdString(*reason) : QString());
    readOnlyNotice_->setVisible(reason.has_value());
    for (auto* host : {layerHost_, backgroundHost_})
        for (int i = 0; i < host->count(); ++i)
            if (auto* section = host->itemAt(i)->widget())
                section->setEnabled(!reason);
}

// Brings the panel in line with the model in three steps: layer sections, background section, then
// the read-only state. Layer and background are judged separately, so selecting another layer
// leaves the background controls standing, and switching the background kind leaves the layer's
// controls standing.
void InspectorPanel::sync() {
    const auto layer = model_.selectedLayer();
    std::optional<LayerKey> key;
    // The kind's index is part of the key because the controls depend on it: the same id with
    // another kind needs other sections.
    if (layer)
        key = LayerKey{layer->id, layer->kind.index()};
    // On the first run nothing has been built yet. Without layerShown_, an empty selection would
    // equal an empty shownLayer_ and the hint would never be made.
    if (!layerShown_ || key != shownLayer_) {
        rebuildLayerSections(layer);
        shownLayer_ = key;
        layerShown_ = true;
    } else {
        // An unchanged key updates the existing controls in place, so the one being used keeps its
        // focus and a slider drag is not cut off. A refresh must only read the model: a write from
        // here could signal back into sync().
        for (const auto& refresh : layerRefreshes_)
            refresh();
    }
    const auto kind = BackgroundEditing::kindName(model_.activeCanvas().background);
    // The kind alone decides on a rebuild. Going from solid to gradient replaces the section,
    // while a new colour within a solid background just runs the refreshes.
    if (kind != shownBackground_) {
        shownBackground_ = kind;
        rebuildBackground();
    } else {
        for (const auto& refresh : backgroundRefreshes_)
            refresh();
    }
    // This must come last, because freshly built sections start out enabled and would otherwise
    // accept edits while the canvas is read-only.
    syncReadOnly();
}

void InspectorPanel::clear(QVBoxLayout& host) {
    // takeAt removes the item from the layout and hands it over, so the loop ends when the host is
    // empty and returns null.
    while (auto* item = host.takeAt(0)) {
        if (auto* widget = item->widget()) {
            // The widget lives on until the event loop gets to its deletion. Hidden at once, it
            // does not show next to its replacement in the meantime.
            widget->hide();
            widget->deleteLater();  // a control of it may be the one signalling now
        }
        // Deleting the layout item frees the item alone; the widget it held is dealt with above.
        delete item;
    }
}

void InspectorPanel::rebuildLayerSections(const std::optional<CanvasLayer>& layer) {
    clear(*layerHost_);
    // The refreshes capture raw pointers to the controls just scheduled for deletion, so the list
    // has to be emptied together with the host, before new sections add theirs.
    layerRefreshes_.clear();
    // With nothing selected the hint is the host's sole content and the refresh list stays empty,
    // so later syncs without a selection have nothing to do here.
    if (!layer) {
        auto* hint =
            Views::secondaryLabel(QStringLiteral("Select a layer to edit it"), calloutPoints, widget());
        hint->setObjectName(QStringLiteral("inspectorHint"));
        hint->setContentsMargins(0, 8, 0, 8);
        layerHost_->addWidget(hint);
        return;
    }
    layerHost_->addWidget(layerSection(*layer));
    layerHost_->addWidget(transformSection(*layer));
    layerHost_->addWidget(kindSection(*layer));
}

InspectorSection* InspectorPanel::layerSection(const CanvasLayer& layer) {
    auto* section = new InspectorSection(QStringLiteral("Layer"), widget());
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // The symbol needs no refresh, since a change of kind changes the key and rebuilds the
    // section.
    row->addWidget(Views::symbolImage(QString::fromLatin1(LayerListModel::kindSymbol(layer.kind)), 13,
                                      &DesignTokens::Palette::ship, section));
    auto* name = new FieldLineEdit(section);
    name->setObjectName(QStringLiteral("layerName"));
    name->setPlaceholderText(QStringLiteral("Name"));
    const auto binding = LayerBindings::name(model_);
    name->setText(QString::fromStdString(binding.get()));
    // textEdited fires for the user's typing and not for setText, so the refresh below needs no
    // signal blocker.
    connect(name, &QLineEdit::textEdited, name,
            [binding](const QString& text) { binding.set(text.toStdString()); });
    layerRefreshes_.push_back([name, binding] {
        // Typing writes to the model, and the model's signals can lead back here. Calling setText
        // on the focused field would move the cursor to the end in the middle of a word, so the
        // field is left alone until it loses focus.
        if (!name->hasFocus())
            name->setText(QString::fromStdString(binding.get()));
    });
    row->addWidget(name, 1);
    section->rows()->addLayout(row);
    return section;
}

// Position, size, rotation and opacity are common to all layer kinds, so this section is built
// before and apart from the kind's own. Its refreshes go into layerRefreshes_, which lives exactly
// as long as these controls are in use.
InspectorSection* InspectorPanel::transformSection(const CanvasLayer& layer) {
    auto* section = new InspectorSection(QStringLiteral("Transform"), widget());
    auto& refreshes = layerRefreshes_;
    auto* position = new QHBoxLayout;
    position->setSpacing(8);
    position->addWidget(numberHalf(
        QStringLiteral("X"),
        number(LayerBindings::layer(model_, &CanvasLayer::x, layer.x), refreshes, section), section));
    position->addWidget(numberHalf(
        QStringLiteral("Y"),
        number(LayerBindings::layer(model_, &CanvasLayer::y, layer.y), refreshes, section), section));
    section->rows()->addLayout(position);

    // The notice stays hidden until a size entry is clamped. Its wording is fetched for the active
    // canvas's kind when the section is built.
    auto* sizeLimit = Views::secondaryLabel(
        QString::fromStdString(LayerBindings::sizeLimitNotice(model_.activeCanvas().kind)), 10.5, section);
    sizeLimit->setObjectName(QStringLiteral("sizeLimitNotice"));
    sizeLimit->setWordWrap(true);
    sizeLimit->hide();
    // Width and height share this callback, so the latest report decides: true shows the notice,
    // and a following false hides it again.
    const auto showLimit = [sizeLimit](bool clamped) { sizeLimit->setVisible(clamped); };
    auto* size = new QHBoxLayout;
    size->setSpacing(8);
    size->addWidget(numberHalf(
        QStringLiteral("W"), number(LayerBindings::width(model_, layer.width, showLimit), refreshes, section),
        section));
    auto* lock = new QPushButton(section);
    lock->setObjectName(QStringLiteral("aspectLock"));
    lock->setFlat(true);
    // In a dialog an auto-default button would be pressed by Enter typed in a neighbouring field,
    // and that would flip the lock.
    lock->setAutoDefault(false);
    lock->setFixedWidth(32);
    // Reads the selected layer afresh instead of the copy the section was built from, which would
    // show the old state after a toggle. With no selection the lock appears open.
    auto showLock = [this, lock] {
        const auto current = model_.selectedLayer();
        const bool locked = current && current->aspectLocked;
        lock->setIcon(symbolIcon(locked ? QStringLiteral("lock.fill") : QStringLiteral("lock.open")));
        lock->setToolTip(
            locked ? QStringLiteral(
                         "Aspect ratio locked — changing W updates H proportionally (click to unlock)")
                   : QStringLiteral("Lock aspect ratio"));
    };
    showLock();
    refreshes.push_back(showLock);
    // The click changes just the model; the icon follows when the change comes round through
    // sync() and runs showLock.
    connect(lock, &QPushButton::clicked, this, [this] { LayerBindings::toggleAspectLock(model_); });
    size->addWidget(lock);
    size->addWidget(numberHalf(
        QStringLiteral("H"),
        number(LayerBindings::height(model_, layer.height, showLimit), refreshes, section), section));
    section->rows()->addLayout(size);
    section->rows()->addWidget(sizeLimit);

    section->rows()->addWidget(slider(QStringLiteral("Rotation"),
                                      LayerBindings::layer(model_, &CanvasLayer::rotation, layer.rotation),
                                      {-180, 180}, QStringLiteral("°"), refreshes, section));
    // The slider works on the stored fraction from 0 to 1; percent applies to the readout alone.
    section->rows()->addWidget(slider(QStringLiteral("Opacity"),
                                      LayerBindings::layer(model_, &CanvasLayer::opacity, layer.opacity),
                                      {0, 1}, {}, refreshes, section, SliderRow::Readout::percent));
    return section;
}

// Tries the variant's alternatives in turn and takes the iPad frame as the remaining case. A new
// layer kind needs its own branch here, because std::get throws std::bad_variant_access when the
// layer holds anything else.
InspectorSection* InspectorPanel::kindSection(const CanvasLayer& layer) {
    if (const auto* text = std::get_if<TextSpec>(&layer.kind))
        return textSection(*text);
    if (const auto* image = std::get_if<ImageSpec>(&layer.kind))
        return imageSection(*image, layer.id);
    if (const auto* phone = std::get_if<PhoneFrameSpec>(&layer.kind))
        return phoneSection(*phone, layer.id);
    return iPadSection(std::get<IPadFrameSpec>(layer.kind), layer.id);
}

InspectorSection* InspectorPanel::textSection(const TextSpec& drawn) {
    auto* section = new InspectorSection(QStringLiteral("Text"), widget());
    auto& refreshes = layerRefreshes_;
    auto* rows = section->rows();

    auto* content = new QPlainTextEdit(section);
    content->setObjectName(QStringLiteral("textContent"));
    content->setMinimumHeight(80);
    content->setMaximumHeight(140);
    const auto words = LayerBindings::spec<TextSpec, std::string>(model_, &TextSpec::content, drawn.content);
    content->setPlainText(QString::fromStdString(words.get()));
    // textChanged also fires for setPlainText, so the connection is made after the first fill;
    // opening the section then writes nothing to the model.
    connect(content, &QPlainTextEdit::textChanged, content,
            [content, words] { words.set(content->toPlainText().toStdString()); });
    refreshes.push_back([content, words] {
        const auto stored = QString::fromStdString(words.get());
        // Replacing the text resets the cursor and the undo history, so it happens only when the
        // editor is not in use and the stored words really differ, for instance after another
        // locale's canvas came up.
        if (!content->hasFocus() && content->toPlainText() != stored) {
            const QSignalBlocker quiet(content);
            content->setPlainText(stored);
        }
    });
    rows->addWidget(content);

    rows->addWidget(Views::sectionLabel(QStringLiteral("Font"), 0, section));
    rows->addWidget(fontPicker(
        LayerBindings::spec<TextSpec, TextFontFamily>(model_, &TextSpec::fontFamily, drawn.fontFamily),
        refreshes, section));
    rows->addWidget(Views::sectionLabel(QStringLiteral("Weight"), 0, section));
    // The enum is spelled out because a lambda cannot be deduced as the std::function parameter;
    // the array's size is still deduced.
    rows->addWidget(enumPicker<TextFontWeight>(
        allTextFontWeights(),
        [](TextFontWeight weight) { return QString::fromStdString(displayName(weight)); },
        LayerBindings::spec<TextSpec, TextFontWeight>(model_, &TextSpec::fontWeight, drawn.fontWeight),
        refreshes, section));
    rows->addWidget(slider(QStringLiteral("Size"),
                           LayerBindings::spec<TextSpec, double>(model_, &TextSpec::fontSize, drawn.fontSize),
                           {16, 360}, QStringLiteral(" pt"), refreshes, section));
    auto* colour =
        well(LayerBindings::specColor<TextSpec>(model_, &TextSpec::foregroundHex, drawn.foregroundHex),
             refreshes, section);
    colour->setObjectName(QStringLiteral("textColor"));
    rows->addWidget(labelledRow(QStringLiteral("Color"), colour));

    const auto alignment =
        LayerBindings::spec<TextSpec, TextAlignmentSpec>(model_, &TextSpec::alignment, drawn.alignment);
    // The segments below are matched to this array by position alone: the third segment, Trailing,
    // writes alignments[2]. Reordering either list without the other would store the wrong
    // alignment.
    const auto alignments = allTextAlignments();
    auto* aligner = new SegmentedPicker(
        {{QStringLiteral("Leading"), QStringLiteral("text.alignleft")},
         {QStringLiteral("Center"), QStringLiteral("text.aligncenter")},
         {QStringLiteral("Trailing"), QStringLiteral("text.alignright")}},
        [alignment, alignments] { return indexOf(alignments, alignment.get()); },
        [alignment, alignments](int index) { alignment.set(alignments[static_cast<std::size_t>(index)]); },
        section);
    aligner->setFixedWidth(130);
    refreshes.push_back([aligner] { aligner->refresh(); });
    rows->addWidget(labelledRow(QStringLiteral("Alignment"), aligner));

    // The range goes below zero, so lines can be drawn closer together than their normal spacing.
    rows->addWidget(
        slider(QStringLiteral("Line spacing"),
               LayerBindings::spec<TextSpec, double>(model_, &TextSpec::lineSpacing, drawn.lineSpacing),
               {-30, 40}, {}, refreshes, section));
    rows->addWidget(
        slider(QStringLiteral("Letter spacing"),
               LayerBindings::spec<TextSpec, double>(model_, &TextSpec::letterSpacing, drawn.letterSpacing),
               {-5, 20}, {}, refreshes, section));
    return section;
}

InspectorSection* InspectorPanel::imageSection(const ImageSpec& drawn, const LayerId& layer) {
    auto* section = new InspectorSection(QStringLiteral("Image"), widget());
    auto& refreshes = layerRefreshes_;
    const auto url =
        LayerBindings::spec<ImageSpec, std::optional<FileURL>>(model_, &ImageSpec::url, drawn.url);
    // The layer's id is captured by value, so the chosen file is meant for the layer this section
    // was built for, and the lambda does not depend on the caller's layer reference, which is gone
    // by the time of a click.
    section->rows()->addWidget(fileRow(
        QStringLiteral("photo"), [url] { return fileName(url.get(), "(none)"); },
        [this, layer] { model_.pickLayerImage(picker_, layer); }, refreshes));
    const auto mode =
        LayerBindings::spec<ImageSpec, ImageContentMode>(model_, &ImageSpec::contentMode, drawn.contentMode);
    // As with the alignments, position is the link: Fit reads and writes modes[0] and Fill
    // modes[1].
    const auto modes = allImageContentModes();
    auto* modePicker = new SegmentedPicker(
        {{QStringLiteral("Fit"), {}}, {QStringLiteral("Fill"), {}}},
        [mode, modes] { return indexOf(modes, mode.get()); },
        [mode, modes](int index) { mode.set(modes[static_cast<std::size_t>(index)]); }, section);
    modePicker->setFixedWidth(130);
    refreshes.push_back([modePicker] { modePicker->refresh(); });
    section->rows()->addWidget(labelledRow(QStringLiteral("Content mode"), modePicker));
    section->rows()->addWidget(
        slider(QStringLiteral("Corner radius"),
               LayerBindings::spec<ImageSpec, double>(model_, &ImageSpec::cornerRadius, drawn.cornerRadius),
               {0, 300}, QStringLiteral(" pt"), refreshes, section));
    return section;
}

// The screenshot row reads its name through a binding but chooses through the model's picker call,
// so a new file shows up with the next refresh. The frame's other properties are written directly
// through their bindings.
InspectorSection* InspectorPanel::phoneSection(const PhoneFrameSpec& drawn, const LayerId& layer) {
    auto* section = new InspectorSection(QStringLiteral("Device frame"), widget());
    auto& refreshes = layerRefreshes_;
    const auto shot = LayerBindings::spec<PhoneFrameSpec, std::optional<FileURL>>(
        model_, &PhoneFrameSpec::screenshotURL, drawn.screenshotURL);
    section->rows()->addWidget(fileRow(
        QStringLiteral("iphone"), [shot] { return fileName(shot.get(), "(no screenshot)"); },
        [this, layer] { model_.pickDeviceScreenshot(picker_, layer); }, refreshes));
    auto* colour = enumPicker<DeviceFrameColor>(
        allDeviceFrameColors(), [](DeviceFrameColor c) { return QString::fromUtf8(displayName(c).data()); },
        LayerBindings::spec<PhoneFrameSpec, DeviceFrameColor>(model_, &PhoneFrameSpec::deviceColor,
                                                              drawn.deviceColor),
        refreshes, section);
    colour->setFixedWidth(160);
    section->rows()->addWidget(labelledRow(QStringLiteral("Color"), colour));
    section->rows()->addWidget(toggle(QStringLiteral("Dynamic Island"),
                                      LayerBindings::spec<PhoneFrameSpec, bool>(
                                          model_, &PhoneFrameSpec::hasDynamicIsland, drawn.hasDynamicIsland),
                                      refreshes, section));
    section->rows()->addWidget(slider(QStringLiteral("Shadow"),
                                      LayerBindings::spec<PhoneFrameSpec, double>(
                                          model_, &PhoneFrameSpec::shadowOpacity, drawn.shadowOpacity),
                                      {0, 1}, {}, refreshes, section, SliderRow::Readout::percent));
    return section;
}

// Mirrors phoneSection over IPadFrameSpec, with the front camera in place of the Dynamic Island; a
// change to the shared rows usually belongs in both.
InspectorSection* InspectorPanel::iPadSection(const IPadFrameSpec& drawn, const LayerId& layer) {
    auto* section = new InspectorSection(QStringLiteral("iPad frame"), widget());
    auto& refreshes = layerRefreshes_;
    const auto shot = LayerBindings::spec<IPadFrameSpec, std::optional<FileURL>>(
        model_, &IPadFrameSpec::screenshotURL, drawn.screenshotURL);
    section->rows()->addWidget(fileRow(
        QStringLiteral("ipad"), [shot] { return fileName(shot.get(), "(no screenshot)"); },
        [this, layer] { model_.pickDeviceScreenshot(picker_, layer); }, refreshes));
    auto* colour = enumPicker<DeviceFrameColor>(
        allDeviceFrameColors(), [](DeviceFrameColor c) { return QString::fromUtf8(displayName(c).data()); },
        LayerBindings::spec<IPadFrameSpec, DeviceFrameColor>(model_, &IPadFrameSpec::deviceColor,
                                                             drawn.deviceColor),
        refreshes, section);
    colour->setFixedWidth(160);
    section->rows()->addWidget(labelledRow(QStringLiteral("Color"), colour));
    section->rows()->addWidget(toggle(QStringLiteral("Front camera dot"),
                                      LayerBindings::spec<IPadFrameSpec, bool>(
                                          model_, &IPadFrameSpec::hasFrontCamera, drawn.hasFrontCamera),
                                      refreshes, section));
    section->rows()->addWidget(slider(QStringLiteral("Shadow"),
                                      LayerBindings::spec<IPadFrameSpec, double>(
                                          model_, &IPadFrameSpec::shadowOpacity, drawn.shadowOpacity),
                                      {0, 1}, {}, refreshes, section, SliderRow::Readout::percent));
    return section;
}

// Builds the kind picker, then the rows for the kind now stored. Picking another kind changes the
// model, and the following sync() replaces this whole section, including the picker whose click is
// still being handled; clear() allows for that by deleting later.
void InspectorPanel::rebuildBackground() {
    clear(*backgroundHost_);
    backgroundRefreshes_.clear();
    auto& refreshes = backgroundRefreshes_;
    auto* section = new InspectorSection(QStringLiteral("Background"), widget());
    section->setObjectName(QStringLiteral("backgroundSection"));
    // The order must match the segments and the numbers the getter returns: clicking Gradient
    // gives index 1, which sends "gradient", which the getter maps back to 1.
    static const std::array<const char*, 3> kinds{"solid", "gradient", "image"};
    auto* kind = new SegmentedPicker(
        {{QStringLiteral("Solid"), {}}, {QStringLiteral("Gradient"), {}}, {QStringLiteral("Image"), {}}},
        [this] {
            const auto name = BackgroundEditing::kindName(model_.activeCanvas().background);
            // Whatever is neither solid nor gradient shows as Image, in line with the final else
            // of the rows below.
            return name == "solid" ? 0 : name == "gradient" ? 1 : 2;
        },
        [this](int index) {
            BackgroundEditing::setKind(model_, kinds[static_cast<std::size_t>(index)], picker_);
        },
        section);
    kind->setObjectName(QStringLiteral("backgroundKind"));
    refreshes.push_back([kind] { kind->refresh(); });
    section->rows()->addWidget(kind);

    // The rows' bindings build on the background as stored when they write, which is the one drawn.
    const auto gradient = [this] {
        const auto* found = std::get_if<GradientBackground>(&model_.activeCanvas().background);
        // For another background kind the caller gets a default gradient instead of a null
        // dereference.
        return found ? *found : GradientBackground{};
    };
    const auto& background = model_.activeCanvas().background;
    if (std::holds_alternative<SolidBackground>(background)) {
        // The getter looks at the active canvas on every call, so the well follows a switch of
        // canvas without a rebuild as long as the kind stays solid.
        ValueBinding<HexColor> colour{
            [this] {
                return HexColor::fromHex(BackgroundEditing::primaryHex(model_.activeCanvas().background));
            },
            [this](HexColor c) { BackgroundEditing::solidColor(model_, {}).set(c); }};
        section->rows()->addWidget(labelledRow(QStringLiteral("Color"), well(colour, refreshes, section)));
    } else if (std::holds_alternative<GradientBackground>(background)) {
        // Calling gradient() inside the setter matters: if the top colour is changed and then the
        // angle, the angle's write starts from a gradient with the new top. A copy taken when the
        // section was built would bring the old colour back.
        ValueBinding<HexColor> top{
            [gradient] { return HexColor::fromHex(gradient().topHex); },
            [this, gradient](HexColor c) { BackgroundEditing::gradientTop(model_, gradient()).set(c); }};
        ValueBinding<HexColor> bottom{
            [gradient] { return HexColor::fromHex(gradient().bottomHex); },
            [this, gradient](HexColor c) { BackgroundEditing::gradientBottom(model_, gradient()).set(c); }};
        ValueBinding<double> angle{
            [gradient] { return gradient().angleDegrees; },
            [this, gradient](double a) { BackgroundEditing::gradientAngle(model_, gradient()).set(a); }};
        section->rows()->addWidget(labelledRow(QStringLiteral("Top"), well(top, refreshes, section)));
        section->rows()->addWidget(labelledRow(QStringLiteral("Bottom"), well(bottom, refreshes, section)));
        section->rows()->addWidget(
            slider(QStringLiteral("Angle"), angle, {0, 360}, QStringLiteral("°"), refreshes, section));
    } else {
        section->rows()->addWidget(fileRow(
            QStringLiteral("photo"),
            [this] {
                // Both a background that is not an image and an image without a URL end up as
                // "(none)".
                const auto* image = std::get_if<ImageBackground>(&model_.activeCanvas().background);
                return fileName(image ? image->url : std::nullopt, "(none)");
            },
            [this] { model_.pickBackgroundImage(picker_); }, refreshes));
    }
    backgroundHost_->addWidget(section);
}

// The caller passes the list that belongs to its section, layer or background, so the row's
// refresh is dropped when that section is rebuilt. The row knows no model: name is asked again at
// each refresh, and choose runs on a click.
QWidget* InspectorPanel::fileRow(const QString& symbol, std::function<QString()> name,
                                 std::function<void()> choose, std::vector<Refresh>& refreshes) {
    auto* row = new QWidget(widget());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Views::symbolImage(symbol, 13, &DesignTokens::Palette::ship, row));
    auto* label = new QLabel(row);
    label->setObjectName(QStringLiteral("fileName"));
    label->setFont(designFont(calloutPoints, QFont::Normal, FontDesign::monospaced));
    label->setMinimumWidth(40);
    // Ignored makes the layout disregard the text's natural width, so a long file name cannot push
    // the button out of the panel; the minimum of 40 pixels still holds.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto show = [label, name] {
        const auto full = name();
        label->setToolTip(full);
        // Cutting in the middle keeps both the start of the name and its extension within 170
        // pixels, while the tooltip has the full name.
        label->setText(label->fontMetrics().elidedText(full, Qt::ElideMiddle, 170));
    };
    show();
    refreshes.push_back(show);
    layout->addWidget(label, 1);
    auto* button = new QPushButton(QStringLiteral("Choose…"), row);
    button->setAutoDefault(false);
    // With the row as context, the connection ends when the row is destroyed.
    connect(button, &QPushButton::clicked, row, [choose] { choose(); });
    layout->addWidget(button);
    return row;
}

QWidget* InspectorPanel::labelledRow(const QString& label, QWidget* control) {
    auto* row = new QWidget(widget());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Views::sectionLabel(label, 0, row));
    // The stretch between caption and control pushes the control to the right edge, so the
    // controls line up from row to row.
    layout->addStretch(1);
    // Callers create the control under the section; from here on the row owns it, and it is
    // deleted with the row.
    control->setParent(row);
    layout->addWidget(control);
    return row;
}

}  // namespace vantrel::app
