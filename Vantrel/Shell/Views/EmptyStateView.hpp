// Vantrel/Shell/Views/EmptyStateView.hpp
//
// The detail column while no app is stored: it leads a new user to connect App Store Connect
// ("Set up App Store Connect" opens the key settings) or, with a key stored, to import apps
// ("Import your apps", Ctrl+N). "Show welcome tour" brings the welcome sheet back. Texts follow the
// navigator's credential state.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace vantrel::app {

class RootNavigator;

class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyStateView(RootNavigator& navigator, QWidget* parent = nullptr);

    QString title() const;
    QString primaryButtonText() const;
    void pressPrimaryButton();

private:
    void refresh();

    RootNavigator& navigator_;
    QLabel* title_;
    QLabel* explanation_;
    QPushButton* importButton_;
    QPushButton* setUpButton_;
};

}  // namespace vantrel::app
