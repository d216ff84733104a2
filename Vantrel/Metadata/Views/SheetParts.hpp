// Vantrel/Metadata/Views/SheetParts.hpp
//
// Small pieces the metadata sheets share: a tinted capsule badge, a content-unavailable placeholder, a
// rounded tinted box, plain-text editors whose text takes a palette colour, and the text an editor holds.
// Outside texts (file contents, App Store Connect values, AI replies) are always shown as plain text.
//
// Thread-safety: main thread only.
#pragma once

#include <initializer_list>
#include <optional>

#include <QPlainTextEdit>
#include <QWidget>

#include "Vantrel/Design/DesignTokens.hpp"

class QVBoxLayout;

namespace vantrel::app {

class TokenLabel;

// Symbol and label in a colour, on a capsule of that colour at 0.15 opacity.
class ToneBadge : public QWidget {
    Q_OBJECT
public:
    ToneBadge(const QString& systemImage, const QString& label, DesignTokens::ColorRole role,
              QWidget* parent = nullptr);
    TokenLabel* label() const { return label_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesignTokens::ColorRole role_;
    TokenLabel* label_;
};

// A rounded box filled with a palette colour (times an opacity), optionally outlined; it lays out its
// content in a column with the given padding.
class TintedBox : public QWidget {
    Q_OBJECT
public:
    TintedBox(DesignTokens::ColorRole fill, double opacity, int padding, QWidget* parent = nullptr);
    void setFill(DesignTokens::ColorRole fill, double opacity);
    void setOutline(std::optional<DesignTokens::ColorRole> outline);
    QVBoxLayout* content() const { return layout_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesignTokens::ColorRole fill_;
    double opacity_;
    std::optional<DesignTokens::ColorRole> outline_;
    QVBoxLayout* layout_;
};

// The buttons side by side, 8 apart, for a sheet footer's actions.
QWidget* buttonRow(std::initializer_list<QWidget*> buttons, QWidget* parent);

// Title and symbol centred in the space it gets, with an optional description under them.
QWidget* makeUnavailablePlaceholder(const QString& systemImage, const QString& title,
                                    const std::optional<QString>& description, QWidget* parent = nullptr);

// An editor's text as its document holds it, only the paragraph and line separators made "\n":
// toPlainText would also turn every no-break space (U+00A0) into a plain one, changing text nobody
// touched.
QString editedText(const QPlainTextEdit& edit);

// A plain-text editor whose text colour is a palette field, taken anew when the scheme changes.
class TokenTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TokenTextEdit(DesignTokens::ColorRole role, QWidget* parent = nullptr);
    void setColorRole(DesignTokens::ColorRole role);
    // Grows with its text between these numbers of lines.
    void setLineRange(int minimum, int maximum);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();
    void fitHeight();

    DesignTokens::ColorRole role_;
    int minimumLines_ = 0;
    int maximumLines_ = 0;
};

}  // namespace vantrel::app
