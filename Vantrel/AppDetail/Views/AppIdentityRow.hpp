// Vantrel/AppDetail/Views/AppIdentityRow.hpp
//
// The top row of the app screen: the icon, the name (one line, truncated at the end first when the row
// is narrow), the bundle id and App Store ID as copy buttons (the latter only when set), the state pill
// of the selected context, the context switcher from two contexts on, and the action group at the end,
// which keeps its width.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

class QHBoxLayout;

namespace vantrel::app {

class AppDetailViewModel;
class AppIconCache;
class AppIconView;
class AppPrimaryActions;
class ContextSwitcher;
class CopyLabelButton;
class StatePill;
class TokenLabel;

class AppIdentityRow : public QWidget {
    Q_OBJECT
public:
    AppIdentityRow(AppDetailViewModel& model, AppIconCache& icons, QWidget* parent = nullptr);
    void refresh();

    TokenLabel* name() const { return name_; }
    CopyLabelButton* bundleId() const { return bundleId_; }
    CopyLabelButton* appStoreId() const { return appStoreId_; }
    StatePill* pill() const { return pill_; }
    ContextSwitcher* switcher() const { return switcher_; }
    AppPrimaryActions* actions() const { return actions_; }

private:
    AppDetailViewModel& model_;
    AppIconView* icon_;
    TokenLabel* name_;
    QHBoxLayout* badges_;
    CopyLabelButton* bundleId_;
    CopyLabelButton* appStoreId_;
    StatePill* pill_;
    ContextSwitcher* switcher_;
    AppPrimaryActions* actions_;
};

}  // namespace vantrel::app
