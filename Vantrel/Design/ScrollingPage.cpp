/*
 * Puts a page into a scroll area that takes ownership of it and never shows a horizontal bar.
 */
#include "Vantrel/Design/ScrollingPage.hpp"

#include <QScrollArea>

namespace vantrel::app {

QScrollArea* scrollingPage(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

}  // namespace vantrel::app
