#include "Vantrel/Home/NoWorkspaceRevenue.hpp"
