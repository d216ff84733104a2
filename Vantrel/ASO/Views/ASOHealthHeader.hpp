// Vantrel/ASO/Views/ASOHealthHeader.hpp
//
// The health card's line: "ASO HEALTH" over the score in its tone, a divider, the coverage,
// visibility and opportunity tiles (each value with its tooltip), and the freshness count on the right.
//
// Thread-safety: GUI thread only.
#pragma once

#include <array>

#include <QWidget>

#include "Core/ASO/ASOHealthScore.hpp"

namespace vantrel::app {

class TokenLabel;

class ASOHealthHeader : public QWidget {
    Q_OBJECT
public:
    explicit ASOHealthHeader(QWidget* parent = nullptr);

    void show(const ASOHealthScore& health);
    TokenLabel* score() const { return score_; }
    TokenLabel* tileValue(int index) const { return tiles_[static_cast<std::size_t>(index)]; }
    TokenLabel* freshness() const { return freshness_; }

private:
    TokenLabel* score_;
    std::array<TokenLabel*, 3> tiles_{};
    TokenLabel* freshness_;
};

}  // namespace vantrel::app
