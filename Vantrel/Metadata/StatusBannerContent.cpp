// Vantrel/Metadata/StatusBannerContent.cpp
#include "Metadata/StatusBannerContent.hpp"

#include <algorithm>

namespace vantrel::app {

QString StatusBannerContent::progressText(int completed, int total, const QString& message) {
    return QStringLiteral("%1/%2 · %3").arg(completed).arg(total).arg(message);
}

double StatusBannerContent::progressFraction(int completed, int total) {
    if (total == 0)
        return 0;
    return std::clamp(static_cast<double>(completed) / static_cast<double>(total), 0.0, 1.0);
}

}  // namespace vantrel::app
