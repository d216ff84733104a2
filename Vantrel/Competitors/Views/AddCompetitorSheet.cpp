/*
 * A dialog that turns clicks and typing into calls on its model and repaints itself from the
 * model's signals. The show functions take no arguments from those signals: they read the model's
 * current state, so they can run at any time and in any order. The search and chart panes share
 * one construction, a bar of controls over a stack of placeholder, spinner and result rows, and
 * differ in which state fills them. The widgets must all exist before the first show function
 * runs, since their pointers are used unchecked. The model is told once when the sheet first
 * appears and again when it is destroyed.
 */
#include "Vantrel/Competitors/Views/AddCompetitorSheet.hpp"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Core/Foundation/Text.hpp"
#include "Vantrel/Competitors/Views/CompetitorResultRow.hpp"
#include "Vantrel/Competitors/Views/CompetitorViewParts.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

using namespace competitorviews;
using Mode = AddCompetitorModel::Mode;
using Kind = AddCompetitorModel::LoadingState::Kind;

namespace {

// The symbol, title and message of an empty or failed pane.
QWidget* statePlaceholder(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(8);
    layout->addStretch(1);
    // Symbol, title and message start empty; setPlaceholder fills them later and finds them by
    // their object names, so a name changed here must change there too.
    auto* symbol = new SymbolView(QString(), 32, &DesignTokens::Palette::textFaint, page);
    symbol->setObjectName(QStringLiteral("placeholderSymbol"));
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* title = plainLabel(QString(), designFont(13, QFont::DemiBold), &DesignTokens::Palette::text, page);
    title->setObjectName(QStringLiteral("placeholderTitle"));
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto* message = plainLabel(QString(), designFont(calloutPoints), &DesignTokens::Palette::textDim, page);
    message->setObjectName(QStringLiteral("placeholderMessage"));
    message->setParagraph(true);
    message->setAlignment(Qt::AlignCenter);
    message->setMaximumWidth(480);
    layout->addWidget(message, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

// `page` must come from statePlaceholder: the three children are looked up by name and used
// without a null check.
void setPlaceholder(QWidget* page, const char* symbol, const QString& title, const QString& message) {
    page->findChild<SymbolView*>(QStringLiteral("placeholderSymbol"))->setSymbol(QString::fromLatin1(symbol));
    page->findChild<TokenLabel*>(QStringLiteral("placeholderTitle"))->setText(title);
    page->findChild<TokenLabel*>(QStringLiteral("placeholderMessage"))->setText(message);
}

QWidget* loadingPane(const QString& label, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->addStretch(1);
    layout->addWidget(new Spinner(22, &DesignTokens::Palette::textDim, page), 0, Qt::AlignHCenter);
    // The search pane passes no label and shows the bare spinner; the chart pane passes one.
    if (!label.isEmpty())
        layout->addWidget(plainLabel(label, designFont(calloutPoints), &DesignTokens::Palette::textDim, page),
                          0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

// Returns the scroll area and hands the layout inside it back through `rows`, which is what
// refillRows later fills.
QScrollArea* resultsScroll(QVBoxLayout*& rows, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Takes up the spare height so that a short list stays at the top. Rows are inserted from
    // position 0, ahead of this stretch.
    rows->addStretch(1);
    scroll->setWidget(body);
    return scroll;
}

// A picker dressed as a chip; its label stays its accessible name.
QComboBox* chipPicker(const QString& name, QWidget* parent) {
    auto* picker = new QComboBox(parent);
    picker->setAccessibleName(name);
    // "Country" gives "countryPicker". Both panes have such a picker, so a search by this name has
    // to start from the pane, not from the dialog.
    picker->setObjectName(name.toLower() + QStringLiteral("Picker"));
    picker->setStyleSheet(QStringLiteral("QComboBox { border-radius: 10px; padding: 4px 8px; }"));
    return picker;
}

}  // namespace

AddCompetitorSheet::AddCompetitorSheet(CompetitorsController& controller, std::string defaultCountry,
                                       AppIconSource& icons, QWidget* parent)
    : QDialog(parent), model_(controller, std::move(defaultCountry)), icons_(icons) {
    setObjectName(QStringLiteral("addCompetitorSheet"));
    setWindowTitle(QStringLiteral("Track a competitor"));
    setMinimumSize(720, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    layout->addWidget(divider(this));
    layout->addWidget(makeModeSwitch());
    layout->addWidget(divider(this));
    panes_ = new QStackedWidget(this);
    // The order matters: search becomes page 0 and the chart page 1, the indexes the modeChanged
    // handler switches between.
    panes_->addWidget(makeSearchPane());
    panes_->addWidget(makeChartPane());
    layout->addWidget(panes_, 1);
    layout->addWidget(makeErrorBanner());

    connect(&model_, &AddCompetitorModel::searchChanged, this, &AddCompetitorSheet::showSearch);
    connect(&model_, &AddCompetitorModel::browseChanged, this, &AddCompetitorSheet::showChart);
    // Whether an app is tracked or in progress shows at the end of its row, and the same app can
    // be listed in both panes, so both are rebuilt.
    connect(&model_, &AddCompetitorModel::trackingChanged, this, [this] {
        showSearch();
        showChart();
    });
    connect(&model_, &AddCompetitorModel::errorChanged, this, &AddCompetitorSheet::showError);
    connect(&model_, &AddCompetitorModel::mismatchChanged, this, &AddCompetitorSheet::showMismatch);
    connect(&model_, &AddCompetitorModel::modeChanged, this, [this] {
        panes_->setCurrentIndex(model_.mode() == Mode::search ? 0 : 1);
        // setChecked does not emit idClicked, so following the model here does not call setMode
        // again.
        modes_->button(static_cast<int>(model_.mode()))->setChecked(true);
    });
    // Signals only report later changes, so the widgets are brought to the model's starting state
    // by hand. No such call is needed for the mode, whose button is checked when it is made.
    showSearch();
    showChart();
    showError();
}

// Runs in the destructor body, while the child widgets still exist, so a signal the model raises
// on the way out still finds them.
AddCompetitorSheet::~AddCompetitorSheet() {
    model_.disappear();
}

void AddCompetitorSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again after being hidden; the flag keeps
    // appear() and the focus change to the first one.
    if (!appeared_) {
        appeared_ = true;
        model_.appear();
        searchField_->setFocus();
    }
}

QWidget* AddCompetitorSheet::makeHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(10);
    row->addWidget(new SymbolView(QStringLiteral("plus.rectangle.on.rectangle"), 18,
                                  &DesignTokens::Palette::ship, header));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(plainLabel(QStringLiteral("Track a competitor"), designFont(15, QFont::DemiBold),
                                 &DesignTokens::Palette::text, header));
    auto* explanation =
        plainLabel(QStringLiteral("Search by name, or browse charts by category. Pick any app \u2014 "
                                  "we'll fetch its full metadata in the background."),
                   designFont(10.5), &DesignTokens::Palette::textDim, header);
    explanation->setWordWrap(true);
    titles->addWidget(explanation);
    row->addLayout(titles, 1);
    auto* close = new QPushButton(QStringLiteral("Close"), header);
    close->setObjectName(QStringLiteral("closeSheet"));
    // Push buttons in a QDialog are auto-default unless told otherwise. Return in the search field
    // would then press Close instead of just submitting the search.
    close->setAutoDefault(false);
    close->setDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    return header;
}

QWidget* AddCompetitorSheet::makeModeSwitch() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(0);
    // The button ids are the Mode values themselves, so a clicked id casts straight back to a Mode
    // and modeChanged can find its button by the same number.
    modes_ = new QButtonGroup(this);
    modes_->setExclusive(true);
    const std::tuple<Mode, const char*, const char*> segments[] = {
        {Mode::search, "Search", "magnifyingglass"}, {Mode::browse, "Browse charts", "chart.bar.fill"}};
    for (const auto& [mode, title, symbol] : segments) {
        auto* segment = textButton(QString::fromLatin1(title), symbol, bar);
        segment->setObjectName(QStringLiteral("mode-") +
                               QString::fromLatin1(mode == Mode::search ? "search" : "browse"));
        segment->setCheckable(true);
        segment->setChecked(mode == model_.mode());
        modes_->addButton(segment, static_cast<int>(mode));
        row->addWidget(segment, 1);
    }
    connect(modes_, &QButtonGroup::idClicked, this,
            [this](int id) { model_.setMode(static_cast<Mode>(id)); });
    return bar;
}

// Both panes get one of these, and both write the model's single browse country, so there is no
// separate country for the search.
QComboBox* AddCompetitorSheet::countryPicker(QWidget* parent) {
    auto* picker = chipPicker(QStringLiteral("Country"), parent);
    // The item shows the code in capitals but carries it unchanged as data: a code "us" would read
    // "US" and still be found by findData("us").
    for (const auto& code : AddCompetitorModel::storeCountries())
        picker->addItem(qt(text::uppercased(code)), qt(code));
    // `activated` fires for the user's choice only, not for setCurrentIndex, so the show functions
    // can set the pickers without calling back into the model.
    connect(picker, &QComboBox::activated, this, [this, picker](int index) {
        model_.setBrowseCountry(picker->itemData(index).toString().toStdString());
    });
    return picker;
}

// Fills `parts` for the caller, who adds its own controls to the still empty bar. `parts` may be a
// local: the widgets belong to their Qt parents and outlive it.
QWidget* AddCompetitorSheet::makePane(Pane& parts, const QString& loadingText) {
    auto* pane = new QWidget(this);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    parts.bar = new QHBoxLayout;
    parts.bar->setContentsMargins(16, 10, 16, 10);
    parts.bar->setSpacing(10);
    layout->addLayout(parts.bar);
    layout->addWidget(divider(pane));
    parts.content = new QStackedWidget(pane);
    parts.placeholder = statePlaceholder(parts.content);
    // The order of these three pages fixes the indexes showSearch and showChart use: 0
    // placeholder, 1 spinner, 2 results.
    parts.content->addWidget(parts.placeholder);
    parts.content->addWidget(loadingPane(loadingText, parts.content));
    parts.content->addWidget(resultsScroll(parts.rows, parts.content));
    layout->addWidget(parts.content, 1);
    return pane;
}

QWidget* AddCompetitorSheet::makeSearchPane() {
    Pane parts;
    auto* pane = makePane(parts, QString());
    auto* bar = parts.bar;
    searchContent_ = parts.content;
    searchPlaceholder_ = parts.placeholder;
    searchRows_ = parts.rows;
    bar->addWidget(
        new SymbolView(QStringLiteral("magnifyingglass"), 14, &DesignTokens::Palette::textDim, pane));
    searchField_ = new QLineEdit(pane);
    searchField_->setObjectName(QStringLiteral("competitorSearch"));
    searchField_->setPlaceholderText(QStringLiteral("Search by app name (e.g. Lumenote)"));
    searchField_->setFrame(false);
    // `textEdited` reports typing but not setText, so only the user's own edits reach the model as
    // a new term.
    connect(searchField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setSearchTerm(text.toStdString()); });
    connect(searchField_, &QLineEdit::returnPressed, this, [this] { model_.submitSearch(); });
    bar->addWidget(searchField_, 1);
    searchSpinner_ = new Spinner(14, &DesignTokens::Palette::textDim, pane);
    bar->addWidget(searchSpinner_);
    searchCountry_ = countryPicker(pane);
    searchCountry_->setFixedWidth(90);
    bar->addWidget(searchCountry_);
    return pane;
}

QWidget* AddCompetitorSheet::makeChartPane() {
    Pane parts;
    auto* pane = makePane(parts, QStringLiteral("Loading chart\u2026"));
    auto* bar = parts.bar;
    chartContent_ = parts.content;
    chartPlaceholder_ = parts.placeholder;
    chartRows_ = parts.rows;
    kindPicker_ = chipPicker(QStringLiteral("Kind"), pane);
    const std::pair<ChartKind, const char*> kinds[] = {{ChartKind::topFree, "Top Free"},
                                                       {ChartKind::topPaid, "Top Paid"},
                                                       {ChartKind::topGrossing, "Top Grossing"}};
    // Each item carries its ChartKind as an int, which the handler casts back and showChart looks
    // up to select the current kind.
    for (const auto& [kind, title] : kinds)
        kindPicker_->addItem(QString::fromLatin1(title), static_cast<int>(kind));
    connect(kindPicker_, &QComboBox::activated, this, [this](int index) {
        model_.setBrowseKind(static_cast<ChartKind>(kindPicker_->itemData(index).toInt()));
    });
    bar->addWidget(kindPicker_);
    chartCountry_ = countryPicker(pane);
    bar->addWidget(chartCountry_);
    genrePicker_ = chipPicker(QStringLiteral("Category"), pane);
    for (const AppStoreGenre genre : allAppStoreGenres())
        genrePicker_->addItem(qt(std::string(displayName(genre))), rawValue(genre));
    connect(genrePicker_, &QComboBox::activated, this, [this](int index) {
        // The raw value is turned back into a genre, and one that matches no genre leaves the
        // model as it is.
        if (const auto genre = appStoreGenreFromRawValue(genrePicker_->itemData(index).toInt()))
            model_.setBrowseGenre(*genre);
    });
    bar->addWidget(genrePicker_);
    bar->addStretch(1);
    auto* reload = textButton(QStringLiteral("Reload"), "arrow.clockwise", pane);
    reload->setObjectName(QStringLiteral("reloadChart"));
    connect(reload, &QPushButton::clicked, this, [this] { model_.loadChart(); });
    bar->addWidget(reload);
    return pane;
}

QWidget* AddCompetitorSheet::makeErrorBanner() {
    // The divider and the banner share this one widget, so hiding it removes both and gives their
    // height back to the panes.
    errorArea_ = new QWidget(this);
    auto* column = new QVBoxLayout(errorArea_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(divider(errorArea_));
    auto* banner = new RoundedPanel(&DesignTokens::Palette::warning, 0.1, std::nullopt, 0, errorArea_);
    banner->setObjectName(QStringLiteral("trackErrorBanner"));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);
    row->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 14,
                                  &DesignTokens::Palette::warning, banner));
    errorText_ = plainLabel(QString(), designFont(calloutPoints), &DesignTokens::Palette::text, banner);
    errorText_->setObjectName(QStringLiteral("trackError"));
    errorText_->setParagraph(true);
    row->addWidget(errorText_, 1);
    auto* close = symbolOnlyButton("xmark.circle.fill", QStringLiteral("Dismiss"), banner);
    connect(close, &QPushButton::clicked, this, [this] { model_.dismissError(); });
    row->addWidget(close);
    column->addWidget(banner);
    return errorArea_;
}

// Rebuilds the whole list from the model rather than patching it. Search results and chart entries
// are different types, so both are first turned into ResultRowContent and then share the loop that
// makes the rows.
void AddCompetitorSheet::refillRows(QVBoxLayout* list, bool search) {
    clearLayout(*list, 1);
    std::vector<ResultRowContent> contents;
    if (search) {
        for (const auto& result : model_.searchResults())
            contents.push_back(ResultRowContent::from(result));
    } else {
        for (const auto& entry : model_.browseResults())
            contents.push_back(ResultRowContent::from(entry));
    }
    // Each result takes two places, its row and a divider: the first gets 0 and 1, the second 2
    // and 3, and the stretch stays behind them.
    int position = 0;
    for (const auto& content : contents) {
        const auto end =
            competitors::endCell(model_.isTracked(content.appId), model_.isInProgress(content.appId));
        auto* row = new CompetitorResultRow(content, end, icons_, list->parentWidget());
        // The id and name are captured by value because `contents` is gone when this function
        // returns, long before a click.
        connect(row, &CompetitorResultRow::trackRequested, this,
                [this, appId = content.appId, name = content.name] { model_.track(appId, name); });
        list->insertWidget(position++, row);
        list->insertWidget(position++, divider(list->parentWidget()));
    }
}

void AddCompetitorSheet::showSearch() {
    const auto& state = model_.searchState();
    searchSpinner_->setVisible(state.kind == Kind::loading);
    const bool hasResults = !model_.searchResults().empty();
    switch (state.kind) {
        case Kind::idle:
            setPlaceholder(
                searchPlaceholder_, "magnifyingglass", QStringLiteral("Type a name to search"),
                QStringLiteral("We use Apple's iTunes Search API to find matching apps in seconds."));
            searchContent_->setCurrentIndex(0);
            break;
        case Kind::loading:
            // Earlier results stay on screen during a new search, with the small spinner in the
            // bar showing the activity; the full spinner page appears only when there is nothing
            // to keep.
            searchContent_->setCurrentIndex(hasResults ? 2 : 1);
            break;
        case Kind::ready:
            // Set even when there are results, but seen only when there are none, as page 2 then
            // covers it.
            setPlaceholder(searchPlaceholder_, "questionmark.circle", QStringLiteral("No matches"),
                           QStringLiteral("Try a shorter query, or check the country filter."));
            searchContent_->setCurrentIndex(hasResults ? 2 : 0);
            break;
        case Kind::failed:
            setPlaceholder(searchPlaceholder_, "exclamationmark.triangle.fill",
                           QStringLiteral("Search failed"), qt(state.message));
            searchContent_->setCurrentIndex(0);
            break;
    }
    refillRows(searchRows_, true);
    // findData gives -1 for a country that is not in the list, and setting -1 leaves the picker
    // without a selection.
    const int index = searchCountry_->findData(qt(model_.browseCountry()));
    searchCountry_->setCurrentIndex(index);
}

void AddCompetitorSheet::showChart() {
    const auto& state = model_.browseState();
    switch (state.kind) {
        // Idle looks the same as loading here, and unlike in the search pane the earlier rows are
        // hidden while a new chart loads.
        case Kind::idle:
        case Kind::loading:
            chartContent_->setCurrentIndex(1);
            break;
        case Kind::ready:
            setPlaceholder(
                chartPlaceholder_, "chart.bar", QStringLiteral("Empty chart"),
                QStringLiteral(
                    "Apple returned no apps for this combo. Try a different category or country."));
            chartContent_->setCurrentIndex(model_.browseResults().empty() ? 0 : 2);
            break;
        case Kind::failed:
            setPlaceholder(chartPlaceholder_, "exclamationmark.triangle.fill",
                           QStringLiteral("Couldn't load chart"), qt(state.message));
            chartContent_->setCurrentIndex(0);
            break;
    }
    refillRows(chartRows_, false);
    // The pickers follow the model, not the last click. Each lookup must use the same form of
    // value the items were filled with, or nothing is selected.
    kindPicker_->setCurrentIndex(kindPicker_->findData(static_cast<int>(model_.browseKind())));
    chartCountry_->setCurrentIndex(chartCountry_->findData(qt(model_.browseCountry())));
    genrePicker_->setCurrentIndex(genrePicker_->findData(rawValue(model_.browseGenre())));
}

// Serves for showing and hiding alike: without an error the area disappears and its text is
// emptied.
void AddCompetitorSheet::showError() {
    errorArea_->setVisible(model_.lastError().has_value());
    errorText_->setText(qt(model_.lastError().value_or("")));
}

void AddCompetitorSheet::showMismatch() {
    // Any earlier question goes first, even if no new one follows. It is disconnected before
    // close(), because closing emits `finished`, which would otherwise reach the model as a
    // refusal.
    if (question_) {
        question_->disconnect(this);
        question_->close();
        question_->deleteLater();
    }
    const auto& mismatch = model_.pendingGenreMismatch();
    if (!mismatch)
        return;
    question_ =
        new QMessageBox(QMessageBox::Question, QStringLiteral("Different category \u2014 track anyway?"),
                        qt(model_.mismatchMessage(*mismatch)), QMessageBox::NoButton, this);
    question_->setObjectName(QStringLiteral("genreMismatch"));
    // Keeps characters such as < and & in the message literal instead of letting Qt guess at rich
    // text.
    question_->setTextFormat(Qt::PlainText);
    auto* anyway = question_->addButton(QStringLiteral("Track anyway"), QMessageBox::AcceptRole);
    auto* cancel = question_->addButton(QMessageBox::Cancel);
    // Escape and closing the box count as Cancel, so they answer the model with false, while
    // Return takes the default "Track anyway".
    question_->setEscapeButton(cancel);
    question_->setDefaultButton(anyway);
    question_->setWindowModality(Qt::WindowModal);
    connect(question_, &QMessageBox::finished, this, [this, anyway, box = question_.data()] {
        // An answer counts only from the box now on display; one that has been replaced is
        // ignored.
        if (box != question_)
            return;
        // Cleared before the model is answered, since the answer may raise mismatchChanged and
        // enter showMismatch again, which must not find this finished box.
        question_ = nullptr;
        box->deleteLater();
        // `box` can still be asked here, as deleteLater only deletes it once control is back in
        // the event loop.
        model_.answerMismatch(box->clickedButton() == anyway);
    });
    // Returns at once, unlike exec(); the answer arrives through `finished` above.
    question_->open();
}

}  // namespace vantrel::app
