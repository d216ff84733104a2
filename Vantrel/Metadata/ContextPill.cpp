#include "Vantrel/Metadata/ContextPill.hpp"

namespace vantrel::app {

QString pillText(const PlatformContext& context) {
    if (const auto label = context.friendlyStateLabel())
        return QString::fromStdString(*label);
    // "Next" alone, after the app's ids, does not say what is next.
    return context.stateClass == AppStoreVersionStateClass::live ? QStringLiteral("Live")
                                                                 : QStringLiteral("Next version");
}

}  // namespace vantrel::app
