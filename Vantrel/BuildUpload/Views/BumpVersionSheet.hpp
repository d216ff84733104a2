// Vantrel/BuildUpload/Views/BumpVersionSheet.hpp
//
// The "Bump version" sheet of one app: the selected platform's live and unreleased versions, a field
// for the next version (filled with the version bump's suggestion when the sheet first shows), the
// metadata controller's reason while no version may be created, and then the outcome in place of the
// form. "Create version" asks the version bump to create the version once; the sheet changes nothing
// else and stores nothing.
//
// Return presses "Create version" (or "Done"), Escape cancels; Cancel closes the sheet also while the
// request runs, which goes on in the version bump and ends unseen.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>

#include <QDialog>

#include "Vantrel/Session/VersionBumpInterface.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace vantrel::app {

class SheetHeader;
class SheetNotice;
class Spinner;
class TokenLabel;

class BumpVersionSheet : public QDialog {
    Q_OBJECT
public:
    explicit BumpVersionSheet(VersionBumpInterface& bump, QWidget* parent = nullptr);

    // The texts and controls tests read; a hidden text reads empty.
    QString contextText() const;
    QString validationText() const;
    QString reasonText() const;
    QString progressText() const;
    QString outcomeText() const;
    // The version card's rows, each "<label> <version text> <pill>".
    QStringList versionRows() const;
    bool inFlight() const { return inFlight_; }
    QLineEdit* versionField() const { return field_; }
    QPushButton* suggestButton() const { return suggest_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* createButton() const { return create_; }
    QPushButton* doneButton() const { return done_; }

    void createVersion();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeForm();
    QWidget* makeFooter();
    QWidget* versionRow(const QString& label, const std::optional<PlatformContext>& context);
    void refresh();
    void refreshCard();
    void refreshFooter();
    void finished(const VersionBumpInterface::BumpVersionOutcome& outcome);

    VersionBumpInterface& bump_;
    MetadataControllerInterface& controller_;
    std::optional<VersionBumpInterface::BumpVersionOutcome> outcome_;
    bool inFlight_ = false;
    bool suggested_ = false;

    SheetHeader* header_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QVBoxLayout* card_ = nullptr;
    QLineEdit* field_ = nullptr;
    QPushButton* suggest_ = nullptr;
    SheetNotice* validation_ = nullptr;
    SheetNotice* reason_ = nullptr;
    SheetNotice* outcomeNotice_ = nullptr;
    TokenLabel* outcomeNote_ = nullptr;
    Spinner* spinner_ = nullptr;
    TokenLabel* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* create_ = nullptr;
    QPushButton* done_ = nullptr;
};

}  // namespace vantrel::app
