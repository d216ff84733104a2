// Vantrel/Generator/Views/GeneratorWindow.cpp
#include "Vantrel/Generator/Views/GeneratorWindow.hpp"

#include <algorithm>

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/SheetFooter.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Generator/Views/GeneratorViewParts.hpp"
#include "Vantrel/Generator/Views/SlideEditor.hpp"

namespace vantrel::app {

namespace {

namespace Views = GeneratorViewParts;

// Used both when tabs are built and when a slide is renamed, so an empty name falls back to the
// same title either way.
QString tabTitle(const GeneratorViewModel& slide) {
    const auto name = QString::fromStdString(slide.editing().designName());
    return name.isEmpty() ? QStringLiteral("Untitled") : name;
}

}  // namespace

// Builds the tab row, the editor's place and the footer, connects them to the workspace, and only
// then fills them through rebuildTabs(). That order matters: rebuildTabs() goes on to
// showSelectedSlide() and showFooter(), which use the tab bar, the host layout, the status labels
// and the footer buttons.
GeneratorWindow::GeneratorWindow(GeneratorWorkspace& workspace, GeneratorViewServices services,
                                 QWidget* parent)
    : QDialog(parent), workspace_(workspace), services_(services) {
    setObjectName(QStringLiteral("generatorWindow"));
    setWindowTitle(QStringLiteral("Screenshot generator"));
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(18, 6, 18, 6);
    tabRow->setSpacing(8);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("slideTabs"));
    tabs_->setExpanding(false);
    tabs_->setElideMode(Qt::ElideMiddle);
    tabs_->setUsesScrollButtons(true);
    tabs_->setDocumentMode(true);
    tabRow->addWidget(tabs_, 1);
    auto* newSlide = Views::labelledButton(QStringLiteral("New slide"), QStringLiteral("plus"), this);
    newSlide->setObjectName(QStringLiteral("newSlide"));
    newSlide->setToolTip(QStringLiteral("Open another slide alongside the current one"));
    setButtonStyle(*newSlide, ButtonStyleKind::ghost);
    tabRow->addWidget(newSlide);
    column->addLayout(tabRow);
    column->addWidget(Views::divider(Qt::Horizontal, this));

    // Holds the editor of the selected slide, which showSelectedSlide() swaps; the stretch gives
    // it the height the tab row and footer leave.
    editorHost_ = new QVBoxLayout;
    editorHost_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(editorHost_, 1);

    auto* leading = new QWidget(this);
    auto* status = new QHBoxLayout(leading);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(8);
    statusIcon_ = new QLabel(leading);
    statusIcon_->setObjectName(QStringLiteral("exportStatusIcon"));
    status->addWidget(statusIcon_);
    statusText_ = Views::secondaryLabel({}, calloutPoints, leading);
    statusText_->setObjectName(QStringLiteral("exportStatus"));
    statusText_->setMinimumWidth(0);
    status->addWidget(statusText_, 1);
    revealButton_ = Views::labelledButton(QStringLiteral("Reveal"), QStringLiteral("folder"), leading);
    revealButton_->setObjectName(QStringLiteral("revealExport"));
    setButtonStyle(*revealButton_, ButtonStyleKind::ghost);
    status->addWidget(revealButton_);

    auto* actions = new QWidget(this);
    auto* buttons = new QHBoxLayout(actions);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    auto* close = new QPushButton(QStringLiteral("Close"), actions);
    close->setAutoDefault(false);
    setButtonStyle(*close, ButtonStyleKind::primaryGradient);
    exportButton_ =
        Views::labelledButton(QStringLiteral("Export PNG…"), QStringLiteral("square.and.arrow.up"), actions);
    exportButton_->setToolTip(QStringLiteral("Save the rendered PNG to a custom location"));
    setButtonStyle(*exportButton_, ButtonStyleKind::primaryGradient);
    addButton_ = Views::labelledButton(QStringLiteral("Add to screenshots"),
                                       QStringLiteral("plus.rectangle.on.rectangle"), actions);
    addButton_->setObjectName(QStringLiteral("addToScreenshots"));
    // The other buttons made here have auto-default off, so this stays the one Return presses.
    addButton_->setDefault(true);
    setButtonStyle(*addButton_, ButtonStyleKind::solid);
    for (auto* button : {close, exportButton_, addButton_})
        buttons->addWidget(button);
    // Both are disabled while their export runs, which would hand a focus taken by the click on to
    // the slide's name field, text selected.
    exportButton_->setFocusPolicy(Qt::TabFocus);
    addButton_->setFocusPolicy(Qt::TabFocus);
    auto* footer = new SheetFooter(leading, actions, this);
    column->addWidget(footer);

    connect(newSlide, &QPushButton::clicked, this, [this] { workspace_.addSlide(); });
    connect(close, &QPushButton::clicked, this, &GeneratorWindow::reject);
    connect(exportButton_, &QPushButton::clicked, this, [this] {
        if (auto* slide = workspace_.selectedSlide())
            slide->exports().exportPNG(*services_.picker);
    });
    connect(addButton_, &QPushButton::clicked, this, [this] {
        if (auto* slide = workspace_.selectedSlide(); slide && addButton_->isEnabled())
            slide->exports().addToScreenshots();
    });
    connect(revealButton_, &QPushButton::clicked, this, [this] {
        auto* slide = workspace_.selectedSlide();
        if (slide && slide->exports().lastExportURL() && services_.desktop)
            services_.desktop->showInFileManager(
                QString::fromStdString(slide->exports().lastExportURL()->string()));
    });
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        // QTabBar reports -1 when no tab is current; there is no id to select then.
        if (index >= 0)
            workspace_.setSelectedSlideId(tabs_->tabData(index).toUuid());
    });
    connect(tabs_, &QTabBar::tabCloseRequested, this,
            [this](int index) { workspace_.closeSlide(tabs_->tabData(index).toUuid()); });
    connect(&workspace_, &GeneratorWorkspace::slidesChanged, this, &GeneratorWindow::rebuildTabs);
    connect(&workspace_, &GeneratorWorkspace::selectedSlideIdChanged, this,
            &GeneratorWindow::showSelectedSlide);

    rebuildTabs();
    // Prefers the parent's screen, so the size fits where the window is likely to appear; with no
    // screen at all the preferred size is used.
    const auto* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize opening = openingSize(screen ? screen->availableGeometry().size() : preferredSize);
    // The minimum must not exceed the opening size, or it would push the window past the screen.
    // With 1280 × 680 available the window opens at 1280 × 680 and its minimum becomes 1100 × 680
    // rather than 1100 × 700.
    setMinimumSize(opening.boundedTo(QSize(1100, 700)));
    resize(opening);
}

QSize GeneratorWindow::openingSize(QSize available) {
    return preferredSize.boundedTo(available);
}

// Compares each slide's present canvas and locale variants with its snapshot in written_. The
// comparison is by value, so a change taken back to the written state no longer counts. A slide
// without a snapshot counts as unexported, and an empty workspace gives false.
bool GeneratorWindow::hasUnexportedWork() const {
    for (const auto& slide : workspace_.slides()) {
        const auto found = written_.find(slide->id());
        if (found == written_.end() ||
            found->second != Snapshot{slide->editing().sourceCanvas(), slide->editing().localeVariants()})
            return true;
    }
    return false;
}

// Close, Escape and the title bar's close all end up here, since QDialog turns them into reject(),
// so the question is asked in one place. Without an alerts service the window closes without
// asking.
void GeneratorWindow::reject() {
    if (hasUnexportedWork() && services_.alerts &&
        !services_.alerts->ask(QStringLiteral("Close the generator?"),
                               QStringLiteral("Slides are not kept; exported PNGs stay."),
                               QStringLiteral("Close"), QStringLiteral("Keep Editing"),
                               Alerts::Role::destructive))
        return;
    QDialog::reject();
}

// Rebuilds the whole tab bar from the workspace's slides, brings written_ in line with them, and
// then lets showSelectedSlide() restore the current tab and the editor.
void GeneratorWindow::rebuildTabs() {
    {
        // Removing and adding tabs changes the current one; unblocked, each currentChanged would
        // write a passing tab's id into the workspace as the selection.
        const QSignalBlocker quiet(tabs_);
        while (tabs_->count() > 0)
            tabs_->removeTab(0);
        for (const auto& slide : workspace_.slides()) {
            const int index =
                tabs_->addTab(symbolIcon(QStringLiteral("square.stack.3d.up")), tabTitle(*slide));
            // The tab carries the slide's id, so selecting, closing and renaming find the slide
            // without relying on its position.
            tabs_->setTabData(index, slide->id());
            tabs_->setTabToolTip(index, tabTitle(*slide));
            // Only a slide seen for the first time gets a snapshot, which makes its starting state
            // count as written. Taking one for every slide would lose track of unexported changes
            // whenever another slide is added or closed.
            if (!written_.count(slide->id()))
                markWritten(*slide);
        }
        // With a single slide the tab has no close button, so the last slide cannot be closed from
        // here.
        tabs_->setTabsClosable(workspace_.slides().size() >= 2);
        // Forgets the snapshots of slides that have left the workspace, so the map does not grow
        // with closed slides.
        std::erase_if(written_, [this](const auto& entry) {
            return std::none_of(workspace_.slides().begin(), workspace_.slides().end(),
                                [&](const auto& slide) { return slide->id() == entry.first; });
        });
    }
    showSelectedSlide();
}

// Brings the tab bar, the editor and the footer in line with the workspace's selection. It runs
// after a selection change and after each rebuild of the tabs, so it has to cope with being called
// for the slide already shown.
void GeneratorWindow::showSelectedSlide() {
    auto* slide = workspace_.selectedSlide();
    {
        // The selection comes from the workspace here; without the blocker, setting the tab would
        // send it back there.
        const QSignalBlocker quiet(tabs_);
        for (int index = 0; index < tabs_->count(); ++index)
            if (slide && tabs_->tabData(index).toUuid() == slide->id())
                tabs_->setCurrentIndex(index);
    }
    // The same slide keeps its editor, and with it whatever state its widgets hold. The check on
    // editor_ matters when there is no slide: both pointers are null on the first call, and the
    // footer must still be set up.
    if (slide == shownSlide_ && editor_)
        return;
    // The handlers made by watch() hold the earlier slide by reference, so they are cut before the
    // next slide is watched; otherwise they would pile up with each switch.
    for (const auto& connection : slideConnections_)
        disconnect(connection);
    slideConnections_.clear();
    if (editor_) {
        // deleteLater() waits for the event loop, so the old editor is hidden at once and does not
        // show beside the new one.
        editor_->hide();
        editor_->deleteLater();
        editor_ = nullptr;
    }
    shownSlide_ = slide;
    if (slide) {
        editor_ = new SlideEditor(*slide, services_, this);
        editorHost_->addWidget(editor_);
        watch(*slide);
    }
    showFooter();
}

// Connects the shown slide's signals to the footer, its tab title and its snapshot. Each
// connection is kept in slideConnections_ so that showSelectedSlide() can undo it on the next
// switch.
void GeneratorWindow::watch(GeneratorViewModel& slide) {
    for (auto signal : {&SlideExports::exportMessageChanged, &SlideExports::isExportingChanged})
        slideConnections_.push_back(connect(&slide.exports(), signal, this, &GeneratorWindow::showFooter));
    slideConnections_.push_back(
        connect(&slide.exports(), &SlideExports::lastExportURLChanged, this, [this, &slide] {
            markWritten(slide);
            showFooter();
        }));
    slideConnections_.push_back(
        connect(&slide.multiLocaleRun(), &MultiLocaleRun::statusChanged, this, [this, &slide] {
            const auto& status = slide.multiLocaleRun().status();
            // A run over several locales counts as written only once it has completed with an
            // output directory; other states leave the snapshot as it is.
            if (status.state == MultiLocaleStatus::State::completed && status.outputDirectory)
                markWritten(slide);
        }));
    slideConnections_.push_back(
        connect(&slide.editing(), &SlideEditing::designNameChanged, this, [this, &slide] {
            // Looks the tab up by id at the time of the rename, since its index may have moved
            // after the connection was made.
            for (int index = 0; index < tabs_->count(); ++index)
                if (tabs_->tabData(index).toUuid() == slide.id()) {
                    tabs_->setTabText(index, tabTitle(slide));
                    tabs_->setTabToolTip(index, tabTitle(slide));
                }
        }));
}

// Replaces any earlier snapshot of the slide; this is the state hasUnexportedWork() measures later
// edits against.
void GeneratorWindow::markWritten(const GeneratorViewModel& slide) {
    written_[slide.id()] = Snapshot{slide.editing().sourceCanvas(), slide.editing().localeVariants()};
}

// Works everything out afresh from the selected slide, so it can be called after any change and in
// any order. Without a slide, the status, Reveal and both export buttons are hidden.
void GeneratorWindow::showFooter() {
    auto* slide = workspace_.selectedSlide();
    const bool hasMessage = slide && slide->exports().exportMessage();
    const bool hasFile = slide && slide->exports().lastExportURL();
    statusIcon_->setVisible(hasMessage);
    statusText_->setVisible(hasMessage);
    // Reveal needs a file to point at as well as a message; a message alone gets the info symbol
    // and no button.
    revealButton_->setVisible(hasMessage && hasFile);
    if (hasMessage) {
        const auto& tokens = paletteFor(*this);
        // Drawn in device pixels and marked with the ratio, so 16 × 16 stays sharp: at ratio 2 the
        // image is 32 × 32.
        const double ratio = statusIcon_->devicePixelRatioF();
        QPixmap icon = QPixmap::fromImage(renderSymbol(hasFile ? "checkmark.circle.fill" : "info.circle",
                                                       QSize(16, 16) * ratio,
                                                       (hasFile ? tokens.success : tokens.textDim).qcolor()));
        icon.setDevicePixelRatio(ratio);
        statusIcon_->setPixmap(icon);
        statusIcon_->setProperty(
            "symbol", hasFile ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("info.circle"));
        const auto message = QString::fromStdString(*slide->exports().exportMessage());
        statusText_->setToolTip(message);
        // Cut in the middle to 520 px, which keeps both the start and the end of a long message
        // readable; the tooltip has the whole text.
        statusText_->setText(statusText_->fontMetrics().elidedText(message, Qt::ElideMiddle, 520));
    }
    exportButton_->setVisible(slide != nullptr);
    addButton_->setVisible(slide != nullptr);
    if (!slide)
        return;
    exportButton_->setEnabled(!slide->exports().isExporting());
    // Exporting to a chosen place only needs no export to be running, but adding also needs a
    // folder to save into. An idle slide without one has Export enabled and Add disabled, with the
    // tooltip saying why.
    const bool hasFolder = slide->exports().initialSaveDirectory().has_value();
    addButton_->setEnabled(!slide->exports().isExporting() && hasFolder);
    addButton_->setToolTip(hasFolder
                               ? QStringLiteral("Render this canvas into the app's screenshots folder so it "
                                                "appears in the Screenshots list")
                               : QStringLiteral("Open the generator from a specific app to enable this"));
}

}  // namespace vantrel::app
