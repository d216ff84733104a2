// Vantrel/Settings/ASCSettingsViewModel.hpp
//
// The form behind the global App Store Connect API key: Key ID, Issuer ID, private key (".p8" text)
// and the team's vendor number while the user edits them, hints about IDs of the wrong shape, the
// reading of a picked or dropped key file, and the check of a key against App Store Connect before
// anything is written. Only a key App Store Connect accepted reaches the credential store, under the
// global accounts; the file name goes to the settings under "asc.privateKey.fileName".
//
// validateAndSave() copies the fields when it starts and sends its one request ("v1/apps", limit 1)
// on a worker; it then writes exactly those copies, private key first. When a later entry cannot be
// written, the entries already written are put back, so the store never holds parts of two keys.
// Editing the fields during the check changes nothing that is stored. Destroying the model or calling
// cancelValidation() during the request stops it and stores nothing. Once App Store Connect accepted
// the key, the write is not stopped: Cancel returns at once and the write's outcome is reported as
// ever (valid with the notification, or invalid with the old entries put back). Cancel never waits.
// A stored change of the key or the vendor number is announced as StoreChanges::credentialsChanged.
//
// load() reads the stored key on the task pool and applies it when it arrives: the saved copies
// always, the fields only when they were not edited since the read started (the vendor number and the
// key apart), so typing is never overwritten. A newer load supersedes a pending one. While a read is
// pending the form cannot be checked: the saved copies it compares against are not known yet;
// hasUnsavedChanges() compares with the copies last read. A keyring that cannot be read reads as empty.
//
// Every outcome is reported through status; no operation throws. The private key is a secret: it is
// never logged or put into a message.
//
// Thread-safety: GUI thread only; the read, the request and the writes run on the task pool.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Core/Foundation/Log.hpp"
#include "Core/Stores/KeychainStore.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"

namespace vantrel::app {

class ASCSettingsViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString keyID READ keyID WRITE setKeyID NOTIFY keyIDChanged)
    Q_PROPERTY(QString issuerID READ issuerID WRITE setIssuerID NOTIFY issuerIDChanged)
    Q_PROPERTY(QString vendorNumber READ vendorNumber WRITE setVendorNumber NOTIFY vendorNumberChanged)
    Q_PROPERTY(QString privateKeyFileName READ privateKeyFileName NOTIFY privateKeyFileNameChanged)
    Q_PROPERTY(bool hasPrivateKey READ hasPrivateKey NOTIFY hasPrivateKeyChanged)

public:
    struct ValidationStatus {
        enum class Kind { idle, validating, valid, invalid };
        Kind kind = Kind::idle;
        std::optional<QString> sampleBundleId;  // valid only
        QString message;                        // invalid only

        static ValidationStatus idle() { return {}; }
        static ValidationStatus validating() { return {Kind::validating, std::nullopt, {}}; }
        static ValidationStatus valid(std::optional<QString> sample) {
            return {Kind::valid, std::move(sample), {}};
        }
        static ValidationStatus invalid(QString message) {
            return {Kind::invalid, std::nullopt, std::move(message)};
        }
        friend bool operator==(const ValidationStatus&, const ValidationStatus&) = default;
    };

    struct Dependencies {
        KeychainStore keychain{};
        AppSettings* userDefaults = nullptr;
        ASCClientFactory clients{};  // the client the check asks through
        std::string baseURL{};       // the address those clients send to, named to the user
        TaskPool& pool;
        StoreChanges* changes = nullptr;
    };

    static constexpr const char* fileNameKey = "asc.privateKey.fileName";
    static constexpr const char* fillInMessage = "Fill in Key ID, Issuer ID, and select your .p8 file.";

    explicit ASCSettingsViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~ASCSettingsViewModel() override;

    const QString& keyID() const { return keyID_; }
    void setKeyID(const QString& value);
    const QString& issuerID() const { return issuerID_; }
    void setIssuerID(const QString& value);
    const QString& vendorNumber() const { return vendorNumber_; }
    void setVendorNumber(const QString& value);
    const QString& privateKeyFileName() const { return privateKeyFileName_; }
    bool hasPrivateKey() const { return hasPrivateKey_; }
    const ValidationStatus& status() const { return status_; }
    // Always notifies.
    void setStatus(ValidationStatus status);
    const QString& savedKeyID() const { return savedKeyID_; }
    const QString& savedIssuerID() const { return savedIssuerID_; }
    bool vendorClearedForNewTeam() const { return vendorClearedForNewTeam_; }
    bool keyIDCameFromFileName() const { return keyIDCameFromFileName_; }

    // True from load() until its read was applied.
    bool isLoading() const { return loading_; }
    bool hasSavedKey() const { return !savedKeyID_.isEmpty() && !savedIssuerID_.isEmpty(); }
    bool canValidate() const;
    bool hasUnsavedChanges() const;
    std::optional<QString> keyIDHint() const { return keyIDHintFor(keyID_); }
    std::optional<QString> issuerIDHint() const { return issuerIDHintFor(issuerID_); }

    void load();
    void importPrivateKey(const QString& path);
    void validateAndSave();
    // Stops a running check's request; nothing is stored and the status goes back to idle. A write
    // already under way goes on and reports its outcome.
    void cancelValidation();
    void saveVendorNumber();
    void clearForNewKey();

    static std::optional<QString> keyIDHintFor(const QString& keyID);
    static std::optional<QString> issuerIDHintFor(const QString& issuerID);
    static std::optional<QString> keyIDFromFileName(const QString& fileName);

signals:
    void keyIDChanged();
    void issuerIDChanged();
    void vendorNumberChanged();
    void privateKeyFileNameChanged();
    void hasPrivateKeyChanged();
    void statusChanged();
    // Any other field: saved copies, the two flags, loading.
    void stateChanged();

private:
    struct Check;
    struct WriteGate;
    struct Stored;
    void applyStored(const Stored& stored);
    // Called by every change of a field that does not come from a read.
    void noteEdit(bool& editedSinceRead);
    void setPrivateKey(std::string pem);
    // Drops the runners of cancelled checks whose request has ended.
    void pruneRetired();
    void setFileName(const QString& name);
    void setFlag(bool& field, bool value);
    void checkFailed(const QString& description);

    Dependencies deps_;
    QString keyID_;
    QString issuerID_;
    QString vendorNumber_;
    QString privateKeyFileName_;
    bool hasPrivateKey_ = false;
    ValidationStatus status_;
    std::string privateKeyPEM_;
    QString savedKeyID_;
    QString savedIssuerID_;
    bool vendorClearedForNewTeam_ = false;
    bool keyIDCameFromFileName_ = false;
    std::string savedPrivateKeyPEM_;
    bool loading_ = false;
    std::uint64_t loadGeneration_ = 0;  // of the latest load; older reads are dropped
    bool applyingStored_ = false;
    bool keyEditedSinceRead_ = false;
    bool vendorEditedSinceRead_ = false;
    Logger logger_{std::string(kLogSubsystem), "ASCSettings"};
    std::unique_ptr<BackgroundOperation> operation_;
    std::shared_ptr<WriteGate> gate_;  // the latest check's
    // Cancelled checks still ending on their workers; their results are dropped.
    std::vector<std::unique_ptr<BackgroundOperation>> retired_;
};

}  // namespace vantrel::app
