/*
 * Builds the whole form once in the constructor; after that, each edit of the term and each chip
 * toggle runs refresh(), which works out the count line, the note under the term and whether Add
 * is enabled. The chips themselves hold the selection, and selectedCountries() reads it from them
 * when it is needed. The Add button, Return in the term and Ctrl+Return in the notes all lead to
 * submit(), which takes the button's enabled state as its gate. From there the model either stores
 * the keyword and the sheet closes, or a failure message appears and the entries stay.
 */
#include "Vantrel/ASO/Views/AddKeywordSheet.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Vantrel/ASO/ASOWorkspaceModel.hpp"
#include "Vantrel/ASO/AddKeywordRules.hpp"
#include "Vantrel/ASO/Views/ASOTabLook.hpp"
#include "Vantrel/ASO/Views/CountryChip.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/FlowLayout.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace {

// The returned layout has no parent yet. The caller adds its inputs and passes it to
// form->addLayout(), which takes ownership and moves the widgets created with the sheet as parent
// onto the scrolled page.
QVBoxLayout* field(const QString& label, QWidget* parent) {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(4);
    layout->addWidget(
        new TokenLabel(label.toUpper(), sectionFont(10.5), &DesignTokens::Palette::textFaint, parent));
    return layout;
}

// A line that says something of what was typed, hidden until it has something to say.
TokenLabel* noteLine(const QString& name, DesignTokens::ColorRole role, QWidget* parent) {
    auto* line = new TokenLabel(QString(), designFont(10.5), role, parent);
    line->setObjectName(name);
    // The error line carries a message from the model, so Qt must not guess at rich text: a "<" in
    // it is shown as it is.
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    // An explicit hide() keeps the line hidden when the sheet is shown, until refresh() or
    // submit() makes it visible.
    line->hide();
    return line;
}

}  // namespace

AddKeywordSheet::AddKeywordSheet(ASOWorkspaceModel& model, const std::string& defaultCountry, QWidget* parent)
    : QDialog(parent), model_(model) {
    setObjectName(QStringLiteral("addKeywordSheet"));
    setWindowTitle(QStringLiteral("Track a new keyword"));
    setMinimumSize(540, 460);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->addWidget(new TokenLabel(QStringLiteral("Track a new keyword"), designFont(15, QFont::DemiBold),
                                     &DesignTokens::Palette::text, this));
    header->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // Push buttons in a dialog are auto-default, so Return in the term field would press one as
    // well. Cancel comes first and would close the sheet; Add is set the same way below, since
    // returnPressed already calls submit().
    cancel_->setAutoDefault(false);
    setButtonStyle(*cancel_, ButtonStyleKind::primaryGradient);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(cancel_);
    layout->addLayout(header);
    layout->addWidget(horizontalDivider(this));

    // The 62 storefront chips need more height than the sheet's least, so the form scrolls.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* formPage = new QWidget(scroll);
    auto* form = new QVBoxLayout(formPage);
    form->setContentsMargins(16, 16, 16, 16);
    form->setSpacing(14);
    auto* termField = field(QStringLiteral("Keyword or phrase"), this);
    term_ = new QLineEdit(this);
    term_->setPlaceholderText(QStringLiteral("e.g. interview prep"));
    connect(term_, &QLineEdit::textChanged, this, &AddKeywordSheet::refresh);
    connect(term_, &QLineEdit::returnPressed, this, &AddKeywordSheet::submit);
    termField->addWidget(term_);
    tracked_ = noteLine(QStringLiteral("addKeywordTracked"), &DesignTokens::Palette::warning, this);
    termField->addWidget(tracked_);
    form->addLayout(termField);

    auto* countries = field(QStringLiteral("Track in countries"), this);
    const auto common = aso::commonCountries(model_.app().sourceLocale);
    // Appends the chips it makes to the list passed in, common_ or others_, so chip() and
    // selectedCountries() can find them later. If defaultCountry matches no code, nothing is
    // ticked and Add stays disabled until the user picks a storefront.
    const auto makeGrid = [&](const QString& title, const std::vector<std::string>& codes,
                              std::vector<CountryChip*>& chips) {
        countries->addWidget(
            new TokenLabel(title.toUpper(), sectionFont(9.5), &DesignTokens::Palette::textFaint, this));
        auto* grid = new QWidget(this);
        auto* flow = new FlowLayout(6, 6, grid);
        for (const auto& code : codes) {
            auto* chip = new CountryChip(code, grid);
            // Ticked before toggled is connected. In the other order the default chip would call
            // refresh() here, while count_ and add_ do not point to anything yet.
            chip->setChecked(code == defaultCountry);
            connect(chip, &CountryChip::toggled, this, &AddKeywordSheet::refresh);
            flow->addWidget(chip);
            chips.push_back(chip);
        }
        countries->addWidget(grid);
    };
    makeGrid(QStringLiteral("Common"), common, common_);
    makeGrid(QStringLiteral("All countries"), aso::otherCountries(common), others_);
    auto* tip =
        new TokenLabel(QStringLiteral("Tip: pick all four English variants (US/GB/AU/CA) to capture rank "
                                      "deltas across regions for the same term."),
                       designFont(9.5), &DesignTokens::Palette::textFaint, this);
    tip->setWordWrap(true);
    countries->addWidget(tip);
    form->addLayout(countries);

    auto* notesField = field(QStringLiteral("Notes (optional)"), this);
    notes_ = new QPlainTextEdit(this);
    notes_->setPlaceholderText(QStringLiteral("why are you tracking this?"));
    // Tab moves on to the next control instead of putting a tab character into the notes.
    notes_->setTabChangesFocus(true);
    // The box is kept between about two and four lines of its own font, plus 14 pixels. With a
    // line spacing of 16 that is 46 to 78 pixels.
    const int line = notes_->fontMetrics().lineSpacing();
    notes_->setMinimumHeight(line * 2 + 14);
    notes_->setMaximumHeight(line * 4 + 14);
    // The filter sees key presses before the editor does, which is how Ctrl+Return can submit from
    // a field that otherwise takes Return as a new line.
    notes_->installEventFilter(this);
    notesField->addWidget(notes_);
    form->addLayout(notesField);
    error_ = noteLine(QStringLiteral("addKeywordError"), &DesignTokens::Palette::danger, this);
    form->addWidget(error_);
    scroll->setWidget(formPage);
    layout->addWidget(scroll, 1);
    layout->addWidget(horizontalDivider(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    count_ = new TokenLabel(QString(), designFont(10.5), &DesignTokens::Palette::textDim, this);
    footer->addWidget(count_);
    footer->addStretch(1);
    add_ = new QPushButton(QStringLiteral("Add"), this);
    add_->setObjectName(QStringLiteral("addKeywordConfirm"));
    add_->setAutoDefault(false);
    setButtonStyle(*add_, ButtonStyleKind::ship);
    connect(add_, &QPushButton::clicked, this, &AddKeywordSheet::submit);
    footer->addWidget(add_);
    layout->addLayout(footer);
    // Sets the first count, note and button state. It has to come after every widget it touches
    // has been created, and the footer's are the last of them.
    refresh();
}

// Compares codes exactly, including letter case, and returns null when no chip has the code, so
// callers must check.
CountryChip* AddKeywordSheet::chip(const std::string& code) const {
    for (const auto* list : {&common_, &others_})
        for (auto* chip : *list)
            if (chip->code() == code)
                return chip;
    return nullptr;
}

std::set<std::string> AddKeywordSheet::selectedCountries() const {
    std::set<std::string> selected;
    for (const auto* list : {&common_, &others_})
        for (auto* chip : *list)
            if (chip->isChecked())
                selected.insert(chip->code());
    return selected;
}

void AddKeywordSheet::refresh() {
    const auto selected = selectedCountries();
    count_->setText(aso::countriesSelectedLine(selected.size()));
    const std::string term = term_->text().toStdString();
    // The term is judged after cleaning, so input that cleans to nothing does not count as a term.
    // At least one ticked storefront is needed too.
    add_->setEnabled(!aso::cleanTerm(term).empty() && !selected.empty());
    const QString tracked = aso::alreadyTrackedLine(model_.trackedKeywords(), term, selected);
    tracked_->setText(tracked);
    tracked_->setVisible(!tracked.isEmpty());
}

void AddKeywordSheet::submit() {
    // The two keyboard routes do not pass through the button, so a disabled Add would not stop
    // them without this check.
    if (!add_->isEnabled())
        return;
    // Passes the term as typed; refresh() cleans it just to test for emptiness. A returned value
    // means the save failed and holds the reason.
    const auto failure = model_.addKeyword(term_->text().toStdString(), selectedCountries(),
                                           notes_->toPlainText().toStdString());
    if (failure) {
        error_->setText(QStringLiteral("Could not save the keyword: ") + *failure);
        error_->show();
        return;
    }
    accept();
}

void AddKeywordSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The term first: the header's Cancel comes earlier in the tab order, and a typed space would press it.
    term_->setFocus();
}

bool AddKeywordSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == notes_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Covers both the main Return key and the keypad's Enter. The Ctrl flag is tested on its
        // own because keypad keys also carry a keypad modifier, which an exact comparison would
        // reject.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers().testFlag(Qt::ControlModifier)) {
            submit();
            // Swallows the key even when submit() did nothing, so the editor never handles this
            // combination. Return without Ctrl goes on to the editor.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vantrel::app
