/*
 * Moves an app's key between the form fields and the keyring entries under its name space.
 * Loading, switching to Custom and saving each start from a fresh snapshot of the three entries,
 * and the number of filled ones tells no key, a partial key and a whole key apart. The stored
 * private key is not put into the editor; a flag says that one exists, and a blank field means
 * keep what is stored. A save may end by starting a lookup, whose callbacks set the status line
 * and signal again.
 */
#include "Vantrel/Settings/AppKeyBlockModel.hpp"

#include <QFile>

#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Text.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

namespace {

using Account = KeychainStore::AccountKey;

std::string describe(std::exception_ptr error) {
    return BackgroundOperation::describe(error).toStdString();
}

std::string orStored(const std::string& typed, const std::string& stored) {
    return typed.empty() ? stored : typed;
}

}  // namespace

// 0 and 3 are the whole states, 1 and 2 a partial key: a Key ID and a private key without an
// Issuer ID give 2.
int AppKeyBlockModel::Stored::count() const {
    return (keyID.empty() ? 0 : 1) + (issuerID.empty() ? 0 : 1) + (pem.empty() ? 0 : 1);
}

AppKeyBlockModel::AppKeyBlockModel(std::string appID, Services services, QObject* parent)
    : QObject(parent),
      appID_(std::move(appID)),
      nameSpace_(ASCCredentialsLoader::appNameSpace(appID_)),
      services_(std::move(services)) {}

AppKeyBlockModel::Stored AppKeyBlockModel::readStored() const {
    // Each entry is read on its own; one that is absent or fails to read becomes empty and so
    // counts as missing.
    const auto read = [&](const char* account) {
        try {
            return services_.keychain.getString(nameSpace_ + "." + account).value_or("");
        } catch (const std::exception&) {
            return std::string();
        }
    };
    return {read(Account::ascKeyID), read(Account::ascIssuerID), read(Account::ascPrivateKeyPEM)};
}

void AppKeyBlockModel::restore(const Stored& before) const {
    ASCCredentialsLoader(services_.keychain)
        .restoreOverride(nameSpace_, {before.keyID, before.issuerID, before.pem});
}

// The ID is reset when the global key cannot be loaded, so an earlier one does not stay on
// display.
void AppKeyBlockModel::readDefault() {
    try {
        defaultKeyID_ = ASCCredentialsLoader(services_.keychain).loadRaw(std::nullopt).keyID;
    } catch (const std::exception&) {
        defaultKeyID_.reset();
    }
}

void AppKeyBlockModel::load() {
    const Stored stored = readStored();
    hasStoredPrivateKey_ = !stored.pem.empty();
    // One entry is enough for Custom. The vendor number does not count: with only that stored, the
    // block shows Default.
    useCustom_ = stored.count() > 0;
    keyID = useCustom_ ? stored.keyID : "";
    issuerID = useCustom_ ? stored.issuerID : "";
    pem.clear();
    notice_.reset();
    if (stored.count() > 0 && stored.count() < 3)
        notice_ = ASCError::partialCredentials().description();
    vendorNumber = ASCCredentialsLoader(services_.keychain).loadVendorNumberOverrideOnly(nameSpace_);
    readDefault();
    Q_EMIT changed();
}

// Switching to Custom refills the form and stores nothing, so nothing is announced. Switching to
// Default changes the keyring first and the form after, because a failed removal must leave the
// fields and the mode as they were.
void AppKeyBlockModel::setUseCustom(bool custom) {
    if (custom) {
        useCustom_ = true;
        const Stored stored = readStored();
        keyID = stored.keyID;
        issuerID = stored.issuerID;
        pem.clear();
        hasStoredPrivateKey_ = !stored.pem.empty();
        if (stored.count() == 3) {
            saveStatus_.reset();
        } else {
            saveStatus_ = "Fill the fields below and Save to override the default.";
        }
        Q_EMIT changed();
        return;
    }
    try {
        ASCCredentialsLoader(services_.keychain).clearOverride(nameSpace_);
    } catch (const std::exception&) {
        // The entries stay in effect, so the form stays in Custom.
        saveStatus_ = "Couldn't clear the override: " + describe(std::current_exception());
        Q_EMIT changed();
        return;
    }
    useCustom_ = false;
    keyID.clear();
    issuerID.clear();
    pem.clear();
    notice_.reset();
    hasStoredPrivateKey_ = false;
    saveStatus_ = "Override cleared. Using default.";
    defaultStatus_ = saveStatus_;
    readDefault();
    services_.changes->announceCredentialsChanged();
    Q_EMIT changed();
}

void AppKeyBlockModel::save() {
    // Taken before any write: it fills the blanks for the check below and is what restore() goes
    // back to.
    const Stored before = readStored();
    const Stored typed{text::trimmedHorizontal(keyID), text::trimmedHorizontal(issuerID),
                       text::trimmedWhiteSpace(pem)};
    // The check judges the key as it would stand after the save. With three entries stored and
    // only a new Key ID typed, typed counts 1 but after counts 3, and the save goes on; with
    // nothing stored the same input gives 1 and is refused. A count of 0 passes too, so a vendor
    // number can be saved without a key.
    const Stored after{orStored(typed.keyID, before.keyID), orStored(typed.issuerID, before.issuerID),
                       orStored(typed.pem, before.pem)};
    if (after.count() == 1 || after.count() == 2) {
        saveStatus_ = "Save failed: " + ASCError::partialCredentials().description();
        Q_EMIT changed();
        return;
    }
    const ASCCredentialsLoader loader(services_.keychain);
    try {
        // The typed values go in with their blanks, so the outcome matches after only while
        // saveAuth() leaves the entry of a blank argument alone.
        loader.saveAuth(typed.keyID, typed.issuerID, typed.pem, nameSpace_);
        const std::string vendor = text::trimmedHorizontal(vendorNumber);
        if (vendor.empty())
            // An emptied field gives the global vendor number back; storing "" would keep the old one.
            loader.clearVendorNumberOverride(nameSpace_);
        else
            loader.saveVendorNumber(vendor, nameSpace_);
    } catch (const std::exception&) {
        saveStatus_ = "Save failed: " + describe(std::current_exception());
        restore(before);
        Q_EMIT changed();
        return;
    }
    hasStoredPrivateKey_ = !after.pem.empty();
    notice_.reset();
    saveStatus_ = "Saved.";
    services_.changes->announceCredentialsChanged();
    // The lookup replaces the status line, so it has to start after "Saved." is set and before the
    // signal.
    const auto app = services_.store->app(appID_);
    if (app && text::trimmedHorizontal(app->appStoreId).empty() &&
        !text::trimmedHorizontal(app->bundleId).empty()) {
        startLookup(text::trimmedHorizontal(app->bundleId));
    }
    Q_EMIT changed();
}

void AppKeyBlockModel::pickPrivateKeyFile(FilePicker& files) {
    const auto path =
        files.chooseFile(QStringLiteral("Choose the private key"), QStringLiteral("All files (*)"));
    if (!path)
        return;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    // readAll() reports no failure itself: a read that breaks off just yields fewer bytes, so the
    // error state is checked before the editor's text is replaced.
    if (file.error() != QFileDevice::NoError ||
        !text::isValidUTF8(std::string_view(bytes.data(), bytes.size())))
        return;
    pem = bytes.toStdString();
    Q_EMIT changed();
}

void AppKeyBlockModel::startLookup(const std::string& bundleID) {
    // Two saves in a row give generations 1 and 2; when the first result arrives, 1 no longer
    // equals 2 and its status is dropped. Only the status is guarded: an older lookup may still
    // fill in an empty App Store ID.
    const int generation = ++lookupGeneration_;
    saveStatus_ = "Saved. Looking up App Store ID…";
    auto clients = services_.clients;
    auto store = services_.store;
    const std::string nameSpace = nameSpace_;
    const std::string appID = appID_;
    const auto finish = [this, generation](std::string status) {
        if (generation != lookupGeneration_)
            return;
        saveStatus_ = std::move(status);
        Q_EMIT changed();
    };
    BackgroundOperation::detached<std::optional<std::string>>(
        this,
        [clients, keychain = services_.keychain, nameSpace, bundleID] {
            // Only an ASCError is reworded for this name space; other exceptions reach the error
            // callback as thrown.
            try {
                const auto apps = clients(nameSpace)->getApps(bundleID, 1);
                return apps.empty() ? std::nullopt : std::optional(apps.front().id);
            } catch (const ASCError& error) {
                throw ASCCredentialsLoader(keychain).forKeyOf(error, nameSpace);
            }
        },
        [store, appID, finish](std::optional<std::string> found) {
            if (!found) {
                finish(
                    "Saved, but no app matched the bundle ID with these credentials. Set the App Store ID "
                    "manually if you have it.");
                return;
            }
            // Only an App Store ID still empty is filled in; one set meanwhile stays.
            auto app = store->app(appID);
            if (!app || !text::trimmedHorizontal(app->appStoreId).empty()) {
                finish("Saved.");
                return;
            }
            app->appStoreId = *found;
            try {
                store->save(*app);
            } catch (const std::exception&) {
                // The id shows again with the next lookup.
            }
            finish("Saved. App Store ID resolved → " + *found + ".");
        },
        [finish](std::exception_ptr error) { finish("Saved, but lookup failed: " + describe(error)); },
        services_.pool);
}

}  // namespace vantrel::app
