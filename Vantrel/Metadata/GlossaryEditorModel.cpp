/*
 * Holds an app's glossary in two forms: the nested value that callers store and the flat rows that
 * the user edits. Rows are derived from the value by deriveRows, and writeBack turns rows into a
 * value again, emitting glossaryEdited only when that value differs. While typing, rows may hold
 * untrimmed or clashing text that the value can't hold, so written_ remembers what each row last
 * contributed. commitRowEdit brings the two forms together again once no clash is left.
 */
#include "Vantrel/Metadata/GlossaryEditorModel.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include <QUuid>

#include "Core/Foundation/Text.hpp"

namespace vantrel::app {

namespace {

// Ids are random, so every derivation gives its rows new ones and an id kept from before it finds
// no row.
std::string newID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// The form in which phrases are stored and compared for clashes: "e" plus a combining acute accent
// and the single "é" give the same string.
std::string phrase(const std::string& text) {
    return text::nfc(text::trimmedWhiteSpace(text));
}

// Leaves out the ids: freshly made entries have new ones, so comparing them would report a
// difference every time.
bool sameRows(const std::vector<GlossaryEditorModel::Entry>& a,
              const std::vector<GlossaryEditorModel::Entry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.locale == y.locale && x.source == y.source && x.target == y.target;
    });
}

}  // namespace

GlossaryEditorModel::GlossaryEditorModel(Glossary glossary, QObject* parent)
    : QObject(parent), glossary_(std::move(glossary)) {}

void GlossaryEditorModel::setGlossary(const Glossary& value) {
    if (value == glossary_)
        return;
    glossary_ = value;
    // Before the first load only the value is kept; loadIfNeeded derives the rows from it later.
    if (didLoad_)
        deriveRows();
}

void GlossaryEditorModel::loadIfNeeded() {
    if (didLoad_)
        return;
    didLoad_ = true;
    deriveRows();
}

void GlossaryEditorModel::deriveRows() {
    entries_ = makeEntries(glossary_);
    // Every derived row starts with a written record, so a row that is later edited into a clash
    // has something to fall back on.
    written_.clear();
    for (const auto& entry : entries_)
        written_[entry.id] = entry;
    Q_EMIT entriesReset();
}

void GlossaryEditorModel::setDraftLocale(const std::string& locale) {
    if (locale == draftLocale_)
        return;
    draftLocale_ = locale;
    Q_EMIT draftChanged();
}

void GlossaryEditorModel::setDraftSource(const std::string& text) {
    if (text == draftSource_)
        return;
    draftSource_ = text;
    Q_EMIT draftChanged();
}

void GlossaryEditorModel::setDraftTarget(const std::string& text) {
    if (text == draftTarget_)
        return;
    draftTarget_ = text;
    Q_EMIT draftChanged();
}

bool GlossaryEditorModel::canAdd() const {
    return !draftLocale_.empty() && !text::trimmedWhiteSpace(draftSource_).empty() &&
           !text::trimmedWhiteSpace(draftTarget_).empty();
}

void GlossaryEditorModel::add() {
    const std::string source = phrase(draftSource_);
    const std::string target = phrase(draftTarget_);
    if (draftLocale_.empty() || source.empty() || target.empty())
        return;
    // Looks for a row with the same locale and phrase, so adding a known phrase changes its target
    // in place and keeps its id.
    const auto existing = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.locale == draftLocale_ && text::canonicallyEqual(entry.source, source);
    });
    if (existing != entries_.end()) {
        existing->target = target;
    } else {
        entries_.push_back({newID(), draftLocale_, source, target});
        // Puts the new row where a derivation would list it, instead of leaving it at the end.
        std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.locale != b.locale ? a.locale < b.locale
                                        : text::canonicalCompare(a.source, b.source) < 0;
        });
    }
    // The draft locale stays, so the next pair can go to the same locale.
    draftSource_.clear();
    draftTarget_.clear();
    Q_EMIT draftChanged();
    Q_EMIT entriesReset();
    writeBack();
}

void GlossaryEditorModel::remove(const std::string& entryID) {
    const auto before = entries_.size();
    std::erase_if(entries_, [&](const Entry& entry) { return entry.id == entryID; });
    // An unknown id removes nothing, so neither the view nor the stored value is touched.
    if (entries_.size() == before)
        return;
    Q_EMIT entriesReset();
    writeBack();
}

void GlossaryEditorModel::editSource(const std::string& entryID, const std::string& text) {
    for (auto& entry : entries_)
        if (entry.id == entryID && entry.source != text) {
            // Kept exactly as typed. Trimming here would take away the space in "Invoice " before
            // the next word could be typed; phrase() cleans the copy that is written.
            entry.source = text;
            writeBack();
            Q_EMIT clashesChanged();
            return;
        }
}

void GlossaryEditorModel::editTarget(const std::string& entryID, const std::string& text) {
    for (auto& entry : entries_)
        if (entry.id == entryID && entry.target != text) {
            entry.target = text;
            // No clashesChanged here, since a clash depends on locale and source, not on the
            // target.
            writeBack();
            return;
        }
}

void GlossaryEditorModel::commitRowEdit() {
    // A row typed as "Invoice " was stored as "Invoice", so the two differ and the row is derived
    // anew in its trimmed form. During a clash this must not run, as the value may hold older
    // texts than the rows show.
    if (!anyClash() && !sameRows(makeEntries(glossary_), entries_))
        deriveRows();
}

bool GlossaryEditorModel::clashes(const std::string& entryID) const {
    const auto row = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& entry) { return entry.id == entryID; });
    if (row == entries_.end())
        return false;
    const std::string source = phrase(row->source);
    // Rows without a phrase never clash, however many there are; makeGlossary drops them.
    if (source.empty())
        return false;
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& other) {
        return other.id != row->id && other.locale == row->locale && phrase(other.source) == source;
    });
}

std::string GlossaryEditorModel::clashText(const std::string& locale) {
    return "Another " + locale +
           " entry has this source phrase. Change or remove one of them; until then both keep their saved "
           "translations.";
}

bool GlossaryEditorModel::anyClash() const {
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& entry : entries_) {
        std::string source = phrase(entry.source);
        // The set refuses a locale and phrase it already holds, which means an earlier row has the
        // same pair.
        if (!source.empty() && !seen.emplace(entry.locale, std::move(source)).second)
            return true;
    }
    return false;
}

// Example: Invoice → Rechnung and Bill → Quittung are stored, and one edit changes Bill to
// Invoice. Both rows now clash, so their written records are used, the value still has both old
// pairs, and nothing is emitted.
void GlossaryEditorModel::writeBack() {
    // Rows in a clash would merge into one pair, dropping a target unseen: they stand for what was last
    // written for them, before the other rows, which win a tie.
    std::vector<Entry> rows;
    // Built anew so that records of removed rows disappear, while clashing rows carry their old
    // record forward.
    std::map<std::string, Entry> written;
    for (const auto& entry : entries_) {
        if (!clashes(entry.id))
            continue;
        if (const auto last = written_.find(entry.id); last != written_.end()) {
            rows.push_back(last->second);
            written.insert(*last);
        }
    }
    for (const auto& entry : entries_) {
        if (clashes(entry.id))
            continue;
        rows.push_back(entry);
        written[entry.id] = entry;
    }
    written_ = std::move(written);
    Glossary next = makeGlossary(rows);
    if (next == glossary_)
        return;
    glossary_ = std::move(next);
    Q_EMIT glossaryEdited();
}

std::vector<GlossaryEditorModel::Entry> GlossaryEditorModel::makeEntries(const Glossary& glossary) {
    std::vector<Entry> entries;
    for (const auto& [locale, pairs] : glossary)
        for (const auto& [source, target] : pairs)
            entries.push_back({newID(), locale, source, target});
    return entries;
}

Glossary GlossaryEditorModel::makeGlossary(const std::vector<Entry>& entries) {
    Glossary glossary;
    for (const auto& entry : entries) {
        const std::string source = phrase(entry.source);
        // Checked before glossary[entry.locale] is touched, so a locale whose rows all lack a
        // phrase gets no empty entry. A row with an empty target is kept.
        if (source.empty())
            continue;
        glossary[entry.locale][source] = phrase(entry.target);
    }
    return glossary;
}

}  // namespace vantrel::app
