// tests/Architecture/DependencyTable.hpp
//
// The dependency table of ARCHITECTURE.md: the rows between "<!-- BEGIN dependencies -->" and
// "<!-- END dependencies -->", each "| `<area folder>` | `<area>`, `<area>` … |" with "—" for none. An
// area may include its own files, the areas its row names and, followed down, what those may include.
// A key is a folder; only a program's main.cpp may be a row of its own, which holds the files beside
// it in its folder (what wires the program's real services). Reading never throws: a
// malformed row, a name without a row of its own, a key given twice, a key that is some other file and
// a loop through the rows come back as problems.
//
// Thread-safety: immutable once parsed.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::architecture {

class DependencyTable {
public:
    static DependencyTable parse(std::string_view markdown);

    // The table's own faults, each a sentence; empty for a sound table.
    const std::vector<std::string>& problems() const noexcept { return problems_; }
    // Every key, in text order.
    const std::vector<std::string>& areas() const noexcept { return order_; }
    // The areas a row names, as written; empty for an area without a row.
    std::vector<std::string> directUses(const std::string& area) const;
    // The longest key that is the path, a folder above it or the main.cpp beside it; absent when no row
    // holds the path.
    std::optional<std::string> areaOf(std::string_view path) const;
    bool mayInclude(const std::string& from, const std::string& to) const;
    // Whether any key lies in the library's folder ("Core", "Server", "Vantrel").
    bool hasRows(std::string_view library) const;

private:
    void addRow(std::string_view line);
    void checkNames();
    void findLoops();

    std::map<std::string, std::vector<std::string>> rows_;
    std::vector<std::string> order_;
    std::map<std::string, std::set<std::string>> reach_;
    std::vector<std::string> problems_;
};

}  // namespace vantrel::architecture
