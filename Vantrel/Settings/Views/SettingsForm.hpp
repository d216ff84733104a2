// Vantrel/Settings/Views/SettingsForm.hpp
//
// The pieces the settings panes and the first-run key step are built from: labels in a token colour,
// buttons in a design look, a grouped-form section (header, rows on a rounded panel, footer), and the
// drop zone of a private-key file, which hands what was dropped to its owner.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>

#include <QPushButton>
#include <QWidget>

#include "Vantrel/Design/DesignStyle.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Foundation/FilePicker.hpp"
#include "Vantrel/Settings/ASCSettingsViewModel.hpp"
#include "Vantrel/Settings/KeyFileDrop.hpp"

class QVBoxLayout;

namespace vantrel::app {

// A label of the system's own text, or (plain) of text from outside, which is never read as markup.
TokenLabel* formLabel(const QString& text, double points, QFont::Weight weight, DesignTokens::ColorRole role,
                      QWidget* parent, bool wrap = false);
QPushButton* formButton(const QString& text, const QString& symbol, std::optional<ButtonStyleKind> style,
                        QWidget* parent);
// A row of a symbol and a wrapping text, top-aligned.
QWidget* symbolTextRow(const QString& symbol, DesignTokens::ColorRole symbolRole, TokenLabel* text,
                       QWidget* parent);

// Asks for a ".p8" file ("Use Key") and hands a chosen one to the form model.
void chooseKeyFile(FilePicker& files, ASCSettingsViewModel& model);

class SettingsSection : public QWidget {
    Q_OBJECT
public:
    // An empty header or footer shows none.
    SettingsSection(const QString& header, const QString& footer, QWidget* parent = nullptr);

    QVBoxLayout* rows() const { return rows_; }
    void addRow(QWidget* row);

private:
    QVBoxLayout* rows_;
};

// The rounded panel the rows of a section sit on.
class FormPanel : public QWidget {
    Q_OBJECT
public:
    explicit FormPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Accepts drops of files; what the drop comes to is handed to `onDrop`.
class KeyFileDropZone : public QWidget {
    Q_OBJECT
public:
    KeyFileDropZone(std::function<void(const KeyFileDrop&)> onDrop, bool framed, QWidget* parent = nullptr);

    // As a drop of these addresses would.
    void drop(const QList<QUrl>& urls);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(const KeyFileDrop&)> onDrop_;
    bool framed_;
};

}  // namespace vantrel::app
