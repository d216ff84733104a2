/*
 * Runs the form for an App Store Connect key: it reads the stored entries on a worker, takes typed
 * values or an imported .p8 file, and stores a key only after a request made with it succeeded. A
 * check works on copies of the fields, which pass through the request and a gate shared with
 * Cancel into the keychain; on success they become the saved copies that later edits are compared
 * with. A generation counter and two edit flags keep a late read from replacing newer input. The
 * vendor number can also be saved by itself, without a check.
 */
#include "Vantrel/Settings/ASCSettingsViewModel.hpp"

#include <mutex>
#include <vector>

#include <QFileInfo>
#include <QRegularExpression>

#include "Core/Client/ASCAuth.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Text.hpp"
#include "Vantrel/Foundation/UsageSignals.hpp"

namespace vantrel::app {

namespace {

using Key = KeychainStore::AccountKey;

std::string utf8(const QString& text) {
    return text.toStdString();
}

QString trimmed(const QString& text) {
    return QString::fromStdString(text::trimmedWhiteSpace(utf8(text)));
}

QString trimmedOfSpaces(const QString& text) {
    return QString::fromStdString(text::trimmedHorizontal(utf8(text)));
}

// Counts characters as a reader sees them: a letter followed by a combining accent is two code
// points but counts as one.
std::size_t characters(const QString& text) {
    return text::graphemeCount(utf8(text));
}

// Letters and numbers; the marks that join them into one character count with them.
bool isLetterOrNumberText(const QString& text) {
    // Goes by whole code points, so a letter outside the basic plane is not judged as two
    // surrogate halves.
    for (const char32_t code : text.toUcs4()) {
        if (QChar::isLetterOrNumber(code))
            continue;
        const auto category = QChar::category(code);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        return false;
    }
    return true;
}

// A missing entry and an unreadable one both come back empty; callers cannot tell them apart.
std::string readStored(const KeychainStore& store, const char* account) {
    try {
        return store.getString(account).value_or("");
    } catch (const std::exception&) {
        return {};
    }
}

// The four entries of the stored key, as one read brings them.
struct StoredEntries {
    std::string keyID;
    std::string issuerID;
    std::string vendorNumber;
    std::string privateKeyPEM;
};

// The values are matched to the fields by position, and as they are all strings the compiler would
// not notice a swap.
StoredEntries readEntries(const KeychainStore& store) {
    return {readStored(store, Key::ascKeyID), readStored(store, Key::ascIssuerID),
            readStored(store, Key::ascVendorNumber), readStored(store, Key::ascPrivateKeyPEM)};
}

// What a check writes, copied when it starts.
struct Entries {
    // The order differs from StoredEntries: here the private key is third and the vendor number
    // fourth. validateAndSave fills this by position, so a reordering must be made in both places.
    std::string keyID;
    std::string issuerID;
    std::string privateKeyPEM;
    std::string vendorNumber;
    bool removeVendorNumber = false;
};

// Writes the key, private key first; on a failure puts back what was written before it and throws.
void persistEntries(const KeychainStore& store, const Entries& entries) {
    struct Undo {
        const char* account;
        std::optional<std::string> previous;
    };
    std::vector<Undo> written;
    auto previous = [&](const char* account) -> std::optional<std::string> {
        try {
            return store.getString(account);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    auto write = [&](const char* account, const std::string& value, bool remove) {
        // The old value has to be read before the write replaces it.
        Undo undo{account, previous(account)};
        if (remove) {
            store.deleteAccount(account);
        } else {
            store.setString(value, account);
        }
        // Recorded only once the write succeeded, so the entry whose write threw is not among
        // those put back.
        written.push_back(std::move(undo));
    };
    try {
        write(Key::ascPrivateKeyPEM, entries.privateKeyPEM, false);
        write(Key::ascKeyID, entries.keyID, false);
        write(Key::ascIssuerID, entries.issuerID, false);
        write(Key::ascVendorNumber, entries.vendorNumber, entries.removeVendorNumber);
    } catch (...) {
        // Undoes in reverse order. If writing the issuer ID throws, the list holds the private key
        // and the key ID: the key ID is put back first, then the private key. Each entry has its
        // own try, so one failure does not keep the others from being restored.
        for (auto it = written.rbegin(); it != written.rend(); ++it) {
            try {
                // An entry that was absent or empty before is deleted, because writing an empty
                // value would leave the new one in the store.
                if (it->previous && !it->previous->empty()) {
                    store.setString(*it->previous, it->account);
                } else {
                    store.deleteAccount(it->account);
                }
            } catch (const std::exception&) {
                // The store refuses writes altogether; nothing more can be put back.
            }
        }
        throw;
    }
}

// A failure of the check with the stage it happened at.
struct CheckFailure : std::exception {
    // The original exception, kept so that the message describes the cause and not this wrapper.
    std::exception_ptr error;
    bool whileWriting = false;
};

}  // namespace

// Gives the class's nested type the fields of a struct that stays local to this file.
struct ASCSettingsViewModel::Stored : StoredEntries {};

struct ASCSettingsViewModel::Check {
    // None when the account lists no apps; the key still counts as valid.
    std::optional<std::string> sampleBundleId;
};

// Where a check stands between the GUI thread's Cancel and the worker's write: a Cancel before the
// write stops it from starting; once the write began, Cancel no longer applies and its outcome is
// reported.
struct ASCSettingsViewModel::WriteGate {
    // Guards both flags. At most one of them is true, so whichever side takes the lock first
    // decides: after a cancel, beginWrite returns false and nothing is stored; after beginWrite,
    // cancel returns false and the write runs to its end.
    std::mutex lock;
    bool cancelled = false;
    bool writing = false;

    bool beginWrite() {
        std::lock_guard guard(lock);
        writing = !cancelled;
        return writing;
    }
    bool cancel() {
        std::lock_guard guard(lock);
        // A second cancel gives the same answer as the first, and writing is not reset when the
        // write ends, so a late cancel is refused too.
        cancelled = !writing;
        return cancelled;
    }
    bool wasCancelled() {
        std::lock_guard guard(lock);
        return cancelled;
    }
};

ASCSettingsViewModel::ASCSettingsViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {
    operation_ = std::make_unique<BackgroundOperation>(this, deps_.pool);
    load();
}

ASCSettingsViewModel::~ASCSettingsViewModel() = default;

void ASCSettingsViewModel::setKeyID(const QString& value) {
    // Setting the value already held is no edit, so a widget that echoes the field back does not
    // mark it as changed by the user.
    if (value == keyID_)
        return;
    keyID_ = value;
    noteEdit(keyEditedSinceRead_);
    Q_EMIT keyIDChanged();
}

void ASCSettingsViewModel::setIssuerID(const QString& value) {
    if (value == issuerID_)
        return;
    issuerID_ = value;
    noteEdit(keyEditedSinceRead_);
    Q_EMIT issuerIDChanged();
}

void ASCSettingsViewModel::setVendorNumber(const QString& value) {
    if (value == vendorNumber_)
        return;
    vendorNumber_ = value;
    noteEdit(vendorEditedSinceRead_);
    Q_EMIT vendorNumberChanged();
}

void ASCSettingsViewModel::setStatus(ValidationStatus status) {
    status_ = std::move(status);
    Q_EMIT statusChanged();
}

// Signals only when a key appears or disappears; replacing one key with another is silent here. It
// does not mark an edit either, so callers acting for the user call noteEdit themselves.
void ASCSettingsViewModel::setPrivateKey(std::string pem) {
    privateKeyPEM_ = std::move(pem);
    const bool has = !privateKeyPEM_.empty();
    if (has != hasPrivateKey_) {
        hasPrivateKey_ = has;
        Q_EMIT hasPrivateKeyChanged();
    }
}

void ASCSettingsViewModel::setFileName(const QString& name) {
    if (name == privateKeyFileName_)
        return;
    privateKeyFileName_ = name;
    Q_EMIT privateKeyFileNameChanged();
}

// The setters also serve applyStored, and values that come from the store must not count as the
// user's edits.
void ASCSettingsViewModel::noteEdit(bool& editedSinceRead) {
    if (!applyingStored_)
        editedSinceRead = true;
}

void ASCSettingsViewModel::setFlag(bool& field, bool value) {
    if (field == value)
        return;
    field = value;
    Q_EMIT stateChanged();
}

bool ASCSettingsViewModel::canValidate() const {
    if (loading_ || status_.kind == ValidationStatus::Kind::validating)
        return false;
    return !trimmed(keyID_).isEmpty() && !trimmed(issuerID_).isEmpty() && hasPrivateKey_;
}

// Compares trimmed IDs, so a stray space around one is no change. The vendor number is left out,
// since saveVendorNumber stores it without a check.
bool ASCSettingsViewModel::hasUnsavedChanges() const {
    return trimmed(keyID_) != savedKeyID_ || trimmed(issuerID_) != savedIssuerID_ ||
           privateKeyPEM_ != savedPrivateKeyPEM_;
}

std::optional<QString> ASCSettingsViewModel::keyIDHintFor(const QString& keyID) {
    const QString t = trimmed(keyID);
    if (t.isEmpty())
        return std::nullopt;
    // Tested before the general rule so that a pasted issuer ID gets the more helpful text: a UUID
    // has 36 characters and dashes and lands here, while ABC-123 has only 7 and gets the general
    // hint.
    if (t.contains(u'-') && characters(t) > 20)
        return QStringLiteral(
            "That looks like the Issuer ID. The Key ID is the 10-character code in the key's row.");
    if (characters(t) != 10 || !isLetterOrNumberText(t))
        return QStringLiteral("Key IDs are 10 letters and digits, like 2X9AB7C4DE.");
    return std::nullopt;
}

std::optional<QString> ASCSettingsViewModel::issuerIDHintFor(const QString& issuerID) {
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    // The hints only advise; validateAndSave does not consult them, and the request decides
    // whether an ID is right.
    const QString t = trimmed(issuerID);
    if (t.isEmpty() || uuid.match(t).hasMatch())
        return std::nullopt;
    if (characters(t) == 10)
        return QStringLiteral(
            "That looks like the Key ID. The Issuer ID is the long one above the table of keys.");
    return QStringLiteral("Issuer IDs look like 57246542-96fe-1a63-e053-0824d011072a.");
}

std::optional<QString> ASCSettingsViewModel::keyIDFromFileName(const QString& fileName) {
    static const QString prefix = QStringLiteral("AuthKey_");
    if (!fileName.startsWith(prefix))
        return std::nullopt;
    // Collects letters and digits up to the first other character. AuthKey_2X9AB7C4DE.p8 stops at
    // the dot and AuthKey_2X9AB7C4DE (1).p8 at the space, and both give 2X9AB7C4DE.
    // AuthKey_2X9AB7.p8 gives only six characters and so none.
    QString id;
    for (const char32_t code : fileName.mid(prefix.size()).toUcs4()) {
        if (!QChar::isLetterOrNumber(code))
            break;
        id += QString::fromUcs4(&code, 1);
    }
    if (characters(id) != 10)
        return std::nullopt;
    return id;
}

void ASCSettingsViewModel::load() {
    // Each read takes a new number. If a second load starts while the first still runs, the first
    // arrives with 1 while the counter is at 2, and it is ignored.
    const std::uint64_t generation = ++loadGeneration_;
    // Reset when the read starts, so that only edits made while it runs hold back its values.
    keyEditedSinceRead_ = false;
    vendorEditedSinceRead_ = false;
    setFlag(loading_, true);
    // Detached: a keyring lookup cannot be stopped, and closing the form must not wait for one that
    // sits behind an unlock prompt. The read holds its own copy of the store.
    auto apply = [this, generation](Stored stored) {
        if (generation == loadGeneration_)
            applyStored(stored);
    };
    // A read that fails applies empty entries, because the form would otherwise stay in loading,
    // where canValidate refuses every check.
    BackgroundOperation::detached<Stored>(
        this, [store = deps_.keychain] { return Stored{readEntries(store)}; }, apply,
        [apply](std::exception_ptr) { apply({}); }, deps_.pool);
}

void ASCSettingsViewModel::applyStored(const Stored& stored) {
    // While this is set, the setters mark no edit, and saveVendorNumber returns at once if a
    // listener calls it in answer to the change.
    applyingStored_ = true;
    // Key ID, issuer ID, private key and file name are replaced together or not at all, so a
    // half-typed new key is not mixed with parts of the stored one. The vendor number has its own
    // flag.
    if (!keyEditedSinceRead_) {
        setKeyID(QString::fromStdString(stored.keyID));
        setIssuerID(QString::fromStdString(stored.issuerID));
        setPrivateKey(stored.privateKeyPEM);
        setFileName(
            deps_.userDefaults
                ? deps_.userDefaults->stringValue(QString::fromLatin1(fileNameKey)).value_or(QString())
                : QString());
        keyIDCameFromFileName_ = false;
    }
    if (!vendorEditedSinceRead_)
        setVendorNumber(QString::fromStdString(stored.vendorNumber));
    // Taken over even when the user has typed meanwhile: these describe the store, and
    // hasUnsavedChanges needs them to compare the typed values with.
    savedKeyID_ = QString::fromStdString(stored.keyID);
    savedIssuerID_ = QString::fromStdString(stored.issuerID);
    savedPrivateKeyPEM_ = stored.privateKeyPEM;
    // Set directly and not through setFlag, so that the single signal goes out after the saved
    // copies are in place and edits count again.
    loading_ = false;
    applyingStored_ = false;
    Q_EMIT stateChanged();
}

// Each failure ends in the same message and leaves the fields and any earlier key as they were;
// only the status changes.
void ASCSettingsViewModel::importPrivateKey(const QString& path) {
    std::string text;
    QString failure;
    // Never blocks (a FIFO named like a key) and never reads more than a key can be.
    try {
        if (auto read = files::readSmallFileIfExists(path.toStdString(), ASCAuth::keyFileLimit))
            text = std::move(*read);
        else
            failure = QStringLiteral("the file could not be read");
    } catch (const std::exception&) {
        failure = QStringLiteral("the file could not be read");
    }
    if (failure.isEmpty() && !text::isValidUTF8(text))
        failure = QStringLiteral("the file is not UTF-8 text");
    if (failure.isEmpty()) {
        try {
            // The auth object is built only to learn whether the key text is accepted and is then
            // dropped; no request is made. An empty ID is replaced with a word for this test, so
            // that the file can be chosen before the IDs are typed.
            const QString id = keyID_.isEmpty() ? QStringLiteral("validate") : keyID_;
            const QString issuer = issuerID_.isEmpty() ? QStringLiteral("validate") : issuerID_;
            ASCAuth(utf8(id), utf8(issuer), text);
        } catch (const std::exception& error) {
            failure = QString::fromStdString(error.what());
        }
    }
    if (!failure.isEmpty()) {
        logger_.error("Failed to load .p8: " + utf8(failure));
        setStatus(ValidationStatus::invalid(QStringLiteral("Could not read .p8 file: ") + failure));
        return;
    }
    const QString name = QFileInfo(path).fileName();
    // Marked here because the next two setters do not do it; a read still under way would
    // otherwise replace the imported key.
    noteEdit(keyEditedSinceRead_);
    setPrivateKey(std::move(text));
    setFileName(name);
    // An earlier verdict was about another key and no longer applies.
    setStatus(ValidationStatus::idle());
    // The ID in the file name wins over a typed one that differs. One that differs only by
    // surrounding spaces is left alone and does not count as coming from the file.
    if (const auto id = keyIDFromFileName(name); id && *id != trimmed(keyID_)) {
        setKeyID(*id);
        setFlag(keyIDCameFromFileName_, true);
    }
}

void ASCSettingsViewModel::validateAndSave() {
    if (loading_)
        return;  // the saved copies the check compares against are still being read
    if (!canValidate()) {
        setStatus(ValidationStatus::invalid(QString::fromLatin1(fillInMessage)));
        return;
    }
    if (operation_->isRunning())
        return;  // a write Cancel could not stop still runs; its outcome comes
    pruneRetired();
    setStatus(ValidationStatus::validating());
    // The trimmed IDs go back into the fields first, so that the request, the keychain and the
    // saved copies all get the same text.
    setKeyID(trimmed(keyID_));
    setIssuerID(trimmed(issuerID_));

    Entries entries{utf8(keyID_), utf8(issuerID_), privateKeyPEM_, utf8(trimmedOfSpaces(vendorNumber_)),
                    false};
    // A key of another team: the old team's vendor number would read the wrong sales reports.
    const bool teamChange =
        !savedIssuerID_.isEmpty() && savedIssuerID_ != issuerID_ && !entries.vendorNumber.empty();
    // With saved issuer A, typed issuer B and a number in the field, the number is emptied and
    // marked for deletion. For a first key, the same issuer or an empty field, this is skipped.
    if (teamChange) {
        entries.vendorNumber.clear();
        entries.removeVendorNumber = true;
    }
    // Worked out now, because the saved copies it compares with are replaced when the result
    // arrives.
    const bool changed = hasUnsavedChanges();
    // The fields may be edited while the request runs. These copies hold what was really checked,
    // so that later typing still shows as unsaved.
    const QString verifiedKeyID = keyID_;
    const QString verifiedIssuerID = issuerID_;
    const std::string verifiedPEM = privateKeyPEM_;
    const QString fileName = privateKeyFileName_;
    // Each check has its own gate, shared by the worker, the error handler and cancelValidation,
    // so it lives as long as any of them needs it.
    const auto gate = std::make_shared<WriteGate>();
    gate_ = gate;

    // The work captures copies and the gate but not this object, so it does not touch the form's
    // fields from the worker.
    auto work = [entries, clients = deps_.clients, store = deps_.keychain, gate](
                    std::stop_token stop, const ProgressFunction&) -> Check {
        Check check;
        try {
            const auto client = clients(ASCAuth(entries.keyID, entries.issuerID, entries.privateKeyPEM));
            // Asks for one app only: that the call succeeds is the proof, and the app merely
            // supplies a bundle ID to show.
            const auto apps = client->getApps(std::nullopt, 1, stop);
            if (!apps.empty())
                check.sampleBundleId = apps.front().attributes.bundleId;
        } catch (...) {
            CheckFailure failure;
            failure.error = std::current_exception();
            throw failure;
        }
        // Closed or cancelled while the request ran: nothing is stored.
        throwIfCancelled(stop);
        // The last point at which Cancel can win. Past it the keychain write starts, and
        // cancelValidation leaves the check alone.
        if (!gate->beginWrite())
            throw OperationCancelled{};
        try {
            persistEntries(store, entries);
        } catch (...) {
            CheckFailure failure;
            failure.error = std::current_exception();
            // Tells the error handler that the request had succeeded and the failure came from the
            // keychain.
            failure.whileWriting = true;
            throw failure;
        }
        return check;
    };
    auto onResult = [this, teamChange, changed, verifiedKeyID, verifiedIssuerID, verifiedPEM,
                     fileName](Check check) {
        // The file name is remembered only now, so that it belongs to the stored key and not to
        // one that was merely imported.
        if (deps_.userDefaults)
            deps_.userDefaults->setValue(QString::fromLatin1(fileNameKey), fileName);
        if (teamChange) {
            setVendorNumber({});
            setFlag(vendorClearedForNewTeam_, true);
        }
        if (changed)
            deps_.changes->announceCredentialsChanged();
        // Updated before the status turns valid, so that a listener asking hasUnsavedChanges
        // compares with the key just stored.
        savedKeyID_ = verifiedKeyID;
        savedIssuerID_ = verifiedIssuerID;
        savedPrivateKeyPEM_ = verifiedPEM;
        Q_EMIT stateChanged();
        setStatus(ValidationStatus::valid(
            check.sampleBundleId ? std::optional<QString>(QString::fromStdString(*check.sampleBundleId))
                                 : std::nullopt));
        UsageSignals::ascConnected();
    };
    auto onError = [this, teamChange, gate](std::exception_ptr error) {
        // A cancelled check arrives here as an error too, either from the aborted request or from
        // the closed gate, and must not overwrite the idle status.
        if (gate->wasCancelled())
            return;  // the form went back to idle when Cancel was pressed
        try {
            std::rethrow_exception(error);
        } catch (const CheckFailure& failure) {
            if (failure.whileWriting && teamChange) {
                setVendorNumber({});
                setFlag(vendorClearedForNewTeam_, true);
            }
            checkFailed(BackgroundOperation::describe(failure.error));
        } catch (...) {
            checkFailed(BackgroundOperation::describe(std::current_exception()));
        }
    };
    operation_->start<Check>(std::move(work), std::move(onResult), std::move(onError));
}

void ASCSettingsViewModel::checkFailed(const QString& description) {
    logger_.error("Validation failed: " + utf8(description));
    QString message = description;
    // Added only when a key is stored and the form holds a different one; a failed check of the
    // stored key itself shows the bare description.
    if (hasSavedKey() && hasUnsavedChanges())
        message += QStringLiteral(" Nothing was changed — Vantrel is still using key ") + savedKeyID_ + u'.';
    setStatus(ValidationStatus::invalid(message));
}

void ASCSettingsViewModel::cancelValidation() {
    if (!operation_->isRunning() || !gate_)
        return;
    // App Store Connect accepted the key and the keyring write runs (maybe behind an unlock prompt):
    // it finishes on its worker and reports valid, or puts the old entries back and reports why.
    if (!gate_->cancel())
        return;
    // The request ends on its worker; its runner is kept until then, so Cancel never waits for it.
    operation_->requestStop();
    // The old runner is parked and replaced, so the isRunning test in validateAndSave does not
    // block a new check while the cancelled request winds down.
    retired_.push_back(std::move(operation_));
    operation_ = std::make_unique<BackgroundOperation>(this, deps_.pool);
    // Set here because the error handler stays silent for a cancelled gate.
    setStatus(ValidationStatus::idle());
}

void ASCSettingsViewModel::pruneRetired() {
    // Removes only runners that have ended. This happens when the next check starts, so a finished
    // runner may stay in the list until then.
    std::erase_if(retired_, [](const auto& runner) { return !runner->isRunning(); });
}

void ASCSettingsViewModel::saveVendorNumber() {
    if (applyingStored_)
        return;  // the number a read brought is the stored one
    const std::string value = utf8(trimmedOfSpaces(vendorNumber_));
    // Compared with the store itself and not with a remembered value, so an unchanged number
    // causes neither a write nor an announcement.
    if (value == readStored(deps_.keychain, Key::ascVendorNumber))
        return;
    try {
        // An empty field removes the number: the store keeps a non-empty value over an empty write.
        if (value.empty()) {
            deps_.keychain.deleteAccount(Key::ascVendorNumber);
        } else {
            deps_.keychain.setString(value, Key::ascVendorNumber);
        }
    } catch (const std::exception&) {
        // Not reported: the number is tried again on the next edit.
    }
    // The notice that the number was removed for a new team goes away only once a number is
    // entered again.
    if (!value.empty())
        setFlag(vendorClearedForNewTeam_, false);
    deps_.changes->announceCredentialsChanged();
}

// Empties the form only: the keychain and the saved copies stay, so the stored key remains in use
// until another passes its check. The vendor number is kept as well.
void ASCSettingsViewModel::clearForNewKey() {
    // Marked up front, because setters given a field that is already empty return before marking
    // an edit, and a read still under way would then fill the form again.
    noteEdit(keyEditedSinceRead_);
    setKeyID({});
    setIssuerID({});
    setPrivateKey({});
    setFileName({});
    setFlag(keyIDCameFromFileName_, false);
    setStatus(ValidationStatus::idle());
}

}  // namespace vantrel::app
