// Vantrel/Design/UnavailableView.hpp
//
// A centred placeholder where content is not available: a large symbol, a title and a description
// that wraps, all in the secondary colours; what a caller adds (more text, buttons) stands below them.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

class QVBoxLayout;

namespace vantrel::app {

class TokenLabel;

class UnavailableView : public QWidget {
    Q_OBJECT
public:
    UnavailableView(const QString& symbol, const QString& title, const QString& description,
                    QWidget* parent = nullptr);

    QString title() const;
    QString description() const;
    // Below the description, centred, before the space that keeps the whole centred.
    void addBelow(QWidget* widget);

private:
    QVBoxLayout* layout_;
    TokenLabel* title_;
    TokenLabel* description_;
};

}  // namespace vantrel::app
