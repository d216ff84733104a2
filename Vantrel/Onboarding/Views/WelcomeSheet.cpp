/*
 * Walks a new user through three pages, with footer buttons, progress capsules and a primary
 * button that change with the page. The constructor builds all the widgets once and then calls go,
 * the single place that changes the step. What the user types, drops or picks goes to the key
 * model, whose change signals call refresh, and refresh copies step and model state back into the
 * widgets. Entering the key page can start a check by itself, at once or after the model has
 * finished loading. Accepting or rejecting the sheet ends in done, which cancels a running check
 * first.
 */
#include "Vantrel/Onboarding/Views/WelcomeSheet.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/SymbolButton.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Onboarding/Views/WorkspaceVisual.hpp"
#include "Vantrel/Settings/Views/ASCKeyGuideSheet.hpp"
#include "Vantrel/Settings/Views/SettingsForm.hpp"

namespace vantrel::app {

namespace {

using P = DesignTokens::Palette;
using Kind = ASCSettingsViewModel::ValidationStatus::Kind;

constexpr double largeTitlePoints = 26;
constexpr double title2Points = 17;

// One capsule per step; the current one long and in the accent colour.
class StepProgress : public QWidget {
public:
    // 22 + 8 + 8 plus two gaps of 7 makes 52, the same total whichever step is current. The sum
    // counts three steps, so a longer activationSteps would be painted past the edge until it is
    // widened here.
    explicit StepProgress(QWidget* parent) : QWidget(parent) { setFixedSize(22 + 8 + 8 + 2 * 7, 8); }
    void setStep(ActivationStep step) {
        step_ = step;
        update();
    }

protected:
    // Each capsule starts 7 after the end of the one before. With the middle step current they
    // start at 0, 15 and 44, and the last ends at 52, the widget's full width.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        double x = 0;
        for (const auto step : activationSteps) {
            const bool current = step == step_;
            const double w = current ? 22 : 8;
            QColor color = current ? paletteFor(*this).ship.qcolor() : palette().color(QPalette::WindowText);
            if (!current)
                color.setAlphaF(0.25f * 0.6f);
            painter.setBrush(color);
            painter.drawRoundedRect(QRectF(x, 0, w, 8), 4, 4);
            x += w + 7;
        }
    }

private:
    ActivationStep step_ = ActivationStep::intro;
};

// The closing page's emblem: a tinted circle with a seal.
class Emblem : public QWidget {
public:
    explicit Emblem(QWidget* parent) : QWidget(parent) { setFixedSize(96, 96); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor top = paletteFor(*this).ship.qcolor();
        QColor bottom = top;
        top.setAlphaF(0.25f);
        bottom.setAlphaF(0.05f);
        QLinearGradient fill(0, 0, 0, 96);
        fill.setColorAt(0, top);
        fill.setColorAt(1, bottom);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(rect());
        paintSymbol(painter, QRectF(24, 24, 48, 48), "checkmark.seal.fill", paletteFor(*this).ship.qcolor());
    }
};

// The footer band on the window colour, with a divider along its top.
class FooterBand : public QWidget {
public:
    explicit FooterBand(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor fill = palette().color(QPalette::AlternateBase);
        fill.setAlphaF(0.45f);
        painter.fillRect(rect(), fill);
        painter.fillRect(QRectF(0, 0, width(), 1), paletteFor(*this).border.qcolor());
    }
};

// The parent may be null when the caller puts the button in a layout straight away, as leftAligned
// does: the widget that carries the layout then becomes its parent.
QPushButton* plainButton(const QString& text, QWidget* parent) {
    auto* button = formButton(text, {}, ButtonStyleKind::ghost, parent);
    button->setFlat(true);
    return button;
}

// A footer button kept at its own width on the left of its page of the footer.
QWidget* leftAligned(QPushButton* button) {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    layout->addStretch(1);
    return holder;
}

}  // namespace

// Keeps references to the picker and the desktop services, so both must outlive the sheet. The
// order of the body matters: model, then pages and footer, then signal connections, then the first
// go, because refresh uses widgets from all three pages and expects them to exist.
WelcomeSheet::WelcomeSheet(ASCSettingsViewModel::Dependencies model, FilePicker& files,
                           DesktopServices& desktop, std::function<void()> onAddFirstApp, QWidget* parent)
    : QDialog(parent), files_(files), desktop_(desktop), onAddFirstApp_(std::move(onAddFirstApp)) {
    setObjectName(QStringLiteral("welcome"));
    setWindowTitle(QStringLiteral("Welcome to Vantrel"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(760, 580);
    // A child of the sheet, so it is deleted with it. Made before the pages, because makeKeyStep
    // connects its fields straight to this object.
    model_ = new ASCSettingsViewModel(std::move(model), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 14, 16, 0);
    badgeSymbol_ = new SymbolView(QStringLiteral("sparkles"), 11, &P::ship, header);
    QFont badgeFont = designFont(10, QFont::Bold, FontDesign::monospaced);
    badgeFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    badgeText_ = new TokenLabel({}, badgeFont, &P::ship, header);
    headerLayout->addWidget(badgeSymbol_);
    headerLayout->addSpacing(6);
    headerLayout->addWidget(badgeText_);
    headerLayout->addStretch(1);
    auto* closeSymbol = new SymbolButton(
        QStringLiteral("xmark.circle.fill"), 18, QSize(22, 22),
        [](const QWidget& w) { return paletteFor(w).textFaint.qcolor(); }, header);
    closeSymbol->setToolTip(QStringLiteral("Close (Esc)"));
    headerLayout->addWidget(closeSymbol);
    connect(closeSymbol, &QAbstractButton::clicked, this, &QDialog::reject);
    close_ = closeSymbol;
    layout->addWidget(header);

    // go uses the step's numeric value as the page index, so pages must be added in the order of
    // ActivationStep's values. A step added or moved there needs the same change here and in
    // secondary_.
    pages_ = new QStackedWidget(this);
    pages_->addWidget(makeIntro());
    pages_->addWidget(makeKeyStep());
    pages_->addWidget(makeReady());
    auto* content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(36, 8, 36, 16);
    contentLayout->addWidget(pages_);
    layout->addWidget(content, 1);

    auto* footer = new FooterBand(this);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(36, 18, 36, 18);
    // One page of left-hand buttons per step, in the same order as pages_. A stacked widget asks
    // for the room of its largest page, so its size hint stays the same when the step changes.
    secondary_ = new QStackedWidget(footer);
    {
        auto* skip = plainButton(QStringLiteral("Skip tour"), nullptr);
        connect(skip, &QPushButton::clicked, this, &QDialog::reject);
        secondary_->addWidget(leftAligned(skip));
        auto* pair = new QWidget;
        auto* pairLayout = new QHBoxLayout(pair);
        pairLayout->setContentsMargins(0, 0, 0, 0);
        pairLayout->setSpacing(14);
        auto* backButton = plainButton(QStringLiteral("Back"), pair);
        auto* later = plainButton(QStringLiteral("I'll connect later"), pair);
        later->setToolTip(
            QStringLiteral("Look around first. Settings → App Store Connect has the same form whenever "
                           "you're ready."));
        pairLayout->addWidget(backButton);
        pairLayout->addWidget(later);
        pairLayout->addStretch(1);
        // step_ is read when the button is pressed, not when it is connected, so back works from
        // the step then shown.
        connect(backButton, &QPushButton::clicked, this, [this] { go(back(step_)); });
        connect(later, &QPushButton::clicked, this, [this] { go(ActivationStep::ready); });
        secondary_->addWidget(pair);
        auto* explore = plainButton(QStringLiteral("I'll explore on my own"), nullptr);
        connect(explore, &QPushButton::clicked, this, &QDialog::reject);
        secondary_->addWidget(leftAligned(explore));
    }
    footerLayout->addWidget(secondary_);
    footerLayout->addStretch(1);
    progress_ = new StepProgress(footer);
    footerLayout->addWidget(progress_);
    footerLayout->addStretch(1);
    primary_ = formButton(QStringLiteral("Next"), {}, ButtonStyleKind::solid, footer);
    setControlSize(*primary_, ControlSize::large);
    primary_->setDefault(true);
    primary_->setLayoutDirection(Qt::RightToLeft);  // the arrow after the text on the first two pages
    connect(primary_, &QPushButton::clicked, this, &WelcomeSheet::primaryPressed);
    footerLayout->addWidget(primary_);
    layout->addWidget(footer);

    // One loop works because these signals share a signature, which gives the braced list a single
    // element type. Any of them updates the whole sheet, so refresh must give the same result when
    // repeated.
    for (auto signal :
         {&ASCSettingsViewModel::statusChanged, &ASCSettingsViewModel::keyIDChanged,
          &ASCSettingsViewModel::issuerIDChanged, &ASCSettingsViewModel::hasPrivateKeyChanged,
          &ASCSettingsViewModel::privateKeyFileNameChanged, &ASCSettingsViewModel::stateChanged})
        connect(model_, signal, this, &WelcomeSheet::refresh);
    // A second connection for this signal. Qt calls slots in the order they were connected, so
    // refresh has already shown the loaded fields when the check starts.
    connect(model_, &ASCSettingsViewModel::stateChanged, this, &WelcomeSheet::checkOnEntryOnceRead);
    // Last, since go calls refresh and needs the widgets made above. It also fills the badge,
    // which starts empty.
    go(ActivationStep::intro);
}

QWidget* WelcomeSheet::makeIntro() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(32);
    layout->addWidget(new WorkspaceVisual(page), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(14);
    column->addStretch(1);
    column->addWidget(formLabel(QStringLiteral("Ship App Store releases\nfrom your desktop."),
                                largeTitlePoints, QFont::Bold, &P::text, page, true));
    column->addWidget(
        formLabel(QStringLiteral("One window for every app: where each release stands, metadata in every "
                                 "locale, screenshots, builds and the submit button."),
                  calloutPoints, QFont::Normal, &P::textDim, page, true));
    column->addSpacing(4);
    // The symbol names are plain ASCII and are read as Latin-1, but the texts can hold characters
    // such as the long dash, so they must go through fromUtf8 or they would show garbled.
    const std::pair<const char*, const char*> bullets[] = {
        {"point.3.connected.trianglepath.dotted", "A pipeline per release — you always know what's next"},
        {"globe", "Metadata across every locale, AI-translated"},
        {"wand.and.stars", "Screenshots without Figma, builds without Xcode's Organizer"},
    };
    auto* list = new QVBoxLayout;
    list->setSpacing(10);
    for (const auto& [symbol, text] : bullets) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* icon = new SymbolView(QString::fromLatin1(symbol), 15, &P::ship, page);
        icon->setFixedWidth(20);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(formLabel(QString::fromUtf8(text), calloutPoints, QFont::Normal, &P::text, page, true),
                       1);
        list->addLayout(row);
    }
    column->addLayout(list);
    column->addStretch(1);
    layout->addLayout(column, 1);
    return page;
}

QWidget* WelcomeSheet::makeKeyStep() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(formLabel(QStringLiteral("Connect App Store Connect"), title2Points, QFont::Bold,
                                 &P::text, page, true));
    heading->addWidget(formLabel(
        QStringLiteral("Vantrel talks to Apple's official API with your own key. Create one under "
                       "App Store Connect → Users and Access → Integrations → App Store Connect API "
                       "(role App Manager or Admin), download the .p8 once, and paste the ids "
                       "here. Nothing leaves your computer except calls to Apple."),
        calloutPoints, QFont::Normal, &P::textDim, page, true));
    layout->addLayout(heading);

    auto* guide = formButton(QStringLiteral("Show me where to find these"),
                             QStringLiteral("questionmark.circle.fill"), ButtonStyleKind::ghost, page);
    connect(guide, &QPushButton::clicked, this, [this] {
        // The guide lives on the stack and exec runs its own event loop, so the lambda returns
        // only after the guide is closed.
        ASCKeyGuideSheet sheet(desktop_, this);
        sheet.exec();
    });
    layout->addWidget(guide, 0, Qt::AlignLeft);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(formLabel(QStringLiteral("Key ID"), calloutPoints, QFont::Normal, &P::textDim, page), 0,
                    0);
    keyField_ = new QLineEdit(page);
    keyField_->setPlaceholderText(QStringLiteral("e.g. 2X9AB7C4DE"));
    grid->addWidget(keyField_, 0, 1);
    grid->addWidget(formLabel(QStringLiteral("Issuer ID"), calloutPoints, QFont::Normal, &P::textDim, page),
                    1, 0);
    issuerField_ = new QLineEdit(page);
    issuerField_->setPlaceholderText(QStringLiteral("UUID from App Store Connect"));
    grid->addWidget(issuerField_, 1, 1);
    grid->addWidget(formLabel(QStringLiteral("Private key"), calloutPoints, QFont::Normal, &P::textDim, page),
                    2, 0);
    // The zone only reports what was dropped. A key file goes to the model for import; a wrong
    // type becomes an invalid status built from the extension, shown in the same row as a failed
    // check. Other kinds are ignored.
    dropZone_ = new KeyFileDropZone(
        [this](const KeyFileDrop& drop) {
            if (drop.kind == KeyFileDrop::Kind::import) {
                model_->importPrivateKey(drop.path);
            } else if (drop.kind == KeyFileDrop::Kind::wrongType) {
                model_->setStatus(ASCSettingsViewModel::ValidationStatus::invalid(
                    onboardingWrongFileMessage(drop.extension)));
            }
        },
        true, page);
    auto* zone = new QHBoxLayout(dropZone_);
    zone->setContentsMargins(8, 6, 8, 6);
    zone->setSpacing(8);
    keySeal_ = new SymbolView(QStringLiteral("seal.fill"), 13, &P::success, dropZone_);
    keyName_ = new TokenLabel({}, designFont(calloutPoints, QFont::Normal, FontDesign::monospaced), &P::text,
                              dropZone_);
    // A file name is outside text, so it must not be read as rich text. Eliding in the middle
    // keeps both its start and its ending in view.
    keyName_->setTextFormat(Qt::PlainText);
    keyName_->setElideMode(Qt::ElideMiddle);
    dropHint_ = formLabel(QStringLiteral("Drag a .p8 file or click"), calloutPoints, QFont::Normal,
                          &P::textDim, dropZone_);
    fileButton_ = formButton({}, {}, std::nullopt, dropZone_);
    setControlSize(*fileButton_, ControlSize::small);
    connect(fileButton_, &QPushButton::clicked, this, &WelcomeSheet::chooseFile);
    zone->addWidget(keySeal_);
    zone->addWidget(keyName_);
    zone->addWidget(dropHint_);
    zone->addWidget(fileButton_);
    zone->addStretch(1);
    grid->addWidget(dropZone_, 2, 1);
    grid->setColumnStretch(1, 1);
    auto* form = new QVBoxLayout;
    form->setSpacing(10);
    form->addLayout(grid);
    form->addSpacing(4);
    auto* validateRow = new QHBoxLayout;
    validate_ = formButton(QStringLiteral("Validate"), QStringLiteral("checkmark.shield"),
                           ButtonStyleKind::solid, page);
    connect(validate_, &QPushButton::clicked, this, [this] { model_->validateAndSave(); });
    validateRow->addWidget(validate_, 0, Qt::AlignTop);
    // The fixed width and the cap of two lines keep a long error message from outgrowing the
    // fixed-size sheet.
    statusText_ = formLabel({}, calloutPoints, QFont::Normal, &P::text, nullptr, true);
    statusText_->setFixedWidth(360);
    statusText_->setMaximumLines(2);
    statusRow_ = symbolTextRow(QStringLiteral("checkmark.circle.fill"), &P::success, statusText_, page);
    statusRow_->layout()->setSpacing(5);
    statusSymbol_ = statusRow_->findChild<SymbolView*>();
    validateRow->addSpacing(8);
    validateRow->addWidget(statusRow_, 0, Qt::AlignVCenter);
    validateRow->addStretch(1);
    form->addLayout(validateRow);
    layout->addLayout(form);
    layout->addStretch(1);

    // textEdited fires for the user's typing but not for setText, so values that refresh writes
    // into the fields aren't sent back to the model.
    connect(keyField_, &QLineEdit::textEdited, model_, &ASCSettingsViewModel::setKeyID);
    connect(issuerField_, &QLineEdit::textEdited, model_, &ASCSettingsViewModel::setIssuerID);
    return page;
}

// Title and body start empty; refresh words them by whether the key is validated.
QWidget* WelcomeSheet::makeReady() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addStretch(1);
    layout->addWidget(new Emblem(page), 0, Qt::AlignHCenter);
    readyTitle_ = formLabel({}, largeTitlePoints, QFont::Bold, &P::text, page);
    readyTitle_->setAlignment(Qt::AlignHCenter);
    layout->addWidget(readyTitle_);
    readyBody_ = formLabel({}, calloutPoints, QFont::Normal, &P::textDim, page, true);
    readyBody_->setAlignment(Qt::AlignHCenter);
    readyBody_->setFixedWidth(460);
    layout->addWidget(readyBody_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

// Searches all footer pages, hidden ones too, and returns the first button whose text matches
// exactly, or null. The button found may belong to a step that isn't showing, and rewording a
// button changes what callers must pass.
QPushButton* WelcomeSheet::secondaryButton(const QString& text) const {
    for (auto* button : secondary_->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// step_ is set first because refresh reads it to choose the primary button's text, symbol and
// enabled state.
void WelcomeSheet::go(ActivationStep step) {
    step_ = step;
    pages_->setCurrentIndex(static_cast<int>(step));
    secondary_->setCurrentIndex(static_cast<int>(step));
    // progress_ is declared as a plain QWidget because StepProgress is local to this file; the
    // cast holds because the constructor stores nothing else in it.
    static_cast<StepProgress*>(progress_)->setStep(step);
    badgeSymbol_->setSymbol(badgeSymbol(step));
    badgeText_->setText(badgeName(step).toUpper());
    refresh();
    // Remembers that the model was still loading on entry. Any other step, or a model already
    // loaded, sets it to false, so leaving the key page drops the pending check.
    checkWhenRead_ = step == ActivationStep::ascSetup && model_->isLoading();
    if (step == ActivationStep::ascSetup && shouldCheckOnEntry(model_->canValidate(), model_->status()))
        model_->validateAndSave();
}

// Called for each state change, but acts only on the first one after loading ends. Example: the
// key page is opened while loading, so the flag is true; a change while still loading returns
// early; the next one, with loading over, clears the flag and may check. Later changes find it
// false.
void WelcomeSheet::checkOnEntryOnceRead() {
    if (!checkWhenRead_ || model_->isLoading())
        return;
    checkWhenRead_ = false;
    if (step_ == ActivationStep::ascSetup && shouldCheckOnEntry(model_->canValidate(), model_->status()))
        model_->validateAndSave();
}

void WelcomeSheet::primaryPressed() {
    if (step_ != ActivationStep::ready) {
        go(forward(step_));
        return;
    }
    // The callback may be empty, and calling an empty std::function throws, so it is tested first.
    // Without a validated key the button just closes the sheet.
    if (keyValidated(model_->status()) && onAddFirstApp_)
        onAddFirstApp_();
    accept();
}

// Works from step_ and the model alone, so it can run after any change without knowing which one
// it was.
void WelcomeSheet::refresh() {
    const auto& m = *model_;
    const bool validated = keyValidated(m.status());
    // The qualified name is needed: inside the class, primaryButton alone would find the member
    // function that returns the widget.
    const auto button = vantrel::app::primaryButton(step_, validated);
    primary_->setText(button.text);
    primary_->setIcon(symbolIcon(button.symbol));
    primary_->setLayoutDirection(button.symbolFirst ? Qt::LeftToRight : Qt::RightToLeft);
    primary_->setMinimumWidth(button.symbolFirst ? 170 : 90);
    primary_->setEnabled(button.enabled);

    // setText moves the cursor to the end and drops the undo history. Typing comes back here
    // through keyIDChanged with equal text, so the test leaves the cursor where it is; a value
    // that differs, such as a loaded one, is still written.
    if (keyField_->text() != m.keyID())
        keyField_->setText(m.keyID());
    if (issuerField_->text() != m.issuerID())
        issuerField_->setText(m.issuerID());
    keySeal_->setVisible(m.hasPrivateKey());
    keyName_->setVisible(m.hasPrivateKey());
    keyName_->setText(m.privateKeyFileName().isEmpty() ? QStringLiteral("AuthKey loaded")
                                                       : m.privateKeyFileName());
    dropHint_->setVisible(!m.hasPrivateKey());
    fileButton_->setText(m.hasPrivateKey() ? QStringLiteral("Replace…") : QStringLiteral("Choose…"));
    validate_->setEnabled(m.canValidate());
    const bool validating = m.status().kind == Kind::validating;
    validate_->setText(validating ? QStringLiteral("Validating…") : QStringLiteral("Validate"));
    validate_->setIcon(validating ? QIcon() : symbolIcon(QStringLiteral("checkmark.shield")));
    switch (m.status().kind) {
        case Kind::valid:
            statusRow_->show();
            statusSymbol_->setSymbol(QStringLiteral("checkmark.circle.fill"));
            statusSymbol_->setColorRole(&P::success);
            // sampleBundleId may only be read when set; a valid key without it still shows as
            // connected.
            statusText_->setText(m.status().sampleBundleId
                                     ? QStringLiteral("Connected — sample app ") + *m.status().sampleBundleId
                                     : QStringLiteral("Connected"));
            // Removes the tooltip an earlier failure left, which would otherwise still show on
            // hover.
            statusText_->setToolTip({});
            break;
        case Kind::invalid:
            statusRow_->show();
            statusSymbol_->setSymbol(QStringLiteral("exclamationmark.triangle.fill"));
            statusSymbol_->setColorRole(&P::danger);
            statusText_->setText(m.status().message);
            // Two lines at most here; the whole message on hover.
            statusText_->setToolTip(m.status().message);
            break;
        case Kind::idle:
        case Kind::validating:
            statusRow_->hide();
            break;
    }

    // Set on every refresh, even while the last page is hidden, so a check that ends after the
    // user has moved on still changes the wording.
    readyTitle_->setText(validated ? QStringLiteral("You're all set.")
                                   : QStringLiteral("Have a look around."));
    readyBody_->setText(
        validated
            ? QStringLiteral(
                  "App Store Connect is connected. Next: pick the apps you want in the sidebar — Vantrel "
                  "lists everything your key can see.")
            : QStringLiteral(
                  "You haven't connected App Store Connect yet, so pulling metadata, building and "
                  "submitting stay switched off until you do — the same form is waiting in Settings → "
                  "App Store Connect, and it takes about a minute once you've minted an API key. "
                  "Everything else is yours to poke at in the meantime."));
}

void WelcomeSheet::chooseFile() {
    chooseKeyFile(files_, *model_);
}

// accept and reject both end here, so the close button, Esc and the footer buttons that close the
// sheet all pass through the cancel.
void WelcomeSheet::done(int result) {
    // Closing mid-check stores nothing.
    model_->cancelValidation();
    // Comes last because the base class emits finished, and a presenter may react to that by
    // disposing of the sheet and its model.
    QDialog::done(result);
}

}  // namespace vantrel::app
