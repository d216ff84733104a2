// Vantrel/Generator/Views/SlideEditor.cpp
#include "Vantrel/Generator/Views/SlideEditor.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Generator/Editing/PreviewPlacement.hpp"
#include "Vantrel/Generator/Views/CanvasPreview.hpp"
#include "Vantrel/Generator/Views/FieldLineEdit.hpp"
#include "Vantrel/Generator/Views/GeneratorViewParts.hpp"
#include "Vantrel/Generator/Views/InspectorPanel.hpp"
#include "Vantrel/Generator/Views/LayersPanel.hpp"
#include "Vantrel/Generator/Views/VariantChip.hpp"

namespace vantrel::app {

namespace {

namespace Views = GeneratorViewParts;

// Renders at device pixels and then tags the pixmap with the ratio: at a ratio of 2 the image is
// 32 by 32 pixels and still takes 16 by 16 in the layout. Without the tag the label would show it
// at twice the size.
void setSymbol(QLabel& label, const char* symbol, const QColor& colour) {
    const double ratio = label.devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(renderSymbol(symbol, QSize(16, 16) * ratio, colour));
    pixmap.setDevicePixelRatio(ratio);
    label.setPixmap(pixmap);
}

}  // namespace

// Builds all widgets first, then connects the model's signals, then fills the widgets through the
// same three methods the signals call. Those methods use the widget pointers without a null check,
// so the first calls must stay behind the last widget.
SlideEditor::SlideEditor(GeneratorViewModel& model, GeneratorViewServices services, QWidget* parent)
    : QWidget(parent), model_(model), services_(services) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header());
    column->addWidget(Views::divider(Qt::Horizontal, this));

    variants_ = new QWidget(this);
    auto* variantRow = new QHBoxLayout(variants_);
    variantRow->setContentsMargins(16, 8, 16, 8);
    variantRow->setSpacing(8);
    variantRow->addWidget(Views::sectionLabel(QStringLiteral("Variants"), 0.6, variants_));
    // Forty store locales make a row far wider than the window: the chips scroll sideways.
    chipScroll_ = new QScrollArea(variants_);
    chipScroll_->setObjectName(QStringLiteral("variantChips"));
    chipScroll_->setFrameShape(QFrame::NoFrame);
    chipScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets the strip grow to the viewport's width while the chips fit; when they need more, the
    // strip keeps its minimum width and the area scrolls.
    chipScroll_->setWidgetResizable(true);
    // The layout may stretch the width only; the height is set by fitChipRow().
    chipScroll_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* strip = new QWidget(chipScroll_);
    chips_ = new QHBoxLayout(strip);
    chips_->setContentsMargins(0, 0, 0, 0);
    chips_->setSpacing(6);
    chipScroll_->setWidget(strip);
    chipScroll_->viewport()->setAutoFillBackground(false);
    // Whether the chips overflow depends on the area's width, so each resize has to measure the
    // row again, in eventFilter().
    chipScroll_->installEventFilter(this);
    variantRow->addWidget(chipScroll_, 1);
    // Made without a text, because the label carries the number of canvases and rebuildVariants()
    // writes it.
    exportAll_ = Views::labelledButton({}, QStringLiteral("square.and.arrow.up.on.square"), variants_);
    exportAll_->setObjectName(QStringLiteral("exportAll"));
    exportAll_->setToolTip(
        QStringLiteral("Render and save source + every variant as PNGs into the app's screenshots folder"));
    connect(exportAll_, &QPushButton::clicked, this, [this] { model_.exports().exportAllLocales(); });
    variantRow->addWidget(exportAll_);
    column->addWidget(variants_);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    auto* layers = new LayersPanel(model_, services_, this);
    layers->setFixedWidth(layersWidth);
    body->addWidget(layers);
    body->addWidget(Views::divider(Qt::Vertical, this));
    auto* previewColumn = new QVBoxLayout;
    previewColumn->setSpacing(12);
    auto* captionRow = new QHBoxLayout;
    captionRow->setContentsMargins(16, 16, 16, 0);
    captionRow->addWidget(Views::panelTitle(QStringLiteral("Preview"), this));
    captionRow->addStretch(1);
    caption_ = Views::secondaryLabel({}, 10.5, this);
    caption_->setFont(designFont(10.5, QFont::Normal, FontDesign::monospaced));
    caption_->setObjectName(QStringLiteral("previewCaption"));
    captionRow->addWidget(caption_);
    previewColumn->addLayout(captionRow);
    preview_ = new CanvasPreview(model_.editing(), this);
    previewColumn->addWidget(preview_, 1);
    body->addLayout(previewColumn, 1);
    body->addWidget(Views::divider(Qt::Vertical, this));
    // The picker is dereferenced here, so the services must carry one; the desktop service, by
    // contrast, is tested before use and may be absent.
    auto* inspector = new InspectorPanel(model_, *services_.picker, this);
    inspector->setFixedWidth(inspectorWidth);
    body->addWidget(inspector);
    column->addLayout(body, 1);

    // A name that changes while the user types is not written into the field, since setText would
    // move the cursor; the editingFinished handler in header() catches up when the edit ends.
    connect(&model_.editing(), &SlideEditing::designNameChanged, this, [this] {
        if (!name_->hasFocus())
            name_->setText(QString::fromStdString(model_.editing().designName()));
    });
    connect(&model_.multiLocaleRun(), &MultiLocaleRun::statusChanged, this, &SlideEditor::showStatus);
    connect(&model_.editing(), &SlideEditing::localeVariantsChanged, this, &SlideEditor::rebuildVariants);
    // A chip's checked state is set only when the chip is made, so a change of mode rebuilds the
    // row just as a change of the variants does.
    connect(&model_.editing(), &SlideEditing::editorModeChanged, this, &SlideEditor::rebuildVariants);
    connect(&model_.editing(), &SlideEditing::editorModeChanged, this, &SlideEditor::showCaption);
    connect(&model_.editing(), &SlideEditing::localeVariantsChanged, this, &SlideEditor::showCaption);
    showStatus();
    rebuildVariants();
    showCaption();
    // The editor starts on the preview: the name field would open with its text selected, and
    // Return would not reach "Add to screenshots". The header's buttons are disabled or hidden by
    // the runs they start, which would hand the focus on to the name field, so a click leaves it.
    for (auto* button : {renderAll_, cancelRun_, revealOutput_, exportAll_})
        button->setFocusPolicy(Qt::TabFocus);
    preview_->setFocus(Qt::OtherFocusReason);
}

// Makes the name field, the render button and the whole status panel. The constructor must call it
// before showStatus() and before the loop that sets the focus policies, as both use the pointers
// assigned here.
QWidget* SlideEditor::header() {
    auto* header = new QWidget(this);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(
        Views::symbolImage(QStringLiteral("square.stack.3d.up"), 16, &DesignTokens::Palette::ship, header));
    name_ = new FieldLineEdit(header);
    name_->setObjectName(QStringLiteral("slideName"));
    name_->setPlaceholderText(QStringLiteral("Untitled"));
    name_->setMaximumWidth(320);
    name_->setText(QString::fromStdString(model_.editing().designName()));
    // textEdited is sent for the user's typing and not for setText, so showing a name from the
    // model does not write it back.
    connect(name_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.editing().setDesignName(text.toStdString()); });
    // A name another slide's folder took was numbered while the field was being typed in.
    connect(name_, &QLineEdit::editingFinished, this,
            [this] { name_->setText(QString::fromStdString(model_.editing().designName())); });
    row->addWidget(name_, 1);
    row->addStretch(1);
    renderAll_ = Views::labelledButton(QStringLiteral("Render all locales"),
                                       QStringLiteral("globe.badge.chevron.backward"), header);
    renderAll_->setObjectName(QStringLiteral("renderAll"));
    connect(renderAll_, &QPushButton::clicked, this, [this] { model_.render().renderAllLocales(); });
    row->addWidget(renderAll_);
    column->addLayout(row);

    status_ = new RoundedPanel(&DesignTokens::Palette::ship, 0.1, std::nullopt, 8, header);
    status_->setObjectName(QStringLiteral("localeStatus"));
    auto* statusRow = new QHBoxLayout(status_);
    statusRow->setContentsMargins(10, 6, 10, 6);
    statusRow->setSpacing(10);
    statusIcon_ = new QLabel(status_);
    statusRow->addWidget(statusIcon_, 0, Qt::AlignTop);
    progress_ = new QProgressBar(status_);
    progress_->setMaximumWidth(240);
    progress_->setTextVisible(false);
    // A fixed scale of thousandths, independent of how many locales a run has. Passing the run's
    // total instead would give a range of 0 to 0 for an empty total, which Qt shows as a busy
    // indicator.
    progress_->setRange(0, 1000);
    statusRow->addWidget(progress_);
    statusText_ = new QLabel(status_);
    statusText_->setObjectName(QStringLiteral("localeStatusText"));
    statusText_->setFont(designFont(calloutPoints));
    statusRow->addWidget(statusText_, 1);
    revealOutput_ = Views::labelledButton(QStringLiteral("Reveal output"), QStringLiteral("folder"), status_);
    revealOutput_->setFlat(true);
    // Looks the folder up at the click, not when the button is made, so the button follows the
    // latest status. Without a folder or a desktop service the click does nothing.
    connect(revealOutput_, &QPushButton::clicked, this, [this] {
        const auto& folder = model_.multiLocaleRun().status().outputDirectory;
        if (folder && services_.desktop)
            services_.desktop->showInFileManager(QString::fromStdString(folder->string()));
    });
    statusRow->addWidget(revealOutput_);
    cancelRun_ =
        Views::labelledButton(QStringLiteral("Cancel"), QStringLiteral("xmark.circle.fill"), status_);
    cancelRun_->setObjectName(QStringLiteral("cancelRun"));
    cancelRun_->setFlat(true);
    connect(cancelRun_, &QPushButton::clicked, this, [this] { model_.multiLocaleRun().cancel(); });
    statusRow->addWidget(cancelRun_);
    column->addWidget(status_);
    return header;
}

// Brings the header in line with the run. The render button and its tooltip come first because
// they apply in the idle state too, where the status panel is hidden.
void SlideEditor::showStatus() {
    const bool canRender = model_.render().canRenderAllLocales();
    renderAll_->setEnabled(canRender);
    const auto reason = model_.render().renderAllLocalesDisabledReason();
    renderAll_->setToolTip(
        reason
            ? QString::fromStdString(*reason)
            : QStringLiteral(
                  "Translate text layers with Kestrio and generate one canvas per target locale for review"));

    const auto& status = model_.multiLocaleRun().status();
    using State = MultiLocaleStatus::State;
    status_->setVisible(status.state != State::idle);
    const auto& tokens = paletteFor(*this);
    progress_->setVisible(status.state == State::running);
    revealOutput_->setVisible(status.outputDirectory.has_value());
    // The running and completed rows are centred; a failure's or a partial outcome's icon sits at its
    // first line.
    const bool warns = status.state == State::failed || status.state == State::partial;
    status_->layout()->setAlignment(statusIcon_, warns ? Qt::AlignTop : Qt::AlignVCenter);
    cancelRun_->setVisible(status.state == State::running);
    cancelRun_->setEnabled(model_.multiLocaleRun().canCancel());
    const auto message = QString::fromStdString(status.message);
    // Idle returns and leaves the hidden panel's old contents alone. Running sets its own one-line
    // text and returns. The three finished states only choose the colour and the icon here and
    // share the wrapped message after the switch.
    switch (status.state) {
        case State::idle:
            return;
        case State::running:
            status_->setFill(&DesignTokens::Palette::ship, 0.1);
            setSymbol(*statusIcon_, "globe.badge.chevron.backward", tokens.ship.qcolor());
            // Multiplies before the integer division: 3 of 40 gives 3000 / 40 = 75 thousandths,
            // where 3 / 40 would be cut to 0. A total of zero shows an empty bar instead of
            // dividing by it.
            progress_->setValue(status.total > 0 ? status.completed * 1000 / status.total : 0);
            statusText_->setWordWrap(false);
            // The message goes in last, so a percent sign followed by a digit inside it is not
            // taken for a placeholder by a later arg().
            statusText_->setText(
                QStringLiteral("%1/%2 · %3").arg(status.completed).arg(status.total).arg(message));
            return;
        case State::completed:
            status_->setFill(&DesignTokens::Palette::success, 0.1);
            setSymbol(*statusIcon_, "checkmark.circle.fill", tokens.success.qcolor());
            break;
        case State::partial:
            status_->setFill(&DesignTokens::Palette::warning, 0.12);
            setSymbol(*statusIcon_, "exclamationmark.triangle.fill", tokens.warning.qcolor());
            break;
        case State::failed:
            status_->setFill(&DesignTokens::Palette::danger, 0.1);
            setSymbol(*statusIcon_, "exclamationmark.triangle.fill", tokens.danger.qcolor());
            break;
    }
    statusText_->setWordWrap(true);
    statusText_->setText(message);
}

// Throws the whole row away and makes it anew from the model. It runs on the model's signals and
// also from a chip's own click handler, so it has to cope with being called while one of the chips
// is still sending its signal.
void SlideEditor::rebuildVariants() {
    const auto& variants = model_.editing().localeVariants();
    variants_->setVisible(!variants.empty());
    // takeAt hands over the layout item but not its widget, so both are released here. The
    // trailing stretch is an item without a widget.
    while (auto* item = chips_->takeAt(0)) {
        if (auto* widget = item->widget()) {
            // deleteLater waits for the event loop, which keeps a chip alive whose click led here;
            // hiding it at once keeps the old chips from showing beside the new ones until then.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (variants.empty())
        return;
    const auto& mode = model_.editing().editorMode();
    QPushButton* active = nullptr;
    // Adds one chip and notes it in active if it stands for the current mode. The click handler
    // copies target, because the argument is gone by the time the user clicks.
    auto chip = [this, &mode, &active](const QString& symbol, const QString& text, const EditorMode& target,
                                       const std::optional<std::string>& problem = std::nullopt) {
        auto* button = new VariantChip(symbol, text, chipScroll_->widget());
        if (problem)
            button->markProblem(QStringLiteral("Not all texts are translated: ") +
                                QString::fromStdString(*problem));
        button->setChecked(mode == target);
        connect(button, &QPushButton::clicked, this, [this, target] {
            // A click on a checkable button has already toggled it, so pressing the active chip
            // would leave it unchecked. The mode does not change in that case, and the rebuild
            // here is what checks it again.
            if (model_.editing().editorMode() == target) {
                rebuildVariants();
                return;
            }
            model_.editing().setEditorMode(target);
            // The selection is dropped after the switch, so a layer chosen on the former canvas
            // does not stay selected on the new one.
            model_.editing().setSelectedLayerId(std::nullopt);
        });
        chips_->addWidget(button);
        button->show();  // counted by the row's size at once, not when the queued show comes
        if (mode == target)
            active = button;
    };
    // The source comes first and passes no problem, so its chip never carries the warning mark.
    chip(QStringLiteral("globe.americas"),
         QString::fromStdString(model_.editing().sourceLocale()) + QStringLiteral(" · source"),
         EditorMode::source());
    for (const auto& [locale, canvas] : variants) {
        // One lookup decides both the symbol and the tooltip: with a reason the chip gets the
        // warning triangle and the text, without one the flag.
        const auto problem = model_.editing().untranslatedReason(locale);
        chip(problem ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("flag"),
             QString::fromStdString(locale), EditorMode::variant(locale), problem);
    }
    // Takes up the spare width so that the chips stay together at the left.
    chips_->addStretch(1);
    // The added one is the source canvas: three variants read "Export All (4)".
    exportAll_->setText(QStringLiteral("Export All (%1)").arg(static_cast<qlonglong>(variants.size() + 1)));
    fitChipRow(active);
}

// The row is as high as a chip, plus the scroll bar while the chips overflow; the active chip is
// scrolled into view.
void SlideEditor::fitChipRow(QPushButton* active) {
    auto* strip = chipScroll_->widget();
    // New chips have no place in the strip until its layout has run. Sizing the strip and
    // activating the layout now gives ensureWidgetVisible() below real positions to scroll to.
    strip->adjustSize();
    chips_->activate();
    const bool overflows = strip->sizeHint().width() > chipScroll_->viewport()->width();
    // The bar takes its height from inside the scroll area, so it is added on top of the chips:
    // chips of 27 and a bar of 14 make a row of 41. Without it the bar would cut into the viewport
    // and hide the lower part of the chips.
    const int bar = overflows ? chipScroll_->horizontalScrollBar()->sizeHint().height() : 0;
    chipScroll_->setFixedHeight(strip->sizeHint().height() + bar);
    // Keeps 12 pixels beside the active chip where there is room, so it does not stick to the
    // edge; null leaves the scroll position alone.
    if (active)
        chipScroll_->ensureWidgetVisible(active, 12, 0);
}

bool SlideEditor::eventFilter(QObject* watched, QEvent* event) {
    // Passes no active chip, so resizing the window does not pull the row back from where the user
    // scrolled it. Setting the height can cause a further resize, but the height follows from the
    // width and the chips, so the next pass finds the same value and it settles.
    if (watched == chipScroll_ && event->type() == QEvent::Resize)
        fitChipRow(nullptr);
    // The event is passed on, as the scroll area still has to lay itself out for the new size.
    return QWidget::eventFilter(watched, event);
}

// The caption depends on the kind of the active canvas, which is why it follows both the editor
// mode and the variants.
void SlideEditor::showCaption() {
    caption_->setText(QString::fromStdString(previewCaption(model_.editing().activeCanvas().kind)));
}

}  // namespace vantrel::app
