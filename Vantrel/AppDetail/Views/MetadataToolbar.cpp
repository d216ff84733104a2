/*
 * Builds a row of controls whose presses go straight to the view model and whose state comes back
 * through refresh(). The variant is fixed at construction and decides which widgets exist, whether
 * buttons carry text and how the Translate menu opens. The toolbar does not watch the model: after
 * the constructor's own call, its owner must call refresh() whenever the model's answers may have
 * changed. Qt's parent links own the widgets and the menu, so the member pointers are plain
 * references to them.
 */
#include "Vantrel/AppDetail/Views/MetadataToolbar.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "Vantrel/AppDetail/AppDetailViewModel.hpp"
#include "Vantrel/Appearance/Views/AppearanceMenu.hpp"
#include "Vantrel/Coachmarks/Views/CoachmarkAnchors.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace {

constexpr double captionPoints = 10;

// The last pull's summary on a green capsule.
class LastPullChip final : public QWidget {
public:
    // The label starts empty; the toolbar keeps a pointer to it and fills it in refresh(). The
    // fixed size policy keeps the capsule at the width its layout asks for instead of stretching
    // with the row.
    explicit LastPullChip(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("lastPullChip"));
        setToolTip(QStringLiteral("What the last pull wrote for this version"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 5, 10, 5);
        layout->setSpacing(6);
        layout->addWidget(new SymbolView(QStringLiteral("checkmark.circle.fill"), 11,
                                         &DesignTokens::Palette::success, this));
        label = new TokenLabel(QString(), designFont(captionPoints), &DesignTokens::Palette::textDim, this);
        layout->addWidget(label);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    TokenLabel* label;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const TokenColor success = paletteFor(*this).success;
        // The outline is 0.5 wide and centred on the path, so an inset of 0.25 puts its outer edge
        // exactly on the widget's edge. Without it half the stroke would be clipped.
        const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        QPainterPath capsule;
        // Half the box height as radius turns both ends into semicircles: a widget 24 high has a
        // box of 23.5 and a radius of 11.75.
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.fillPath(capsule, success.withOpacity(0.1).qcolor());
        painter.setPen(QPen(success.withOpacity(0.2).qcolor(), 0.5));
        painter.drawPath(capsule);
    }
};

// Makes a button that keeps its hinted size in the row. An empty text leaves the icon alone, which
// is how the compact variant is made. The symbol name is read as Latin-1, so it must stay within
// that range.
QPushButton* fixedButton(const char* symbol, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(symbolIcon(QString::fromLatin1(symbol)), text, parent);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

}  // namespace

// Widgets are added in their order on screen, and refresh() runs last because it uses the buttons
// and actions created before it.
MetadataToolbar::MetadataToolbar(AppDetailViewModel& model, Variant variant, QWidget* parent)
    : QWidget(parent), model_(model), variant_(variant) {
    const bool wide = variant == Variant::wide;
    setObjectName(wide ? QStringLiteral("metadataToolbarWide") : QStringLiteral("metadataToolbarCompact"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (wide) {
        // The typed local is needed to reach the label, because chip_ is a plain QWidget. In the
        // compact variant both chip_ and chipLabel_ stay null, which refresh() and chipText() test
        // for.
        auto* chip = new LastPullChip(this);
        chip_ = chip;
        chipLabel_ = chip->label;
        layout->addWidget(chip_);
    }
    layout->addWidget(new AppearanceMenu(this));

    translate_ = fixedButton("globe", wide ? QStringLiteral("Translate") : QString(), this);
    translate_->setObjectName(QStringLiteral("translate"));
    setButtonStyle(*translate_, ButtonStyleKind::primaryGradient);
    translate_->setToolTip(
        QStringLiteral("Translate missing, re-translate all, expand English locales, or add a new locale"));
    // Both variants share this menu and its actions. It is a child of the button, so it is deleted
    // with it; setMenu() does not take ownership by itself.
    auto* menu = new QMenu(translate_);
    translateMissing_ =
        menu->addAction(symbolIcon(QStringLiteral("globe")), QStringLiteral("Translate Missing"));
    retranslateAll_ = menu->addAction(symbolIcon(QStringLiteral("globe.badge.chevron.backward")),
                                      QStringLiteral("Re-translate All"));
    menu->addSeparator();
    expandEnglish_ = menu->addAction(symbolIcon(QStringLiteral("globe.europe.africa.fill")),
                                     QStringLiteral("Expand to all English locales…"));
    menu->addSeparator();
    addLocale_ =
        menu->addAction(symbolIcon(QStringLiteral("globe.badge.plus")), QStringLiteral("Add locale…"));
    if (wide) {
        // With a menu set, QPushButton opens it on a press and the style can draw its indicator.
        // The compact branch calls popup() at the button's bottom left corner instead, which
        // returns at once rather than blocking until a choice is made.
        translate_->setMenu(menu);
    } else {
        // Opened from a plain click, so the icon-only button draws no indicator.
        connect(translate_, &QPushButton::clicked, this,
                [this, menu] { menu->popup(translate_->mapToGlobal(QPoint(0, translate_->height()))); });
    }
    coachmarkAnchor(translate_, CoachmarkStep::metadataTranslate);
    layout->addWidget(translate_);

    submit_ = fixedButton("paperplane", wide ? QStringLiteral("Submit") : QString(), this);
    submit_->setObjectName(QStringLiteral("submit"));
    setButtonStyle(*submit_, ButtonStyleKind::ship);
    layout->addWidget(submit_);

    reveal_ = new QPushButton(symbolIcon(QStringLiteral("folder")), QString(), this);
    reveal_->setObjectName(QStringLiteral("reveal"));
    // In the compact variant the button keeps QPushButton's default policy, which lets it grow
    // sideways into spare room.
    if (wide)
        reveal_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(reveal_);

    // Disabled actions and buttons emit nothing on a user's press, so the enabled states set in
    // refresh() also decide which of these calls can be reached from the toolbar.
    connect(translateMissing_, &QAction::triggered, this, [this] { model_.pressTranslateMissing(); });
    connect(retranslateAll_, &QAction::triggered, this, [this] { model_.pressRetranslateAll(); });
    connect(expandEnglish_, &QAction::triggered, this, [this] { model_.pressExpandEnglish(); });
    connect(addLocale_, &QAction::triggered, this, [this] { model_.pressAddLocale(); });
    connect(submit_, &QPushButton::clicked, this, [this] { model_.pressSubmit(); });
    connect(reveal_, &QPushButton::clicked, this, [this] { model_.pressReveal(); });
    refresh();
}

// Gives the label's text whether or not the chip is visible; it is empty in the compact variant
// and when the model has no summary.
QString MetadataToolbar::chipText() const {
    return chipLabel_ ? chipLabel_->text() : QString();
}

void MetadataToolbar::refresh() {
    if (chip_) {
        const auto text = model_.lastPullChipText();
        // A hidden widget takes no room in the box layout, so the other controls close up when
        // there is no summary. The text is emptied too, so chipText() does not return a stale one.
        chip_->setVisible(text.has_value());
        chipLabel_->setText(text.value_or(QString()));
    }
    translateMissing_->setEnabled(model_.translateMissingEnabled());
    retranslateAll_->setEnabled(model_.retranslateAllEnabled());
    expandEnglish_->setEnabled(model_.expandEnglishEnabled());
    addLocale_->setEnabled(model_.addLocaleEnabled());
    submit_->setEnabled(model_.submitEnabled());
    submit_->setToolTip(model_.submitToolTip());
    // Reveal is hidden rather than disabled when the model does not offer it, unlike Submit and
    // the menu's actions, which stay in place greyed out.
    reveal_->setVisible(model_.revealShown());
    reveal_->setToolTip(model_.revealToolTip());
}

}  // namespace vantrel::app
