// Vantrel/Metadata/GlossaryEditorModel.hpp
//
// The glossary table of an app: for a target locale, fixed translations of source phrases. The model
// holds the glossary value its caller stores (GlossaryBinding) and the rows shown for it, and writes
// every edit back at once (glossaryEdited). It never saves anything itself.
//
// Rows are derived from the value in row order (locale, then source, by code point) when the editor is
// first shown, when the value is changed from outside, and when a row edit is committed; a derivation
// merges rows of one locale and source (the later wins), drops rows without a source and sorts. The
// model's own write-back while a row is being typed in does not derive the rows again, so the field
// being typed in keeps its focus.
//
// A row edited into the phrase of another row of its locale clashes with it: both rows are kept and
// named (`clashes`), each stands in the written value for what was last written for it, and a commit
// derives nothing until the user changes or removes one of them, so no row and no target is dropped
// unseen. Every other row's add, edit and removal is written back meanwhile. Phrases are stored trimmed of
// Unicode white space and in NFC, so canonically equivalent phrases are one phrase; Invoice and invoice stay
// two.
//
// Showing the editor writes nothing; the first write comes with an add, a removal or a row edit.
//
// Thread-safety: GUI thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <QObject>

#include "Core/Stores/ManagedModels.hpp"

namespace vantrel::app {

class GlossaryEditorModel : public QObject {
    Q_OBJECT
public:
    struct Entry {
        std::string id;  // fixed when the row is made
        std::string locale;
        std::string source;
        std::string target;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    explicit GlossaryEditorModel(Glossary glossary = {}, QObject* parent = nullptr);

    const Glossary& glossary() const { return glossary_; }
    // A value changed outside the editor: taken, and the rows derived anew once shown. An equal value
    // changes nothing.
    void setGlossary(const Glossary& value);

    // Derives the rows the first time the editor is shown.
    void loadIfNeeded();
    const std::vector<Entry>& entries() const { return entries_; }

    const std::string& draftLocale() const { return draftLocale_; }
    const std::string& draftSource() const { return draftSource_; }
    const std::string& draftTarget() const { return draftTarget_; }
    void setDraftLocale(const std::string& locale);
    void setDraftSource(const std::string& text);
    void setDraftTarget(const std::string& text);
    bool canAdd() const;
    // Adds the draft pair, or replaces the target of the row with its locale and source.
    void add();
    void remove(const std::string& entryID);

    // A keystroke in a row: the row takes the text and the glossary is written back; rows stay.
    void editSource(const std::string& entryID, const std::string& text);
    void editTarget(const std::string& entryID, const std::string& text);
    // The row's edit is finished: the rows are derived anew when that changes what they show.
    void commitRowEdit();

    // Whether the row's phrase is another row's of its locale, and what the row then says.
    bool clashes(const std::string& entryID) const;
    static std::string clashText(const std::string& locale);

    static std::vector<Entry> makeEntries(const Glossary& glossary);
    static Glossary makeGlossary(const std::vector<Entry>& entries);

signals:
    // The editor changed the value; the caller stores it.
    void glossaryEdited();
    // The rows were replaced (new ids); the view builds its rows again.
    void entriesReset();
    // A row edit may have made or resolved a clash.
    void clashesChanged();
    void draftChanged();

private:
    void writeBack();
    void deriveRows();
    bool anyClash() const;

    Glossary glossary_;
    std::vector<Entry> entries_;
    // Each row as last written back, by id.
    std::map<std::string, Entry> written_;
    bool didLoad_ = false;
    std::string draftLocale_ = "de-DE";
    std::string draftSource_;
    std::string draftTarget_;
};

}  // namespace vantrel::app
