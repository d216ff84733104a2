// Vantrel/Competitors/Views/CompetitorResultRow.hpp
//
// One found app in the add sheet, from a search result or a chart entry: icon, rank badge, name and
// category chip, by-line, the description's first 120 characters, the rating group and the id, and at
// the end the Tracked badge, a spinner while its track runs, or the Track button. Drawn at 65 %
// opacity when tracked.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>
#include <string>

#include <QWidget>

#include "Core/PublicStore/AppStoreRecords.hpp"
#include "Vantrel/Competitors/CompetitorRules.hpp"

class QPushButton;

namespace vantrel::app {

class AppIconSource;

struct ResultRowContent {
    std::string appId;
    std::optional<std::string> iconURL;
    std::optional<std::int64_t> rank;
    std::string name;
    std::optional<std::string> category;
    std::optional<std::string> byLine;
    std::optional<std::string> description;  // already cut
    std::optional<double> rating;
    std::optional<std::int64_t> ratingCount;

    static ResultRowContent from(const ITunesAppResult& result);
    static ResultRowContent from(const ChartApp& entry);
};

class CompetitorResultRow : public QWidget {
    Q_OBJECT
public:
    static constexpr std::size_t descriptionLength = 120;

    CompetitorResultRow(const ResultRowContent& content, competitors::EndCell end, AppIconSource& icons,
                        QWidget* parent = nullptr);

    competitors::EndCell endCell() const { return end_; }
    QPushButton* trackButton() const { return track_; }

signals:
    void trackRequested();

private:
    competitors::EndCell end_;
    QPushButton* track_ = nullptr;
};

}  // namespace vantrel::app
