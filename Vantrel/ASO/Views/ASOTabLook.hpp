// Vantrel/ASO/Views/ASOTabLook.hpp
//
// What the ASO tab's views share of their look: the small upper-case section and column labels
// (semibold with 0.4 of letter tracking, at the caption (10.5) or caption-2 (9.5) size) and the plain
// horizontal divider between a view's parts.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QFont>

class QFrame;
class QWidget;

namespace vantrel::app {

QFont sectionFont(double points);
QFrame* horizontalDivider(QWidget* parent);

}  // namespace vantrel::app
