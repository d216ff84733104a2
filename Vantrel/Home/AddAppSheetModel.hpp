// Vantrel/Home/AddAppSheetModel.hpp
//
// What the user types for one new app, whether it may be created, the App Store ID lookup by bundle
// ID, and the creation of the app record with its set-up (metadata folder, bookmark, own key).
//
// Lookup: runs on the task pool with the key of the form (own key on) or the application-wide key
// (accounts "asc-key-id", "asc-issuer-id", "asc-private-key-pem"); only the latest lookup sets the
// status or fills an empty App Store ID, so a slow old answer never overwrites a newer one. The
// model's end stops the lookups still running.
//
// Creation: the duplicate test reads every stored app (a failed read is thrown, nothing is created);
// a bundle ID equal to a stored one ignoring case and surrounding spaces and tabs throws
// DuplicateAppError. A slug another stored app has gets "-2", "-3"…, so two apps never share a default
// folder. With an own key, the key (and a non-blank vendor number) is saved under "app-<id>" before the
// record; a failed key save is thrown and nothing is created; a failed record save removes the key
// again. The folder, bookmark and write-back then run in the background: the folder and bookmark on the
// pool, the write-back on the GUI thread, which re-reads the app by id (an app deleted meanwhile is
// skipped and logged) and saves through the one store.
//
// startCreate does the same for the sheet, with the slow steps on workers: the duplicate test and the
// record's id and slug at once (their errors thrown), then the own key and the record saved on a
// worker, the folder and bookmark set up on a worker; `isCreating` and
// `creationStep` tell the step meanwhile, and it ends with created(app) or createFailed(text). The
// model's end (its sheet closed) stops it and waits: stopped before the record is stored, nothing is
// created and a saved key is removed again; stopped after, the folder set-up is skipped.
//
// Logs carry descriptions, paths and ids only, never key text.
//
// Thread-safety: GUI thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>

#include <QObject>

#include "Core/Client/ASCAuth.hpp"
#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/KeychainStore.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"

namespace vantrel::app {

class AddAppSheetModel : public QObject {
    Q_OBJECT
public:
    enum class LookupState { idle, looking, found, notFound, failed, unconfigured };
    struct LookupStatus {
        LookupState state = LookupState::idle;
        std::string appStoreId;                  // found
        std::optional<std::string> displayName;  // found, when the record has a name
        std::string message;                     // failed
        friend bool operator==(const LookupStatus&, const LookupStatus&) = default;
    };

    class DuplicateAppError : public std::runtime_error {
    public:
        DuplicateAppError(std::string existingID, std::string existingName, std::string bundleId);
        std::string existingID;
        std::string existingName;
        std::string bundleId;
    };

    struct Fields {
        std::string displayName;
        std::string bundleId;
        std::string appStoreId;
        bool pullOnCreate = true;
        bool useCustomCredentials = false;
        std::string customKeyID;
        std::string customIssuerID;
        std::string customVendorNumber;
        std::string customPrivateKeyPEM;
        std::string customPrivateKeyFileName;  // shown, never saved
        std::string customPrivateKeyProblem;   // why the last file chosen was refused; shown, never saved
        std::optional<std::filesystem::path> pickedFolderURL;
        // The app's primary locale on App Store Connect, once known (an import, a lookup that found it):
        // the new app's source locale.
        std::string sourceLocale = "en-US";
        friend bool operator==(const Fields&, const Fields&) = default;
    };

    struct Credentials {
        std::string keyID;
        std::string issuerID;
        std::string privateKeyPEM;
    };

    // Makes the client of one lookup from its key.
    using ClientFactory = std::function<std::shared_ptr<const ASCClientProtocol>(ASCAuth)>;
    // The real client: libcurl, the default base address, 3 retries, the default back-off.

    AddAppSheetModel(KeychainStore keychain, ClientFactory clients, TaskPool& pool,
                     QObject* parent = nullptr);
    ~AddAppSheetModel() override;

    const Fields& fields() const { return fields_; }
    // Changes the fields; signals fieldsChanged() only when they differ afterwards.
    void edit(const std::function<void(Fields&)>& change);
    const LookupStatus& lookupStatus() const { return status_; }

    bool canCreate() const;
    bool customCredentialsComplete() const;
    // What the sheet's Create reads: canCreate and, with an own key, customCredentialsComplete.
    bool canSubmit() const;
    // Documents/"Pondrel"/slug of the name ("untitled" when the slug is empty).
    std::filesystem::path defaultFolderURL() const;

    std::optional<Credentials> lookupCredentials() const;
    // Blank bundle ID: nothing. Otherwise unconfigured, or looking then found / notFound / failed. A found
    // app whose id is the App Store ID afterwards gives its primary locale as the source locale.
    void lookUpAppStoreID();
    // The source locale of an app whose primary locale on App Store Connect is this: its App Store
    // Connect code ("en_gb" gives en-GB); en-US when it is absent or no such code.
    static std::string sourceLocaleFor(const std::optional<std::string>& primaryLocale);
    // Reads a ".p8" file as the Settings form does: a usable P-256 key fills the key and its file name;
    // any other file (unreadable, not UTF-8, an RSA or encrypted key, plain text) is logged, leaves
    // them as they were and sets customPrivateKeyProblem to the refusal ("Could not read .p8 file: …").
    void importPrivateKey(const std::filesystem::path& file);

    // Throws DuplicateAppError, StoreError or the key store's error; see the header comment.
    ManagedApp create(const std::shared_ptr<CoreStore>& store);
    // Throws what create throws before anything is stored; the rest is signalled. Ignored while creating
    // and while canSubmit is false.
    void startCreate(const std::shared_ptr<CoreStore>& store);
    bool isCreating() const { return creating_; }
    const std::string& creationStep() const { return creationStep_; }

    // Stores bookmark bytes in the app with the given id, read anew; a gone app is logged.
    static void writeBackBookmark(CoreStore& store, const std::string& appID, const std::string& bookmark);

    // The record create() would store beside `stored` (the duplicate test and the slug read them),
    // and the folder it would set up for it; for a run that stores many apps at once. Throws
    // DuplicateAppError.
    ManagedApp record(const std::vector<ManagedApp>& stored) const;
    std::filesystem::path folderFor(const ManagedApp& app) const;
    // Creates the folder's layout and returns its bookmark (empty when none could be made). Any thread.
    static std::string setUpFolder(const std::filesystem::path& folder);

signals:
    void fieldsChanged();
    void lookupStatusChanged();
    void creatingChanged();
    void created(const ManagedApp& app);
    void createFailed(const QString& message);

private:
    struct OwnKey {
        std::string keyID;
        std::string issuerID;
        std::string privateKeyPEM;
        std::string vendorNumber;
        // Saves under "app-<id>"; a failure removes what was saved and is thrown.
        void save(const KeychainStore& keychain, const std::string& appID) const;
        static void remove(const KeychainStore& keychain, const std::string& appID);
    };

    void setStatus(LookupStatus status);
    void setCreating(bool creating, const std::string& step);
    std::string uniqueSlug(const std::vector<ManagedApp>& apps) const;
    // The duplicate test over every stored app, then the record to store.
    ManagedApp prepare(CoreStore& store) const;
    std::optional<OwnKey> ownKey() const;
    // Stores the record; a failure removes the own key again and is thrown. Any thread.
    static void insertRecord(CoreStore& store, const KeychainStore& keychain, const ManagedApp& app,
                             bool withOwnKey);

    KeychainStore keychain_;
    ClientFactory clients_;
    TaskPool& pool_;
    Fields fields_;
    LookupStatus status_;
    std::uint64_t lookupGeneration_ = 0;
    std::stop_source lookupStop_;
    bool creating_ = false;
    std::string creationStep_;
    BackgroundOperation operation_;  // last: stopped and waited for first
};

}  // namespace vantrel::app
