// Vantrel/ASO/Views/FieldValueView.hpp
//
// A proposed field's text, shown as it is (plain text), selectable, wrapping at word boundaries or,
// for a keywords field without spaces, anywhere; as tall as its text at the width it is given, never
// wider than that width. The text colour follows the colour scheme.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QTextEdit>

namespace vantrel::app {

class FieldValueView : public QTextEdit {
    Q_OBJECT
public:
    FieldValueView(const QString& text, const QFont& font, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColor();
};

}  // namespace vantrel::app
