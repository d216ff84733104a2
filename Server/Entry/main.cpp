// vantrel-mcp: the Model Context Protocol server that AI assistants start with no arguments, and the
// detached job worker it starts as "vantrel-mcp --run-job <id>".
#include <string>
#include <vector>

#include "Server/Entry/ServerEntry.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    return vantrel::mcp::runEntry(arguments);
}
