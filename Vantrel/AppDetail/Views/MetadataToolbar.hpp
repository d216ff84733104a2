// Vantrel/AppDetail/Views/MetadataToolbar.hpp
//
// The Metadata tab's group at the end of the tab bar, in one of two variants. Wide: the last pull's
// chip (only after a pull), the appearance menu, the Translate menu with its indicator, Submit and the
// reveal-folder button (only while the folder resolves). Compact: the same controls without the chip,
// Translate and Submit as icons alone. Every guard, tooltip and action comes from the view model.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QPushButton;

namespace vantrel::app {

class AppDetailViewModel;

class MetadataToolbar : public QWidget {
    Q_OBJECT
public:
    enum class Variant { wide, compact };

    MetadataToolbar(AppDetailViewModel& model, Variant variant, QWidget* parent = nullptr);
    void refresh();

    Variant variant() const { return variant_; }
    // The chip, or none in the compact variant.
    QWidget* chip() const { return chip_; }
    QString chipText() const;
    QPushButton* translate() const { return translate_; }
    QPushButton* submit() const { return submit_; }
    QPushButton* reveal() const { return reveal_; }
    QAction* translateMissing() const { return translateMissing_; }
    QAction* retranslateAll() const { return retranslateAll_; }
    QAction* expandEnglish() const { return expandEnglish_; }
    QAction* addLocale() const { return addLocale_; }

private:
    AppDetailViewModel& model_;
    Variant variant_;
    QWidget* chip_ = nullptr;
    QLabel* chipLabel_ = nullptr;
    QPushButton* translate_;
    QPushButton* submit_;
    QPushButton* reveal_;
    QAction* translateMissing_;
    QAction* retranslateAll_;
    QAction* expandEnglish_;
    QAction* addLocale_;
};

}  // namespace vantrel::app
