#include "Home/NoWorkspaceRevenue.hpp"
