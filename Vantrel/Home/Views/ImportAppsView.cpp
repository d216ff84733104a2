/*
 * Shows the state of an ImportAppsModel as one of four stacked pages above a footer, and passes
 * the user's input back to that model. Data flows in a loop: buttons and tick boxes call the
 * model, its changed signal runs refresh, and refresh rewrites the page, ticks and footer from the
 * model alone. The list's rows are the one costly part, so they are rebuilt only under a condition
 * tested in refresh. The first show starts the load, and the end of an import is handed on through
 * the two callbacks given at construction.
 */
#include "Vantrel/Home/Views/ImportAppsView.hpp"

#include <QCheckBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "Vantrel/Design/ActivityIndicator.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// App names, bundle IDs and failure messages come from outside this view. With the plain text
// format, a name such as "<b>Notes</b>" appears as typed instead of being read as rich text.
TokenLabel* plain(const QString& text, const QFont& font, DesignTokens::ColorRole role, QWidget* parent) {
    auto* label = new TokenLabel(text, font, role, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// A page that fills what it is offered, its content centred.
QWidget* centred(QWidget* parent, QVBoxLayout*& layout) {
    // Only the stretch above the content is added here. The caller fills the layout returned
    // through the reference and must finish with addStretch(1); the two equal stretches then share
    // the spare height and centre the content.
    auto* page = new QWidget(parent);
    layout = new QVBoxLayout(page);
    layout->setSpacing(10);
    layout->addStretch(1);
    return page;
}

// Why a row cannot be imported ("Already added") on a capsule of the secondary background; a long
// reason (it may name an app) is cut with "…" and shown whole in its tooltip.
class Badge : public TokenLabel {
public:
    Badge(const QString& reason, QWidget* parent)
        : TokenLabel(reason, designFont(11), &DesignTokens::Palette::textDim, parent) {
        setObjectName(QStringLiteral("unavailableReason"));
        setContentsMargins(8, 3, 8, 3);
        setElideMode(Qt::ElideRight);
        setMaximumWidth(240);
        setToolTip(reason);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        // A corner radius of half the height makes both ends semicircles: a badge 20 high gets a
        // radius of 10.
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, paletteFor(*this).chip.qcolor());
        // The base class paints the text on this same widget, so this painter has to end first.
        // Painting the base afterwards also puts the text on top of the capsule.
        painter.end();
        TokenLabel::paintEvent(event);
    }
};

// A row whose whole rectangle flips its tick box, unless the box is disabled.
class ImportRow : public QWidget {
public:
    // The row only points at its tick box; fillRows makes the row the box's parent, so both go
    // together.
    ImportRow(QCheckBox* tick, QWidget* parent) : QWidget(parent), tick_(tick) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release must end inside the row, so dragging off it before letting go changes
        // nothing. Using click() flips the box as a user's click would, and its toggled signal
        // then reaches the model.
        if (event->button() == Qt::LeftButton && tick_->isEnabled() &&
            rect().contains(event->position().toPoint()))
            tick_->click();
    }

private:
    QCheckBox* tick_;
};

}  // namespace

ImportAppsView::ImportAppsView(std::unique_ptr<ImportAppsModel> model,
                               std::function<void(const std::string&, bool)> onCreate,
                               std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      onCreate_(std::move(onCreate)),
      dismiss_(std::move(dismiss)) {
    setObjectName(QStringLiteral("importApps"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(18, 14, 18, 14);
    headerLayout->setSpacing(4);
    headerLayout->addWidget(plain(QStringLiteral("Import from App Store Connect"),
                                  designFont(15, QFont::DemiBold), &DesignTokens::Palette::text, header));
    auto* subtitle =
        plain(QStringLiteral("Every app your API key can see. Pick the ones you want in the sidebar "
                             "\u2014 Vantrel pulls their metadata as you open them."),
              designFont(calloutPoints), &DesignTokens::Palette::textDim, header);
    subtitle->setWordWrap(true);
    headerLayout->addWidget(subtitle);
    layout->addWidget(header);
    layout->addWidget(divider(this));

    auto* contentHolder = new QWidget(this);
    content_ = new QStackedLayout(contentHolder);
    // One variable serves the three centred pages in turn: each call to centred points it at the
    // new page's layout, so a page must be finished before the next call.
    QVBoxLayout* page = nullptr;
    loadingPage_ = centred(contentHolder, page);
    page->addWidget(new ActivityIndicator(32, loadingPage_), 0, Qt::AlignHCenter);
    page->addWidget(plain(QStringLiteral("Asking App Store Connect for your apps\u2026"),
                          designFont(calloutPoints), &DesignTokens::Palette::textDim, loadingPage_),
                    0, Qt::AlignHCenter);
    page->addStretch(1);
    content_->addWidget(loadingPage_);

    failedPage_ = centred(contentHolder, page);
    page->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 28,
                                   &DesignTokens::Palette::warning, failedPage_),
                    0, Qt::AlignHCenter);
    failureText_ = plain({}, designFont(calloutPoints), &DesignTokens::Palette::text, failedPage_);
    failureText_->setObjectName(QStringLiteral("importFailure"));
    failureText_->setAlignment(Qt::AlignHCenter);
    failureText_->setWordWrap(true);
    failureText_->setMaximumWidth(420);
    page->addWidget(failureText_, 0, Qt::AlignHCenter);
    auto* retry = new QPushButton(QStringLiteral("Try again"), failedPage_);
    // A retry takes the same path as the first load, and the pages follow from the model's changed
    // signal.
    connect(retry, &QPushButton::clicked, this, [this] { model_->load(); });
    page->addWidget(retry, 0, Qt::AlignHCenter);
    page->addStretch(1);
    content_->addWidget(failedPage_);

    emptyPage_ = centred(contentHolder, page);
    page->addWidget(
        new SymbolView(QStringLiteral("app.dashed"), 36, &DesignTokens::Palette::textFaint, emptyPage_), 0,
        Qt::AlignHCenter);
    page->addWidget(plain(QStringLiteral("No apps on this team"), designFont(15, QFont::DemiBold),
                          &DesignTokens::Palette::text, emptyPage_),
                    0, Qt::AlignHCenter);
    auto* description =
        plain(QStringLiteral(
                  "The API key is valid but App Store Connect returned no apps. Check the key's team, or "
                  "add an app manually."),
              designFont(calloutPoints), &DesignTokens::Palette::textDim, emptyPage_);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignHCenter);
    description->setMaximumWidth(420);
    page->addWidget(description, 0, Qt::AlignHCenter);
    page->addStretch(1);
    content_->addWidget(emptyPage_);

    auto* scroll = new QScrollArea(contentHolder);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A scroll bar that is always present keeps the rows' width the same whether or not the list
    // overflows.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    listPage_ = new QWidget;
    rows_ = new QVBoxLayout(listPage_);
    rows_->setContentsMargins(0, 6, 0, 6);
    rows_->setSpacing(2);
    scroll->setWidget(listPage_);
    // The scroll area is the fourth page added, after loading, failed and empty, which gives it
    // index 3. refresh selects it by that number, so a page inserted before it would shift the
    // index.
    content_->addWidget(scroll);
    layout->addWidget(contentHolder, 1);
    layout->addWidget(divider(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 12, 12, 12);
    toggleAll_ = new QPushButton(this);
    toggleAll_->setObjectName(QStringLiteral("toggleAll"));
    toggleAll_->setFlat(true);
    toggleAll_->setFont(designFont(calloutPoints));
    setButtonStyle(*toggleAll_, ButtonStyleKind::ghost);
    connect(toggleAll_, &QPushButton::clicked, this, [this] { model_->toggleAll(); });
    footer->addWidget(toggleAll_);
    // The icon and message sit in one box so that refresh can show or hide them together. While
    // visible, its stretch of 1 takes the footer's free width.
    errorBox_ = new QWidget(this);
    auto* errorRow = new QHBoxLayout(errorBox_);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->setSpacing(4);
    errorRow->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 12,
                                       &DesignTokens::Palette::danger, errorBox_));
    error_ = plain({}, designFont(11), &DesignTokens::Palette::danger, errorBox_);
    error_->setObjectName(QStringLiteral("importError"));
    error_->setMaximumLines(2);
    errorRow->addWidget(error_, 1);
    footer->addWidget(errorBox_, 1);
    progress_ = plain({}, designFont(11), &DesignTokens::Palette::textDim, this);
    progress_->setObjectName(QStringLiteral("importProgress"));
    footer->addWidget(progress_);
    // A zero stretch yields to the error box while that is shown. When the box is hidden, this
    // spacer takes the free width and keeps Cancel and the import button at the right edge.
    footer->addStretch(0);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    setButtonStyle(*cancel, ButtonStyleKind::primaryGradient);
    cancel->setShortcut(QKeySequence::Cancel);
    connect(cancel, &QPushButton::clicked, this, [this] { dismiss_(); });
    footer->addWidget(cancel);
    import_ = new QPushButton(this);
    import_->setObjectName(QStringLiteral("importButton"));
    setButtonStyle(*import_, ButtonStyleKind::solid);
    import_->setDefault(true);
    connect(import_, &QPushButton::clicked, this, [this] { model_->importSelected(); });
    footer->addWidget(import_);
    layout->addLayout(footer);

    connect(model_.get(), &ImportAppsModel::changed, this, &ImportAppsView::refresh);
    // The created app is reported before the dismissal, as the view may not outlast dismiss_. The
    // two tests are independent: an outcome can report an app and keep the view open, or close it
    // without reporting one.
    connect(model_.get(), &ImportAppsModel::importEnded, this,
            [this](const ImportAppsModel::Outcome& outcome) {
                if (outcome.firstCreated)
                    onCreate_(*outcome.firstCreated, true);
                if (outcome.close)
                    dismiss_();
            });
    // No signal has arrived yet, so this first call sets the page, the button titles and the
    // visibility of the footer's parts from the model's starting state.
    refresh();
}

void ImportAppsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget can be shown more than once, for example after being hidden. The flag limits the
    // automatic load to the first time, so a later show keeps the loaded list and the ticks.
    if (!loadStarted_) {
        loadStarted_ = true;
        model_->load();
    }
}

// Rebuilds the list from the model's apps. The ticks are not set here: refresh, the caller, does
// that right afterwards for every box in ticks_.
void ImportAppsView::fillRows() {
    // takeAt gives up ownership of the item, and deleting an item does not delete its widget, so
    // both are deleted. The closing stretch has no widget, and deleting the null pointer it
    // returns does nothing.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The boxes were deleted with their rows, so the pointers kept here must go before refresh
    // walks the map again.
    ticks_.clear();
    // Remembers the count these rows were built for; refresh compares it with the model's current
    // one to notice that they are out of date.
    rowsSelectable_ = model_->selectableCount();
    for (const auto& record : model_->apps()) {
        const auto reason = model_->unavailableReason(record);
        const bool already = reason.has_value();
        const std::string bundle = record.attributes.bundleId.value_or("");
        // The box has to exist before its row, whose constructor takes it, so it starts without a
        // parent and gets one just below.
        auto* tick = new QCheckBox;
        auto* row = new ImportRow(tick, listPage_);
        row->setObjectName(QStringLiteral("importRow"));
        tick->setParent(row);
        tick->setEnabled(!already);
        // The box has no text of its own, so a screen reader gets the app's name, or the bundle ID
        // when there is no name. With neither, the string is empty.
        tick->setAccessibleName(qs(record.attributes.name.value_or(bundle)));
        // The handler runs long after this loop, so it captures its own copy of the id rather than
        // a reference to the record.
        const std::string id = record.id;
        connect(tick, &QCheckBox::toggled, this, [this, id](bool on) { model_->setTicked(id, on); });
        ticks_[id] = tick;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(18, 7, 18, 7);
        line->setSpacing(12);
        line->addWidget(tick);
        auto* names = new QVBoxLayout;
        names->setSpacing(2);
        auto* name = plain(qs(record.attributes.name.value_or(bundle)),
                           designFont(calloutPoints, QFont::Medium), &DesignTokens::Palette::text, row);
        names->addWidget(name);
        auto* bundleLabel = plain(qs(bundle), designFont(11, QFont::Normal, FontDesign::monospaced),
                                  &DesignTokens::Palette::textDim, row);
        bundleLabel->setElideMode(Qt::ElideMiddle);
        names->addWidget(bundleLabel);
        line->addLayout(names, 1);
        line->addSpacing(8);
        if (already) {
            line->addWidget(new Badge(qs(*reason), row));
            auto* dim = new QGraphicsOpacityEffect(row);
            // The effect covers the row with all its children, so the name, the box and the badge
            // fade together.
            dim->setOpacity(0.55);
            row->setGraphicsEffect(dim);
        }
        rows_->addWidget(row);
    }
    // Takes the height left under a short list, so the rows stay at the top instead of spreading
    // out.
    rows_->addStretch(1);
}

// Brings every changing part of the view in line with the model. It can run at any time and any
// number of times, since it reads the model afresh and keeps only shownState_ and the row count
// between calls.
void ImportAppsView::refresh() {
    using State = ImportAppsModel::LoadState;
    const State state = model_->loadState();
    switch (state) {
        case State::idle:
        case State::loading:
            content_->setCurrentWidget(loadingPage_);
            break;
        case State::failed:
            failureText_->setText(qs(model_->failure()));
            content_->setCurrentWidget(failedPage_);
            break;
        case State::loaded:
            // Rows are rebuilt on entering the loaded state, which covers a reload, or when the
            // number of selectable apps differs. If 5 were selectable and 4 are now, the list is
            // made again with the new reason shown. Other changes, such as a tick, keep the
            // widgets.
            if (shownState_ != State::loaded || rowsSelectable_ != model_->selectableCount())
                fillRows();
            // Index 3 is the scroll area. listPage_ cannot be selected here because it lies inside
            // that area and is not itself a page of the stack.
            content_->setCurrentIndex(model_->apps().empty() ? content_->indexOf(emptyPage_) : 3);
            break;
    }
    // Stored after the switch, because the loaded case needs the state of the previous call.
    shownState_ = state;
    for (const auto& [id, tick] : ticks_) {
        // setChecked would emit toggled and send the value straight back to setTicked. Blocking
        // the box's signals keeps this a one-way copy from the model.
        const QSignalBlocker quiet(tick);
        tick->setChecked(model_->selected().contains(id));
    }
    toggleAll_->setVisible(model_->showsToggleAll());
    toggleAll_->setText(qs(model_->toggleAllTitle()));
    const auto& error = model_->importError();
    errorBox_->setVisible(error.has_value());
    error_->setText(error ? qs(*error) : QString());
    progress_->setVisible(model_->isImporting());
    // Until the model has a step to report, a general text stands in for it.
    progress_->setText(model_->importProgress().empty() ? QStringLiteral("Importing\u2026")
                                                        : qs(model_->importProgress()));
    import_->setText(qs(model_->importTitle()));
    import_->setEnabled(model_->canImport());
}

}  // namespace vantrel::app
