// Vantrel/Design/PlaceholderSheet.hpp
//
// A dialog that only names a sheet still to be built, with a Close button; it deletes itself when
// closed. The caller opens it.
//
// Thread-safety: main thread only.
#pragma once

#include <QDialog>

namespace vantrel::app {

QDialog* makePlaceholderSheet(const QString& title, QWidget* parent);

}  // namespace vantrel::app
