// Vantrel/ASO/Views/CurrentStateCard.hpp
//
// The current-state card over its model: while nothing is loaded, a placeholder icon beside a spinner
// and "Reading current ASO state…"; then the header (icon, title, meta chips, rating, and the store-ID
// hint without a lookup), the TITLE, SUBTITLE and KEYWORDS rows with their source badges and length
// counters, and the start of the description. Field values are selectable. Showing the card starts a
// load, hiding it asks the load to stop. While it shows, the chips' "Updated …" is read anew each
// minute.
//
// Thread-safety: GUI thread only.
#pragma once

#include <vector>

#include <QWidget>

#include "Vantrel/ASO/CurrentStateCardModel.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"
#include "Vantrel/Foundation/Scheduler.hpp"

class QVBoxLayout;

namespace vantrel::app {

class AppIconSource;
class TokenLabel;

class CurrentStateCard : public RoundedPanel {
    Q_OBJECT
public:
    // `scheduler` none: the application's timers.
    CurrentStateCard(ManagedApp app, std::string country, CurrentStateCardModel::Services services,
                     AppIconSource& icons, QWidget* parent = nullptr, Scheduler* scheduler = nullptr);

    CurrentStateCardModel& model() { return *model_; }
    // A new app id reloads while the card shows.
    void setApp(ManagedApp app, std::string country);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void showChipTexts();
    QWidget* loadingRow();
    QWidget* headerRow(const CurrentStateSnapshot& snapshot);
    QWidget* ratingColumn(const CurrentStateSnapshot& snapshot);
    QWidget* fieldRow(const CurrentStateCardModel::FieldRow& row);
    QWidget* descriptionBlock(CurrentStateSnapshot::ValueSource source, const std::string& text);
    QWidget* sourceBadge(CurrentStateSnapshot::ValueSource source);

    CurrentStateCardModel* model_;
    AppIconSource& icons_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    std::vector<TokenLabel*> chipTexts_;  // of the shown snapshot's meta chips, in order
};

}  // namespace vantrel::app
