// Vantrel/AppDetail/Views/AppDetailTabBar.hpp
//
// The row of the six tabs under the app header, over a 1-point line. The selected tab is semibold in
// the text colour over a 2-point underline; the others are regular, dimmed, with the same space kept
// for an invisible underline so labels never shift. At the row's end: on the Metadata tab its toolbar,
// the wide variant when its size hint fits beside the tabs, else the compact one; on every other tab
// the appearance menu.
//
// Thread-safety: GUI thread only.
#pragma once

#include <vector>

#include <QWidget>

#include "Vantrel/Session/TabKind.hpp"

class QAbstractButton;

namespace vantrel::app {

class AppDetailViewModel;
class AppearanceMenu;
class MetadataToolbar;

class AppDetailTabBar : public QWidget {
    Q_OBJECT
public:
    explicit AppDetailTabBar(AppDetailViewModel& model, QWidget* parent = nullptr);
    void refresh();

    const std::vector<QAbstractButton*>& tabButtons() const { return buttons_; }
    // The widget that holds the tab buttons (the tour points at it).
    QWidget* tabs() const { return tabs_; }
    MetadataToolbar* wideToolbar() const { return wide_; }
    MetadataToolbar* compactToolbar() const { return compact_; }
    AppearanceMenu* appearanceMenu() const { return appearance_; }
    // The trailing item shown now.
    QWidget* trailing() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    AppDetailViewModel& model_;
    QWidget* tabs_;
    std::vector<QAbstractButton*> buttons_;
    MetadataToolbar* wide_;
    MetadataToolbar* compact_;
    AppearanceMenu* appearance_;
};

}  // namespace vantrel::app
