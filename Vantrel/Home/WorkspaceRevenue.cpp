/*
 * Holds only the defaulted destructor; loading is left to subclasses.
 */
#include "Vantrel/Home/WorkspaceRevenue.hpp"

namespace vantrel::app {

WorkspaceRevenue::~WorkspaceRevenue() = default;

}  // namespace vantrel::app
