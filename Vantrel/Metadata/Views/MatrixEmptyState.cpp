// Vantrel/Metadata/Views/MatrixEmptyState.cpp
#include "Vantrel/Metadata/Views/MatrixEmptyState.hpp"

#include <QPushButton>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/SymbolButton.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

// Builds a vertically centred column of globe, title, explanatory paragraph and button, and
// forwards the button's click as pullRequested without starting a pull itself. The constructor
// ends by calling setReason with no reason, so the paragraph has its default text before an owner
// supplies one. The reason and the button's availability are set separately, and neither changes
// the other.
MatrixEmptyState::MatrixEmptyState(QWidget* parent)
    : QWidget(parent),
      description_(
          new TokenLabel(QString(), designFont(designBodyPoints), &DesignTokens::Palette::textDim, this)),
      pull_(new QPushButton(symbolIcon(QStringLiteral("arrow.down.to.line")), QStringLiteral("Pull metadata"),
                            this)) {
    setObjectName(QStringLiteral("matrixEmptyState"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    // This stretch and the equal one after the button share the spare height, which keeps the
    // block in the middle.
    layout->addStretch(1);
    auto* globe = new SymbolView(QStringLiteral("globe"), 34, &DesignTokens::Palette::textFaint, this);
    layout->addWidget(globe, 0, Qt::AlignHCenter);
    auto* title = new TokenLabel(QStringLiteral("No locales yet"), designFont(17, QFont::Bold),
                                 &DesignTokens::Palette::text, this);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    // A paragraph: wrapped at the width it is laid out at, however the centring layout sizes it.
    description_->setParagraph(true);
    description_->setAlignment(Qt::AlignHCenter);
    description_->setMaximumWidth(460);
    layout->addWidget(description_, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    setButtonStyle(*pull_, ButtonStyleKind::primaryGradient);
    pull_->setProperty(controlSizeProperty, controlSizeName(ControlSize::large));
    layout->addWidget(pull_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(pull_, &QPushButton::clicked, this, &MatrixEmptyState::pullRequested);
    setReason(std::nullopt);
}

// Only an absent reason brings the default invitation; a reason that holds an empty string is
// shown as it is and leaves the paragraph blank.
void MatrixEmptyState::setReason(const std::optional<QString>& reason) {
    description_->setText(
        reason ? *reason
               : QStringLiteral("Pull your current App Store Connect metadata to populate the grid."));
}

// A disabled button takes no clicks, so false also keeps the user from triggering pullRequested.
void MatrixEmptyState::setPullAvailable(bool available) {
    pull_->setEnabled(available);
}

QString MatrixEmptyState::description() const {
    return description_->text();
}

}  // namespace vantrel::app
