// Vantrel/Design/ScrollingPage.hpp
//
// A sheet's page that scrolls up and down only: `content` in a frameless scroll area that resizes it to
// its width.
//
// Thread-safety: GUI thread only.
#pragma once

class QScrollArea;
class QWidget;

namespace vantrel::app {

QScrollArea* scrollingPage(QWidget* content, QWidget* parent);

}  // namespace vantrel::app
