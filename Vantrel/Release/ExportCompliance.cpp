/*
 * Declares by default when no reader is set; otherwise the reader's answer decides.
 */
#include "Vantrel/Release/ExportCompliance.hpp"

namespace vantrel::app::ExportCompliance {

bool declaresAutomatically(const Switch& reader, const std::string& bundleId, ASCPlatform platform) {
    return !reader || reader(bundleId, platform);
}

}  // namespace vantrel::app::ExportCompliance
