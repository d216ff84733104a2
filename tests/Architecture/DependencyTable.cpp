/*
 * Reads the marked part of a Markdown text into rows, then answers which area holds a path and
 * which area may include which. The order in parse matters: addRow fills rows_ and order_,
 * checkNames looks up the used names once the rows are complete, and findLoops walks them and
 * fills reach_, on which mayInclude rests. Faults are gathered in problems_ as sentences. Paths
 * and keys are matched as plain text with forward slashes.
 */
#include "tests/Architecture/DependencyTable.hpp"

#include <algorithm>
#include <functional>

namespace vantrel::architecture {

namespace {

constexpr std::string_view kBegin = "<!-- BEGIN dependencies -->";
constexpr std::string_view kEnd = "<!-- END dependencies -->";

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// "`Core/Client`" -> "Core/Client"; a name without its backticks stays as it is.
std::string unquoted(std::string_view cell) {
    cell = trimmed(cell);
    if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`')
        cell = cell.substr(1, cell.size() - 2);
    return std::string(cell);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The index runs one past the last character so that the piece after the final separator is
    // added too: "a,b" gives "a" at 1 and "b" at 3, and an empty text gives one empty piece.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool isHeaderOrRule(std::string_view firstCell) {
    firstCell = trimmed(firstCell);
    return firstCell == "area" ||
           (!firstCell.empty() && firstCell.find_first_not_of("-:") == std::string_view::npos);
}

bool isNone(std::string_view cell) {
    cell = trimmed(cell);
    return cell.empty() || cell == "—" || cell == "-";
}

// Whether the key names a file (its last part has an extension) other than a program's main.cpp.
bool isSingleFileOtherThanMain(std::string_view key) {
    const auto slash = key.rfind('/');
    const auto last = slash == std::string_view::npos ? key : key.substr(slash + 1);
    return last.find('.') != std::string_view::npos && last != "main.cpp";
}

// Whether `path` is `key` or lies in the folder `key`.
bool lies(std::string_view path, std::string_view key) {
    // The slash test keeps folder names whole: Core/Clientele/A.hpp starts with Core/Client, but
    // the next character is an e.
    return path == key ||
           (path.size() > key.size() && path.substr(0, key.size()) == key && path[key.size()] == '/');
}

// Whether `path` is a file beside the program's main.cpp that `key` names: in the same folder, not below.
bool besideMain(std::string_view path, std::string_view key) {
    constexpr std::string_view main = "/main.cpp";
    // The length test comes first because the subtraction is unsigned and would wrap for a shorter
    // key.
    if (key.size() <= main.size() || key.substr(key.size() - main.size()) != main)
        return false;
    // For Server/App/main.cpp, 19 characters less 9 plus 1 leaves the 11 of Server/App/.
    const auto folder = key.substr(0, key.size() - main.size() + 1);  // with its slash
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
           path.find('/', folder.size()) == std::string_view::npos;
}

}  // namespace

DependencyTable DependencyTable::parse(std::string_view markdown) {
    DependencyTable table;
    const auto begin = markdown.find(kBegin);
    const auto end = markdown.find(kEnd);
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin) {
        table.problems_.push_back("ARCHITECTURE.md has no BEGIN and END dependencies markers");
        return table;
    }
    const auto body = markdown.substr(begin + kBegin.size(), end - begin - kBegin.size());
    for (const auto line : split(body, '\n')) {
        if (trimmed(line).substr(0, 1) == "|")
            table.addRow(trimmed(line));
    }
    table.checkNames();
    table.findLoops();
    return table;
}

void DependencyTable::addRow(std::string_view line) {
    auto cells = split(line, '|');
    // "| a | b |" splits into "", " a ", " b ", "".
    if (cells.size() != 4 || !trimmed(cells.front()).empty() || !trimmed(cells.back()).empty()) {
        problems_.push_back("malformed row: " + std::string(line));
        return;
    }
    if (isHeaderOrRule(cells[1]))
        return;
    const std::string key = unquoted(cells[1]);
    // The first row of a key stays in force and a later one is dropped, so order_ holds each key
    // once.
    if (rows_.count(key)) {
        problems_.push_back("the table has two rows for " + key);
        return;
    }
    std::vector<std::string> uses;
    if (!isNone(cells[2])) {
        for (const auto name : split(cells[2], ','))
            uses.push_back(unquoted(name));
    }
    if (isSingleFileOtherThanMain(key))
        problems_.push_back("the row of " + key + " is one file: only a program's main.cpp may be a row");
    // A key reported as a single file is still stored, so rows that name it raise no further
    // problem in checkNames.
    rows_[key] = uses;
    order_.push_back(key);
}

void DependencyTable::checkNames() {
    for (const auto& key : order_) {
        for (const auto& used : rows_.at(key)) {
            if (!rows_.count(used))
                problems_.push_back("the row of " + key + " names " + used + ", which has no row");
        }
    }
}

// Depth first from every key; an area met again while it is still being followed closes a loop.
void DependencyTable::findLoops() {
    enum class Mark { following, done };
    std::map<std::string, Mark> marks;
    std::vector<std::string> trail;
    // An area without a mark is new, one marked following is on the trail, and one marked done has
    // its reach_ entry filled, which is reused without a second walk.
    std::function<void(const std::string&)> follow = [&](const std::string& area) {
        marks[area] = Mark::following;
        trail.push_back(area);
        // The reference stays valid while deeper calls add entries, because std::map does not move
        // its elements.
        auto& reach = reach_[area];
        for (const auto& used : directUses(area)) {
            const auto mark = marks.find(used);
            // With the trail A, B, C and C naming B, the text starts at B and reads B -> C -> B.
            // The closing arrow is not followed, which ends the recursion, and adds nothing to
            // reach_.
            if (mark != marks.end() && mark->second == Mark::following) {
                std::string loop;
                for (auto at = std::find(trail.begin(), trail.end(), used); at != trail.end(); ++at)
                    loop += *at + " -> ";
                problems_.push_back("the table has a loop: " + loop + used);
                continue;
            }
            if (mark == marks.end())
                follow(used);
            // The walk of the used area has ended by now, so its reach can be taken over: if A
            // names B and B names C, A gets both B and C.
            reach.insert(used);
            reach.insert(reach_[used].begin(), reach_[used].end());
        }
        trail.pop_back();
        marks[area] = Mark::done;
    };
    for (const auto& key : order_) {
        if (!marks.count(key))
            follow(key);
    }
}

std::vector<std::string> DependencyTable::directUses(const std::string& area) const {
    const auto row = rows_.find(area);
    return row == rows_.end() ? std::vector<std::string>{} : row->second;
}

std::optional<std::string> DependencyTable::areaOf(std::string_view path) const {
    std::optional<std::string> best;
    for (const auto& key : order_) {
        // For Server/App/Wiring.cpp the keys Server/App and Server/App/main.cpp both fit, and the
        // longer one wins; a file in a folder further down falls back to Server/App.
        if ((lies(path, key) || besideMain(path, key)) && (!best || key.size() > best->size()))
            best = key;
    }
    return best;
}

bool DependencyTable::mayInclude(const std::string& from, const std::string& to) const {
    // An area may include itself even without a row; reach_ does not hold that case.
    if (from == to)
        return true;
    const auto reach = reach_.find(from);
    return reach != reach_.end() && reach->second.count(to) > 0;
}

bool DependencyTable::hasRows(std::string_view library) const {
    return std::any_of(order_.begin(), order_.end(),
                       [&](const std::string& key) { return lies(key, library); });
}

}  // namespace vantrel::architecture
