// Vantrel/ASO/Views/AdvisorSheetFrame.hpp
//
// The frame both AI sheets are built in, laid out on the sheet itself: the header (symbol, title, the
// subtitle line, Close), a hairline, the stack of the phase pages (preparing and asking with their
// spinners, the failure with its message and "Try again", the ready page scrolling the sheet's own
// content), a hairline, and the footer row with its text on the left. The sheet fills readyLayout(),
// adds its buttons to footerRow() and may put a widget between the pages and the footer.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace vantrel::app {

class TokenLabel;

class AdvisorSheetFrame {
public:
    struct Texts {
        QString symbol;
        QString title;
        QString preparing;  // the spinners' labels
        QString asking;
        QString failureTitle;
    };
    enum class Page { preparing, asking, failed, ready };

    AdvisorSheetFrame(QDialog& sheet, const Texts& texts);

    TokenLabel* subtitle() const { return subtitle_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* retryButton() const { return retry_; }
    QVBoxLayout* readyLayout() const { return readyLayout_; }
    TokenLabel* footerText() const { return footerText_; }
    QHBoxLayout* footerRow() const { return footerRow_; }

    void addAboveFooter(QWidget* widget);
    // The failure page shows `failureMessage`.
    void show(Page page, const QString& failureMessage = {});

private:
    QVBoxLayout* layout_;
    TokenLabel* subtitle_;
    QPushButton* close_ = nullptr;
    QStackedWidget* pages_;
    QWidget* preparingPage_;
    QWidget* askingPage_;
    QWidget* failedPage_;
    TokenLabel* failureText_ = nullptr;
    QPushButton* retry_ = nullptr;
    QWidget* readyPage_;
    QVBoxLayout* readyLayout_;
    QWidget* footerLine_;
    TokenLabel* footerText_;
    QHBoxLayout* footerRow_;
};

}  // namespace vantrel::app
