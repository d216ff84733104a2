/*
 * Builds the dialog that sends autocomplete prefixes through a sweep model and adds the ticked
 * terms to the workspace's tracker. The constructor makes every widget and wires the signals;
 * after that, state lives in the sweep model and the workspace, and the widgets are redrawn from
 * them. A new set of results goes through showResults(), which works out the tracked flags and
 * resets the list, while other model changes and edits to the prefixes go through refresh(). Ticks
 * travel from the list to the model and come back as a change, so the selected count, the Add
 * button and the rows agree. The storefront box is read anew at each sweep, add and tracked check.
 */
#include "Vantrel/ASO/Views/DiscoverKeywordsSheet.hpp"

#include <algorithm>

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Vantrel/ASO/ASOWorkspaceModel.hpp"
#include "Vantrel/ASO/AddKeywordRules.hpp"
#include "Vantrel/ASO/DiscoverRules.hpp"
#include "Vantrel/ASO/DiscoverSweepModel.hpp"
#include "Vantrel/ASO/Views/ASOTabLook.hpp"
#include "Vantrel/ASO/Views/DiscoverResultList.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace {

// Indexes into panels_, so the order here must match the order in which the constructor adds the
// pages: tips is 0, sweeping 1, ready 2, failed 3. A page inserted in one place only would make
// refresh() show the wrong one.
enum Panel { tipsPanel, sweepingPanel, readyPanel, failedPanel };

// Plain text is forced because some labels show text from outside, such as a typed prefix or a
// failure message; with Qt's automatic format, a "<b>" in it could be taken as markup.
TokenLabel* label(const QString& text, const QFont& font, DesignTokens::ColorRole role, QWidget* parent) {
    auto* made = new TokenLabel(text, font, role, parent);
    made->setTextFormat(Qt::PlainText);
    return made;
}

}  // namespace

DiscoverKeywordsSheet::DiscoverKeywordsSheet(ASOWorkspaceModel& workspace, const std::string& defaultCountry,
                                             std::shared_ptr<const Sleeper> sleeper, QWidget* parent)
    : QDialog(parent), workspace_(workspace) {
    setObjectName(QStringLiteral("discoverSheet"));
    setWindowTitle(QStringLiteral("Discover popular terms"));
    setMinimumSize(700, 560);
    const auto& services = workspace_.services();
    // Made before any widget, because the result list keeps a reference to it and several
    // connections below target it. Without a sleeper from the caller, the model gets a
    // RealSleeper; passing one lets the caller control the waiting.
    sweep_ =
        sleeper ? new DiscoverSweepModel(services.http, services.pool, std::move(sleeper), this)
                : new DiscoverSweepModel(services.http, services.pool, std::make_shared<RealSleeper>(), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap::fromImage(
        renderSymbol("magnifyingglass.circle", QSize(20, 20), paletteFor(*this).ship.qcolor())));
    header->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(QStringLiteral("Discover popular terms"), designFont(15, QFont::DemiBold),
                            &DesignTokens::Palette::text, this));
    auto* explanation =
        label(QStringLiteral("Sweeps Apple's autocomplete for each prefix and surfaces every "
                             "suggestion. The terms that surface are by definition what real users "
                             "search."),
              designFont(10.5), &DesignTokens::Palette::textDim, this);
    explanation->setWordWrap(true);
    titles->addWidget(explanation);
    header->addLayout(titles, 1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one would
    // then take Return. This is turned off on every button but Add, so that Return stays with Add.
    close->setAutoDefault(false);
    setButtonStyle(*close, ButtonStyleKind::primaryGradient);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);
    layout->addWidget(horizontalDivider(this));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(12);
    auto* input = new QVBoxLayout;
    input->setSpacing(6);
    auto* labelRow = new QHBoxLayout;
    labelRow->addWidget(label(QStringLiteral("PREFIXES (COMMA-SEPARATED, ≥ 2 CHARS)"),
                              designFont(9.5, QFont::DemiBold), &DesignTokens::Palette::textDim, this));
    labelRow->addStretch(1);
    country_ = new QComboBox(this);
    country_->setObjectName(QStringLiteral("discoverCountry"));
    country_->setFixedWidth(90);
    country_->setToolTip(QStringLiteral("Storefront to query — autocomplete results vary by country"));
    // Each item shows the code in upper case but carries the code as listed in its data, which is
    // what lookups and sweeps use.
    for (const char* code : aso::discoverCountries)
        country_->addItem(QString::fromLatin1(code).toUpper(), QString::fromLatin1(code));
    // findData() gives -1 for a country that is not in the list, and the first entry is then
    // chosen. The match is case-sensitive, so the default must be spelled as in discoverCountries.
    const int start = country_->findData(QString::fromStdString(defaultCountry));
    country_->setCurrentIndex(start >= 0 ? start : 0);
    // Connected only after the starting index is set: markTracked() uses results_, which does not
    // exist yet at this point of the constructor.
    connect(country_, &QComboBox::currentIndexChanged, this, &DiscoverKeywordsSheet::markTracked);
    labelRow->addWidget(country_);
    input->addLayout(labelRow);
    prefixes_ = new QPlainTextEdit(this);
    prefixes_->setObjectName(QStringLiteral("discoverPrefixes"));
    prefixes_->setPlaceholderText(QStringLiteral("e.g. study, flash, ai, quiz, pdf, note, exam"));
    // Tab moves on to the next control instead of putting a tab character among the prefixes.
    prefixes_->setTabChangesFocus(true);
    // The editor may be two to four text lines high, plus 14 pixels: with a line spacing of 16
    // that is 46 to 78.
    const int line = prefixes_->fontMetrics().lineSpacing();
    prefixes_->setMinimumHeight(line * 2 + 14);
    prefixes_->setMaximumHeight(line * 4 + 14);
    // The proposed prefixes go in before textChanged is connected, since refresh() touches labels,
    // buttons and panels that are created further down.
    prefixes_->setPlainText(QString::fromStdString(aso::seedPrefixes(workspace_.app().displayName)));
    // A plain text edit handles key presses itself, so Ctrl+Return has to be caught on its way to
    // the editor; see eventFilter().
    prefixes_->installEventFilter(this);
    connect(prefixes_, &QPlainTextEdit::textChanged, this, &DiscoverKeywordsSheet::refresh);
    input->addWidget(prefixes_);
    auto* sweepRow = new QHBoxLayout;
    sweepRow->setSpacing(8);
    sweepButton_ =
        new QPushButton(symbolIcon(QStringLiteral("arrow.clockwise.circle")), QStringLiteral("Sweep"), this);
    sweepButton_->setObjectName(QStringLiteral("discoverSweep"));
    sweepButton_->setAutoDefault(false);
    sweepButton_->setToolTip(QStringLiteral("Sweep (Ctrl+Return)"));
    setButtonStyle(*sweepButton_, ButtonStyleKind::primaryGradient);
    connect(sweepButton_, &QPushButton::clicked, this, &DiscoverKeywordsSheet::startSweep);
    sweepRow->addWidget(sweepButton_);
    prefixLine_ = label(QString(), designFont(10.5), &DesignTokens::Palette::textDim, this);
    sweepRow->addWidget(prefixLine_);
    sweepRow->addStretch(1);
    input->addLayout(sweepRow);
    body->addLayout(input);

    panels_ = new QStackedWidget(this);
    panels_->setObjectName(QStringLiteral("discoverPanels"));
    // Tips.
    auto* tips = new RoundedPanel(&DesignTokens::Palette::textDim, 0.06, std::nullopt, 8, panels_);
    auto* tipsLayout = new QVBoxLayout(tips);
    tipsLayout->setContentsMargins(12, 12, 12, 12);
    tipsLayout->setSpacing(6);
    tipsLayout->addWidget(
        label(QStringLiteral("Tips"), designFont(10.5, QFont::DemiBold), &DesignTokens::Palette::text, tips));
    for (const char* tip :
         {"• 2-char prefixes (\"st\", \"ai\") return broadest demand but miss your niche.",
          "• 4-6 char prefixes (\"study\", \"flashcard\") balance breadth and relevance.",
          "• A term that surfaces under multiple prefixes is a stronger signal than one that "
          "surfaces under just one."}) {
        auto* text = label(QString::fromUtf8(tip), designFont(10.5), &DesignTokens::Palette::textDim, tips);
        text->setWordWrap(true);
        tipsLayout->addWidget(text);
    }
    tipsLayout->addStretch(1);
    panels_->addWidget(tips);
    // Sweeping.
    auto* sweeping = new QWidget(panels_);
    auto* sweepingLayout = new QVBoxLayout(sweeping);
    sweepingLayout->setSpacing(8);
    progress_ = new QProgressBar(sweeping);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(6);
    sweepingLayout->addWidget(progress_);
    progressText_ = label(QString(), designFont(10.5, QFont::Normal, FontDesign::monospaced),
                          &DesignTokens::Palette::textDim, sweeping);
    progressText_->setObjectName(QStringLiteral("discoverProgress"));
    sweepingLayout->addWidget(progressText_);
    sweepingLayout->addStretch(1);
    panels_->addWidget(sweeping);
    // Ready.
    auto* ready = new QWidget(panels_);
    auto* readyLayout = new QVBoxLayout(ready);
    readyLayout->setContentsMargins(0, 0, 0, 0);
    readyLayout->setSpacing(8);
    auto* foundRow = new QHBoxLayout;
    found_ = label(QString(), designFont(10.5, QFont::DemiBold), &DesignTokens::Palette::text, ready);
    found_->setObjectName(QStringLiteral("discoverFound"));
    foundRow->addWidget(found_);
    foundRow->addStretch(1);
    selectAll_ = new QPushButton(QStringLiteral("Select all"), ready);
    selectNone_ = new QPushButton(QStringLiteral("Select none"), ready);
    for (auto* button : {selectAll_, selectNone_}) {
        button->setAutoDefault(false);
        setButtonStyle(*button, ButtonStyleKind::ghost);
        setControlSize(*button, ControlSize::small);
        foundRow->addWidget(button);
    }
    // Gathers the results now flagged as tracked and hands them to the model, so that they can be
    // left out of the selection. The flags are read by position, so the list's flags and the
    // model's results must be in the same order; markTracked() builds them that way. The set holds
    // the terms as the sweep spelled them, not their termKey() form.
    connect(selectAll_, &QPushButton::clicked, this, [this] {
        std::set<std::string> tracked;
        const auto& results = sweep_->results();
        for (std::size_t i = 0; i < results.size(); ++i)
            if (results_->isTracked(static_cast<int>(i)))
                tracked.insert(results[i].term);
        sweep_->selectAll(tracked);
    });
    connect(selectNone_, &QPushButton::clicked, sweep_, &DiscoverSweepModel::selectNone);
    readyLayout->addLayout(foundRow);
    auto* list = new RoundedPanel(&DesignTokens::Palette::textDim, 0.04, std::nullopt, 8, ready);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    results_ = new DiscoverResultList(*sweep_, list);
    // The list never changes the selection itself, having only a const reference to the model. A
    // click goes to the model, and the rows show the outcome when refresh() runs.
    connect(results_, &DiscoverResultList::ticked, sweep_, &DiscoverSweepModel::setSelected);
    listLayout->addWidget(results_);
    readyLayout->addWidget(list, 1);
    panels_->addWidget(ready);
    // Failed.
    auto* failed = new RoundedPanel(&DesignTokens::Palette::warning, 0.08, std::nullopt, 8, panels_);
    auto* failedLayout = new QVBoxLayout(failed);
    failedLayout->setContentsMargins(12, 12, 12, 12);
    failedLayout->setSpacing(8);
    failedLayout->addWidget(label(QStringLiteral("⚠ Sweep failed"), designFont(12, QFont::DemiBold),
                                  &DesignTokens::Palette::warning, failed));
    failure_ = label(QString(), designFont(10.5), &DesignTokens::Palette::textDim, failed);
    failure_->setObjectName(QStringLiteral("discoverFailure"));
    failure_->setWordWrap(true);
    failedLayout->addWidget(failure_);
    failedLayout->addStretch(1);
    panels_->addWidget(failed);
    body->addWidget(panels_, 1);
    // Kept outside the stacked panels, so a failed save is shown below the results and the user's
    // ticks stay in view. It takes no room while hidden.
    error_ = label(QString(), designFont(10.5), &DesignTokens::Palette::danger, this);
    error_->setObjectName(QStringLiteral("discoverError"));
    error_->setWordWrap(true);
    error_->hide();
    body->addWidget(error_);
    layout->addLayout(body, 1);
    layout->addWidget(horizontalDivider(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    footer->setSpacing(10);
    selectedLine_ = label(QString(), designFont(10.5), &DesignTokens::Palette::textDim, this);
    footer->addWidget(selectedLine_);
    footer->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setAutoDefault(false);
    setButtonStyle(*cancel_, ButtonStyleKind::primaryGradient);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel_);
    add_ = new QPushButton(this);
    add_->setObjectName(QStringLiteral("discoverAdd"));
    // The one default button of the dialog: Return adds the ticked terms. While nothing is ticked
    // it is disabled, and Return then adds nothing.
    add_->setDefault(true);
    setButtonStyle(*add_, ButtonStyleKind::ship);
    connect(add_, &QPushButton::clicked, this, &DiscoverKeywordsSheet::addSelected);
    footer->addWidget(add_);
    layout->addLayout(footer);

    // The slots are connected last because they use widgets from all over the constructor. The two
    // direct calls after them fill the labels, flags and buttons from the model's starting state,
    // for which no signal has reached the sheet.
    connect(sweep_, &DiscoverSweepModel::resultsChanged, this, &DiscoverKeywordsSheet::showResults);
    connect(sweep_, &DiscoverSweepModel::changed, this, &DiscoverKeywordsSheet::refresh);
    connect(&workspace_, &ASOWorkspaceModel::rowsReset, this, &DiscoverKeywordsSheet::markTracked);
    showResults();
    refresh();
}

// Reads the item's data rather than its text, which is upper-cased for display.
std::string DiscoverKeywordsSheet::currentCountry() const {
    return country_->currentData().toString().toStdString();
}

// Also reached by Ctrl+Return, which does not pass through the button. The button's enabled state,
// kept by refresh(), therefore serves as the check for both ways in: no sweep is running and at
// least one prefix is left after normalizing. An error from an earlier save is hidden only when a
// sweep really starts.
void DiscoverKeywordsSheet::startSweep() {
    if (!sweepButton_->isEnabled())
        return;
    error_->hide();
    sweep_->sweep(aso::parsedPrefixes(prefixes_->toPlainText().toStdString()), currentCountry());
}

// Saves the ticked terms for the storefront chosen at this moment. The dialog is accepted only if
// the workspace reports no failure; otherwise it stays open, with its ticks, for another try.
void DiscoverKeywordsSheet::addSelected() {
    const auto& selected = sweep_->selected();
    if (selected.empty())
        return;
    // Copied, not used in place: selected() is a reference to the model's own set, and a rowsReset
    // during the save would run markTracked(), which unselects terms.
    std::vector<std::string> terms(selected.begin(), selected.end());
    std::sort(terms.begin(), terms.end());  // stored in one order, whatever the set's
    const auto failure = workspace_.addDiscovered(terms, currentCountry());
    if (failure) {
        error_->setText(QStringLiteral("Could not save the keywords: ") + *failure);
        error_->show();
        return;
    }
    accept();
}

// Sets every control that depends on the phase, the prefixes or the selection from their present
// state, rather than from what has changed. It can therefore be called at any time and any number
// of times once the constructor has made the widgets.
void DiscoverKeywordsSheet::refresh() {
    using Phase = DiscoverSweepModel::Phase;
    const auto phase = sweep_->phase();
    // The count line and the Sweep button go by the normalized prefixes, so text that yields none,
    // such as an empty box, leaves the button disabled.
    const auto normalized =
        AutocompleteSweep::normalizedPrefixes(aso::parsedPrefixes(prefixes_->toPlainText().toStdString()));
    prefixLine_->setText(aso::prefixCountLine(normalized.size()));
    // Locked while sweeping, so the text on show remains the text the sweep was started with.
    prefixes_->setReadOnly(phase == Phase::sweeping);
    sweepButton_->setEnabled(phase != Phase::sweeping && !normalized.empty());
    const auto& progress = sweep_->progress();
    switch (phase) {
        case Phase::idle:
            panels_->setCurrentIndex(tipsPanel);
            break;
        case Phase::sweeping:
            panels_->setCurrentIndex(sweepingPanel);
            // QProgressBar shows a moving busy bar when its minimum and maximum are both 0. With a
            // total of 0 the range becomes 0 to 1, which draws an empty bar instead.
            progress_->setRange(0, std::max(1, progress.total));
            progress_->setValue(progress.done);
            // With 3 of 12 done and "study" as the current prefix this reads: 3/12 · probing
            // "study". Without a current prefix only "3/12" is shown.
            progressText_->setText(
                QStringLiteral("%1/%2").arg(progress.done).arg(progress.total) +
                (progress.current.empty()
                     ? QString()
                     : QStringLiteral(" · probing \"%1\"").arg(QString::fromStdString(progress.current))));
            break;
        case Phase::ready:
            panels_->setCurrentIndex(readyPanel);
            break;
        case Phase::failed:
            panels_->setCurrentIndex(failedPanel);
            failure_->setText(sweep_->failure());
            break;
    }
    // Runs in every phase, as a change reported by the model may be a tick; the visible rows are
    // then bound again to the new selection.
    results_->refreshRows();
    const auto count = sweep_->selected().size();
    // With nothing ticked the line is blank, while the button reads "Add 0 to tracker" and is
    // disabled.
    selectedLine_->setText(count ? QStringLiteral("%1 selected").arg(count) : QString());
    add_->setText(QStringLiteral("Add %1 to tracker").arg(count));
    add_->setEnabled(count > 0);
}

// The flags are renewed before the list goes back to its top, so its rows are not bound to the new
// results with flags that belonged to the old ones. The "s" is dropped only for exactly one term:
// "0 unique terms found", "1 unique term found".
void DiscoverKeywordsSheet::showResults() {
    const auto n = sweep_->results().size();
    found_->setText(
        QStringLiteral("%1 unique term%2 found").arg(n).arg(n == 1 ? QString() : QStringLiteral("s")));
    markTracked();
    results_->resultsChanged();
}

// Runs when the results, the storefront or the workspace's rows change, as each of these can alter
// which terms count as tracked. It builds one flag per result, in the results' order, because the
// list looks them up by row index.
void DiscoverKeywordsSheet::markTracked() {
    const auto tracked = aso::trackedTerms(workspace_.trackedKeywords(), currentCountry());
    const auto& results = sweep_->results();
    std::vector<bool> flags;
    // Holds the terms in the sweep's own spelling, since the selection is matched on that.
    // termKey() is used only for the lookup among the tracked keywords.
    std::vector<std::string> trackedResults;
    flags.reserve(results.size());
    for (const auto& result : results) {
        flags.push_back(tracked.count(aso::termKey(result.term)) > 0);
        if (flags.back())
            trackedResults.push_back(result.term);
    }
    // The flags reach the list before the terms are unselected: if that makes the model report a
    // change, refresh() binds the rows again and must find the new flags.
    results_->setTracked(std::move(flags));
    // Add would skip them, so they are neither ticked nor counted.
    sweep_->unselect(trackedResults);
}

bool DiscoverKeywordsSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == prefixes_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key and Key_Enter the one on the keypad. The modifier is tested
        // as a flag, not for equality, because a keypad press also carries KeypadModifier.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers().testFlag(Qt::ControlModifier)) {
            startSweep();
            // The key press ends here even if startSweep() did nothing, so neither the editor nor
            // the dialog acts on it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vantrel::app
