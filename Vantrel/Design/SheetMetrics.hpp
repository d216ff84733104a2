// Vantrel/Design/SheetMetrics.hpp
//
// The measures of the sheet pieces, in points (device-independent pixels): paddings, spacings, corner
// radii, boxes and font sizes. The pieces lay themselves out from these values only.
#pragma once

namespace vantrel::app::SheetMetrics {

inline constexpr double hairline = 1;

namespace Card {
inline constexpr int padding = 12;
inline constexpr int spacing = 10;
inline constexpr double cornerRadius = 10;
}  // namespace Card

namespace Header {
inline constexpr int horizontalPadding = 18;
inline constexpr int verticalPadding = 14;
inline constexpr int spacing = 12;
inline constexpr int tileSide = 30;
inline constexpr double tileCornerRadius = 8;
inline constexpr double symbolPoints = 15;
inline constexpr int textSpacing = 2;
inline constexpr double titlePoints = 15;
inline constexpr double contextPoints = 11.5;
inline constexpr int minimumGap = 8;
}  // namespace Header

namespace Footer {
inline constexpr int horizontalPadding = 18;
inline constexpr int verticalPadding = 12;
inline constexpr int spacing = 10;
inline constexpr int minimumGap = 8;
inline constexpr double backgroundOpacity = 0.6;
}  // namespace Footer

namespace SectionLabel {
inline constexpr int spacing = 5;
inline constexpr double points = 10.5;
inline constexpr double tracking = 0.6;
}  // namespace SectionLabel

namespace Notice {
inline constexpr int padding = 10;
inline constexpr int spacing = 8;
inline constexpr double symbolPoints = 12;
inline constexpr int symbolTopPadding = 1;
inline constexpr double textPoints = 12.5;
inline constexpr double cornerRadius = 8;
}  // namespace Notice

namespace StepRow {
inline constexpr int spacing = 10;
inline constexpr int circleSide = 20;
inline constexpr double indexPoints = 11;
inline constexpr double textPoints = 12.5;
}  // namespace StepRow

namespace Stat {
inline constexpr int spacing = 1;
inline constexpr double valuePoints = 16;
inline constexpr double labelPoints = 11;
}  // namespace Stat

}  // namespace vantrel::app::SheetMetrics
