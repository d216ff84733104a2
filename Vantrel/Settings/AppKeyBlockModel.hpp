// Vantrel/Settings/AppKeyBlockModel.hpp
//
// The app's own App Store Connect key in its Settings tab: Default (the global key) or Custom (Key ID,
// Issuer ID, private key and an optional vendor number stored under "app-" + the app's id). The key is
// stored without a check, and taken whole: a save that would leave one or two of its three entries
// stored is refused, and a save whose later write fails puts back what was stored before; switching
// to Default removes the keyring's entry first and puts back what it removed when a later removal
// fails, so a keyring that is away leaves the key whole. An emptied vendor number field removes the
// app's vendor number (the global one applies again); the switch to Default keeps it. A partial
// key found in the store shows Custom with a warning, since every operation of the app fails with it.
// A picked key file fills the private key editor as read; one that cannot be read or is not UTF-8 text
// changes nothing. After a save it looks the app up by bundle id and sets the App Store ID while that is
// still empty; only the newest lookup sets the status line, whose failure with the app's own key points
// at this block rather than at the global key's pane. Successful saves and clears announce
// StoreChanges::credentialsChanged.
//
// The store is read when the block loads and after its own writes, never per paint: a Secret Service
// read blocks.
//
// Thread-safety: GUI thread only; the lookup runs on a worker and captures values.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QObject>

#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/KeychainStore.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"
#include "Vantrel/Foundation/FilePicker.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"

namespace vantrel::app {

class AppKeyBlockModel : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<CoreStore> store{};
        KeychainStore keychain{};
        StoredKeyClients clients{};
        TaskPool& pool;
        StoreChanges* changes = nullptr;
    };

    AppKeyBlockModel(std::string appID, Services services, QObject* parent = nullptr);

    // Form fields, as typed.
    std::string keyID;
    std::string issuerID;
    std::string pem;
    std::string vendorNumber;

    const std::string& nameSpace() const { return nameSpace_; }
    bool useCustom() const { return useCustom_; }
    const std::optional<std::string>& saveStatus() const { return saveStatus_; }
    // The partial key's warning while one is stored.
    const std::optional<std::string>& notice() const { return notice_; }
    bool hasStoredPrivateKey() const { return hasStoredPrivateKey_; }
    // The global Key ID; absent when no default key is configured.
    const std::optional<std::string>& defaultKeyID() const { return defaultKeyID_; }
    // What the Default view says last ("Override cleared. Using default.").
    const std::optional<std::string>& defaultStatus() const { return defaultStatus_; }

    void load();
    void setUseCustom(bool custom);
    void save();
    // "Pick .p8 file…": any one file; nothing is stored until the next Save.
    void pickPrivateKeyFile(FilePicker& files);

signals:
    void changed();

private:
    struct Stored {
        std::string keyID;
        std::string issuerID;
        std::string pem;
        int count() const;
    };
    Stored readStored() const;
    // Puts back the entries as they were before a failed save.
    void restore(const Stored& before) const;
    void readDefault();
    void startLookup(const std::string& bundleID);

    std::string appID_;
    std::string nameSpace_;
    Services services_;
    bool useCustom_ = false;
    std::optional<std::string> saveStatus_;
    std::optional<std::string> notice_;
    std::optional<std::string> defaultKeyID_;
    std::optional<std::string> defaultStatus_;
    bool hasStoredPrivateKey_ = false;
    int lookupGeneration_ = 0;
};

}  // namespace vantrel::app
