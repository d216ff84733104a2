// Vantrel/AppDetail/Views/AppIdentityRow.hpp
//
// The top row of the app screen: the icon, the name (one line, truncated at the end first when the row
// is narrow), the bundle id and App Store ID as copy buttons (the latter only when set), the state pill
// of the selected context, the context switcher from two contexts on, and the action group at the end.
// The identifiers and the actions keep their width; the name gives way first. Where the row is too
// narrow for the switcher beside the actions, the switcher moves under them, so nothing is cut.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

class QBoxLayout;
class QHBoxLayout;

namespace vantrel::app {

class AppDetailViewModel;
class AppIconSource;
class AppIconView;
class AppPrimaryActions;
class ContextSwitcher;
class CopyLabelButton;
class StatePill;
class TokenLabel;

class AppIdentityRow : public QWidget {
    Q_OBJECT
public:
    AppIdentityRow(AppDetailViewModel& model, AppIconSource& icons, QWidget* parent = nullptr);
    void refresh();

    TokenLabel* name() const { return name_; }
    CopyLabelButton* bundleId() const { return bundleId_; }
    CopyLabelButton* appStoreId() const { return appStoreId_; }
    StatePill* pill() const { return pill_; }
    ContextSwitcher* switcher() const { return switcher_; }
    AppPrimaryActions* actions() const { return actions_; }
    // Whether the switcher stands under the actions.
    bool switcherBelowActions() const;

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The row's width with a trailing part this wide, and with the switcher beside the actions.
    int widthWith(int trailing) const;
    int singleLineWidth() const;
    void placeSwitcher();

    AppDetailViewModel& model_;
    AppIconView* icon_;
    TokenLabel* name_;
    QHBoxLayout* badges_;
    CopyLabelButton* bundleId_;
    CopyLabelButton* appStoreId_;
    StatePill* pill_;
    ContextSwitcher* switcher_;
    AppPrimaryActions* actions_;
    QBoxLayout* trailing_;
};

}  // namespace vantrel::app
