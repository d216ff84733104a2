// Vantrel/AppDetail/Views/CopyLabelButton.hpp
//
// An identifier that copies itself: the text in small monospaced type in the faint text colour, at
// its full width (never truncated), over a dotted underline of 2-point dashes. A click puts exactly
// the text on the clipboard as plain text and shows nothing else.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QAbstractButton>

namespace vantrel::app {

class CopyLabelButton : public QAbstractButton {
    Q_OBJECT
public:
    CopyLabelButton(const QString& text, const QString& toolTip, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vantrel::app
