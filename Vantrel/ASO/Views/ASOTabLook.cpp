/*
 * Makes the letter-spaced semibold font and the flat horizontal line.
 */
#include "Vantrel/ASO/Views/ASOTabLook.hpp"

#include <QFrame>

#include "Vantrel/Design/Fonts.hpp"

namespace vantrel::app {

QFont sectionFont(double points) {
    QFont font = designFont(points, QFont::DemiBold);
    // Absolute spacing adds the same 0.4 pixels at either label size.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return font;
}

QFrame* horizontalDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

}  // namespace vantrel::app
