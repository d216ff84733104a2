// Vantrel/History/Views/LineDiffView.hpp
//
// Two versions of a pushed field side by side: a counts row (both character counts and their
// change), then "Was on ASC" with the removed lines marked red and "Pushed" with the inserted lines
// marked green. The diff is computed once, when the view is made. Each column is one read-only,
// selectable text box with a background per marked line; an empty line keeps the height of a row.
//
// Thread-safety: GUI thread only.
#pragma once

#include <string>

#include <QWidget>

#include "Vantrel/History/LineDiff.hpp"

class QPlainTextEdit;

namespace vantrel::app {

class TokenLabel;

class LineDiffView : public QWidget {
    Q_OBJECT
public:
    LineDiffView(const std::string& previous, const std::string& current, QWidget* parent = nullptr);

    const LineDiff& diff() const { return diff_; }
    QPlainTextEdit* previousColumn() const { return previousBox_; }
    QPlainTextEdit* currentColumn() const { return currentBox_; }
    // The change chip; hidden when the counts are equal.
    TokenLabel* changeChip() const { return change_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* column(const QString& title, QPlainTextEdit*& box);
    void fill(QPlainTextEdit& box, bool isCurrent);
    void fillColumns();

    std::string previous_;
    std::string current_;
    LineDiff diff_;
    QPlainTextEdit* previousBox_ = nullptr;
    QPlainTextEdit* currentBox_ = nullptr;
    TokenLabel* change_ = nullptr;
};

}  // namespace vantrel::app
