// Vantrel/ASO/Views/RewriteMetadataSheet.hpp
//
// The AI metadata rewrite sheet over its model: a header whose caption follows the step, with Close
// (Escape); the step's content (the target keywords with their checkboxes and Pop/Rank pills, the
// progress while generating, the apply banner over the variant cards with their counters, copy
// buttons and pick buttons, or the failure panel); and the step's footer. Copying puts one field's
// text on the clipboard as plain text. Closing neither stops nor waits for a generation or an apply.
//
// Thread-safety: GUI thread only.
#pragma once

#include <vector>

#include <QDialog>

#include "Vantrel/ASO/RewriteMetadataModel.hpp"

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QCheckBox;
class QVBoxLayout;

namespace vantrel::app {

class TokenLabel;

class RewriteMetadataSheet : public QDialog {
    Q_OBJECT
public:
    RewriteMetadataSheet(ManagedApp app, std::string country, RewriteMetadataModel::Services services,
                         QWidget* parent = nullptr);

    RewriteMetadataModel& model() { return *model_; }
    TokenLabel* caption() const { return caption_; }
    QPushButton* generateButton() const { return generate_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* closeButton() const { return close_; }
    TokenLabel* footerText() const { return footerText_; }
    // The checkboxes of the target rows, in order.
    const std::vector<QCheckBox*>& targetBoxes() const { return targetBoxes_; }
    // The pick buttons and the copy buttons (title, subtitle, keywords) of the cards, in order.
    const std::vector<QPushButton*>& pickButtons() const { return pickButtons_; }
    const std::vector<std::vector<QWidget*>>& copyButtons() const { return copyButtons_; }
    QWidget* banner() const { return banner_; }

private:
    void refresh();
    void buildTargets();
    void buildVariants();
    void buildBanner();
    QWidget* variantCard(std::size_t index);
    QWidget* fieldRow(const QString& label, std::size_t limit, const std::string& value, bool monospaced,
                      std::vector<QWidget*>& copies);

    RewriteMetadataModel* model_;
    TokenLabel* caption_;
    QPushButton* close_;
    QStackedWidget* pages_;
    QWidget* targetsPage_;
    QVBoxLayout* targetsLayout_;
    QWidget* variantsPage_;
    QVBoxLayout* variantsLayout_;
    QWidget* failedPage_;
    TokenLabel* failureText_;
    QWidget* generatingPage_;
    QWidget* banner_ = nullptr;
    TokenLabel* footerText_;
    QPushButton* cancel_;
    QPushButton* generate_;
    QPushButton* back_;
    QPushButton* apply_;
    QPushButton* done_;
    std::vector<QCheckBox*> targetBoxes_;
    std::vector<QWidget*> targetRows_;
    std::vector<std::string> shownTargetIds_;
    std::vector<MetadataRewrite> shownVariants_;
    std::vector<QPushButton*> pickButtons_;
    std::vector<QWidget*> cards_;
    std::vector<std::vector<QWidget*>> copyButtons_;
    RewriteMetadataModel::ApplyState shownBanner_;
};

}  // namespace vantrel::app
