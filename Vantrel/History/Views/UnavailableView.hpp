// Vantrel/History/Views/UnavailableView.hpp
//
// A centred placeholder where content is not available: a large symbol, a title and a description
// that wraps, all in the secondary colours.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

namespace vantrel::app {

class TokenLabel;

class UnavailableView : public QWidget {
    Q_OBJECT
public:
    UnavailableView(const QString& symbol, const QString& title, const QString& description,
                    QWidget* parent = nullptr);

    QString title() const;
    QString description() const;

private:
    TokenLabel* title_;
    TokenLabel* description_;
};

}  // namespace vantrel::app
