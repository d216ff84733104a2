// Vantrel/Home/AddAppSheetModel.cpp
#include "Vantrel/Home/AddAppSheetModel.hpp"

#include <QCoreApplication>
#include <QStandardPaths>

#include "Core/Client/ASCAuth.hpp"
#include "Core/Client/ASCClient.hpp"
#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Client/PrivateKeyFile.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Metadata/AppleLocales.hpp"
#include "Core/Metadata/MetadataFolder.hpp"
#include "Core/Screenshots/Slug.hpp"
#include "Core/Stores/BookmarkResolver.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

namespace fs = std::filesystem;
using text::lowercased;
using text::trimmedHorizontal;

namespace {

// Built on first use, after which every call returns the same logger.
const Logger& logger() {
    static const Logger log(std::string(kLogSubsystem), "AddApp");
    return log;
}

// Used by the set-up steps that follow the record: setUpFolder, which may run on a worker, and
// writeBackBookmark.
const Logger& backgroundLogger() {
    static const Logger log(std::string(kLogSubsystem), "AddApp.bg");
    return log;
}

// Without the fallback an empty slug would make folderForSlug return the parent folder that holds
// the folders of all apps.
std::string slugOf(const std::string& name) {
    std::string slug = asSlug(name);
    return slug.empty() ? "untitled" : slug;
}

// Qt returns an empty string when it cannot determine the location; the home folder's "Documents"
// is used then.
fs::path documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty())
        return fs::path(documents.toStdString());
    return fs::path(QStandardPaths::writableLocation(QStandardPaths::HomeLocation).toStdString()) /
           "Documents";
}

fs::path folderForSlug(const std::string& slug) {
    return documentsFolder() / "Pondrel" / slug;
}

std::string describe(const std::exception& error) {
    return error.what();
}

AddAppSheetModel::LookupStatus statusOf(AddAppSheetModel::LookupState state) {
    AddAppSheetModel::LookupStatus status;
    status.state = state;
    return status;
}

}  // namespace

// The base class is initialised first, so the message is built from the three strings before the
// members below move them away.
AddAppSheetModel::DuplicateAppError::DuplicateAppError(std::string id, std::string name, std::string bundle)
    : std::runtime_error("\"" + name + "\" (" + bundle +
                         ") is already in your workspace. Adding it again would create a second copy "
                         "sharing the same metadata folder."),
      existingID(std::move(id)),
      existingName(std::move(name)),
      bundleId(std::move(bundle)) {}

AddAppSheetModel::AddAppSheetModel(KeychainStore keychain, ClientFactory clients, TaskPool& pool,
                                   QObject* parent)
    : QObject(parent),
      keychain_(std::move(keychain)),
      clients_(std::move(clients)),
      pool_(pool),
      operation_(this, pool) {}

AddAppSheetModel::~AddAppSheetModel() {
    // Lookups still asking App Store Connect end with the sheet; their answers are dropped anyway.
    lookupStop_.request_stop();
}

// The change runs on a copy, which is compared as a whole. A change that ends with equal values
// sends no signal, and a slot that reads fields() already sees the new ones.
void AddAppSheetModel::edit(const std::function<void(Fields&)>& change) {
    Fields next = fields_;
    change(next);
    if (next == fields_)
        return;
    fields_ = std::move(next);
    Q_EMIT fieldsChanged();
}

// A name or bundle ID of only spaces and tabs counts as empty, in line with record(), which stores
// both trimmed.
bool AddAppSheetModel::canCreate() const {
    return !trimmedHorizontal(fields_.displayName).empty() && !trimmedHorizontal(fields_.bundleId).empty();
}

bool AddAppSheetModel::customCredentialsComplete() const {
    return !trimmedHorizontal(fields_.customKeyID).empty() &&
           !trimmedHorizontal(fields_.customIssuerID).empty() && !fields_.customPrivateKeyPEM.empty();
}

bool AddAppSheetModel::canSubmit() const {
    return canCreate() && (!fields_.useCustomCredentials || customCredentialsComplete());
}

// Built from the name alone, without looking at stored apps. If the slug is taken, folderFor()
// uses the numbered one that record() assigned.
fs::path AddAppSheetModel::defaultFolderURL() const {
    return folderForSlug(slugOf(fields_.displayName));
}

// All three parts or nothing. With the own key switched on, an incomplete form gives nullopt and
// does not fall back to the application-wide key.
std::optional<AddAppSheetModel::Credentials> AddAppSheetModel::lookupCredentials() const {
    if (fields_.useCustomCredentials) {
        if (!customCredentialsComplete())
            return std::nullopt;
        return Credentials{trimmedHorizontal(fields_.customKeyID), trimmedHorizontal(fields_.customIssuerID),
                           fields_.customPrivateKeyPEM};
    }
    Credentials found;
    for (auto [account, target] :
         {std::pair{KeychainStore::AccountKey::ascKeyID, &found.keyID},
          std::pair{KeychainStore::AccountKey::ascIssuerID, &found.issuerID},
          std::pair{KeychainStore::AccountKey::ascPrivateKeyPEM, &found.privateKeyPEM}}) {
        std::optional<std::string> value;
        try {
            value = keychain_.getString(account);
        } catch (const std::exception&) {
            // A key store that cannot be read counts as having no key, so the lookup reports
            // unconfigured instead of throwing.
            return std::nullopt;
        }
        if (!value || value->empty())
            return std::nullopt;
        *target = std::move(*value);
    }
    return found;
}

// Unlike edit(), this signals on every call, even when the new status equals the old one.
void AddAppSheetModel::setStatus(LookupStatus status) {
    status_ = std::move(status);
    Q_EMIT lookupStatusChanged();
}

void AddAppSheetModel::lookUpAppStoreID() {
    const std::string bundle = trimmedHorizontal(fields_.bundleId);
    if (bundle.empty())
        return;
    // Raised before the key is looked for, so even a lookup that ends as unconfigured outdates
    // those still running. If lookup 1 is slow and lookup 2 starts, the count is 2 and the answer
    // to 1 is dropped in either callback below.
    const std::uint64_t generation = ++lookupGeneration_;
    const auto credentials = lookupCredentials();
    if (!credentials) {
        setStatus(statusOf(LookupState::unconfigured));
        return;
    }
    setStatus(statusOf(LookupState::looking));
    std::shared_ptr<const ASCClientProtocol> client;
    // Building the auth or the client may throw; that ends the lookup as failed at once, without a
    // task on the pool.
    try {
        client = clients_(ASCAuth(credentials->keyID, credentials->issuerID, credentials->privateKeyPEM));
    } catch (const std::exception& error) {
        logger().notice("ASC lookup failed: " + describe(error));
        setStatus({LookupState::failed, {}, {}, describe(error)});
        return;
    }
    using Apps = std::vector<ASCResource<ASCAppAttributes>>;
    // The work holds its own copies of the client, the bundle ID and the stop token and reads no
    // member, since the form may be edited while it runs.
    BackgroundOperation::detached<Apps>(
        this, [client, bundle, stop = lookupStop_.get_token()] { return client->getApps(bundle, 1, stop); },
        [this, generation](Apps apps) {
            if (generation != lookupGeneration_)
                return;
            if (apps.empty()) {
                setStatus(statusOf(LookupState::notFound));
                return;
            }
            const auto& first = apps.front();
            // The order matters: an empty App Store ID is filled first, so the comparison then
            // holds and the locale is taken too. If the user had typed 111 and the lookup finds
            // 222, both the ID and the source locale stay as they were, though the status still
            // reports 222 as found.
            edit([&](Fields& f) {
                if (f.appStoreId.empty())
                    f.appStoreId = first.id;
                if (trimmedHorizontal(f.appStoreId) == first.id)
                    f.sourceLocale = sourceLocaleFor(first.attributes.primaryLocale);
            });
            setStatus({LookupState::found, first.id, first.attributes.name, {}});
        },
        [this, generation](std::exception_ptr error) {
            if (generation != lookupGeneration_)
                return;
            const std::string message = BackgroundOperation::describe(error).toStdString();
            logger().notice("ASC lookup failed: " + message);
            setStatus({LookupState::failed, {}, {}, message});
        },
        pool_);
}

void AddAppSheetModel::importPrivateKey(const fs::path& file) {
    // A key App Store Connect cannot use would be saved with the app and fail every request of it.
    auto reading = readPrivateKeyFile(file);
    if (!reading.usable()) {
        logger().error("Failed to read .p8 at " + file.string() + ": " + reading.problem);
        edit([&](Fields& f) {
            f.customPrivateKeyProblem = PrivateKeyFileReading::refusalPrefix + reading.problem;
        });
        return;
    }
    // One edit for all three, so listeners get a single signal and never see the new key next to
    // the refusal of an earlier file.
    edit([&](Fields& f) {
        f.customPrivateKeyPEM = std::move(reading.pem);
        f.customPrivateKeyFileName = file.filename().string();
        f.customPrivateKeyProblem.clear();
    });
}

// An absent locale and one that canonical() does not know both end as nullopt, and so as the
// default. record() passes the form's source locale through here as well, so a stored app gets a
// known code or the default.
std::string AddAppSheetModel::sourceLocaleFor(const std::optional<std::string>& primaryLocale) {
    const auto known =
        primaryLocale ? AppleLocales::canonical(trimmedHorizontal(*primaryLocale)) : std::nullopt;
    return std::string(known.value_or(AppleLocales::defaultSource));
}

// Numbers are tried upwards from 2 until one is free. With "notes" and "notes-2" stored, a new
// "notes" becomes "notes-3". The list must hold every stored app, or a taken slug could be given
// out again.
std::string AddAppSheetModel::uniqueSlug(const std::vector<ManagedApp>& apps) const {
    const std::string base = slugOf(fields_.displayName);
    auto taken = [&](const std::string& slug) {
        return std::any_of(apps.begin(), apps.end(), [&](const ManagedApp& app) { return app.slug == slug; });
    };
    std::string slug = base;
    for (int n = 2; taken(slug); ++n)
        slug = base + "-" + std::to_string(n);
    return slug;
}

ManagedApp AddAppSheetModel::prepare(CoreStore& store) const {
    return record(store.apps());  // a failed read is thrown: nothing is created
}

// Stores nothing itself. A caller adding several apps has to pass the ones it has already made
// along with the stored ones, or the duplicate test and the slug would miss them.
ManagedApp AddAppSheetModel::record(const std::vector<ManagedApp>& existing) const {
    const std::string bundle = trimmedHorizontal(fields_.bundleId);
    // Folded for the comparison only: " Com.Example.App" collides with a stored "com.example.app",
    // while a new app keeps the letter case as typed.
    const std::string folded = lowercased(bundle);
    for (const auto& app : existing) {
        if (lowercased(trimmedHorizontal(app.bundleId)) == folded)
            throw DuplicateAppError(app.id, app.displayName, app.bundleId);
    }

    ManagedApp app;
    app.id = crypto::uuidV4();
    app.slug = uniqueSlug(existing);
    app.displayName = trimmedHorizontal(fields_.displayName);
    app.bundleId = bundle;
    app.appStoreId = trimmedHorizontal(fields_.appStoreId);
    app.sourceLocale = sourceLocaleFor(fields_.sourceLocale);
    app.createdAt = std::chrono::system_clock::now();
    app.updatedAt = std::chrono::system_clock::now();
    return app;
}

// Saving takes several entries and may fail part way, for instance at the vendor number once the
// key itself is stored. The catch then removes what did get in and passes the error on, so callers
// need no clean-up of their own when save() throws.
void AddAppSheetModel::OwnKey::save(const KeychainStore& keychain, const std::string& appID) const {
    const std::string nameSpace = ASCCredentialsLoader::appNameSpace(appID);
    const ASCCredentialsLoader loader(keychain);
    try {
        loader.saveAuth(keyID, issuerID, privateKeyPEM, nameSpace);
        if (!vendorNumber.empty())
            loader.saveVendorNumber(vendorNumber, nameSpace);
    } catch (...) {
        remove(keychain, appID);
        throw;
    }
}

void AddAppSheetModel::OwnKey::remove(const KeychainStore& keychain, const std::string& appID) {
    // The app never had a key before this one: whatever of it was stored goes, each entry on its own.
    // An all-or-nothing clear would keep the Key ID and Issuer ID of a key whose private key never
    // reached an unavailable keyring.
    ASCCredentialsLoader(keychain).restoreOverride(ASCCredentialsLoader::appNameSpace(appID), {});
}

// Own-key fields that are still filled in are ignored while the switch is off. The trimming here
// is what lets save() skip a blank vendor number with a plain empty() test.
std::optional<AddAppSheetModel::OwnKey> AddAppSheetModel::ownKey() const {
    if (!fields_.useCustomCredentials)
        return std::nullopt;
    return OwnKey{trimmedHorizontal(fields_.customKeyID), trimmedHorizontal(fields_.customIssuerID),
                  fields_.customPrivateKeyPEM, trimmedHorizontal(fields_.customVendorNumber)};
}

// The caller has already saved the own key when withOwnKey is true. When it is false the keychain
// is left alone. The rethrow hands on the store's own error after the key is gone.
void AddAppSheetModel::insertRecord(CoreStore& store, const KeychainStore& keychain, const ManagedApp& app,
                                    bool withOwnKey) {
    try {
        store.insertWithFirstLocale(app);
    } catch (...) {
        if (withOwnKey)
            OwnKey::remove(keychain, app.id);
        throw;
    }
}

// A folder picked by the user wins over the default. The default uses the slug of the record, not
// of the typed name, so it follows any number that uniqueSlug() added.
std::filesystem::path AddAppSheetModel::folderFor(const ManagedApp& app) const {
    return fields_.pickedFolderURL.value_or(folderForSlug(app.slug));
}

// Throws neither for a folder that cannot be made nor for a failed bookmark, because the app's
// record is already stored by then. After a failed ensureExists the bookmark is still attempted,
// and an empty result tells the callers to write nothing back.
std::string AddAppSheetModel::setUpFolder(const fs::path& folder) {
    try {
        // Only the folder: every pull writes into a sub-folder per platform and version, so locale
        // folders at its root would never be read.
        MetadataFolder(folder).ensureExists({});
    } catch (const std::exception& error) {
        backgroundLogger().error("Folder ensureExists failed: " + describe(error));
    }
    try {
        return BookmarkResolver::makeBookmark(folder);
    } catch (const std::exception&) {
        return std::string();
    }
}

// Runs the duplicate test, the key save and the record save on the calling thread, so their errors
// reach the caller directly. It returns before the folder is set up, and the returned record
// therefore has no bookmark yet.
ManagedApp AddAppSheetModel::create(const std::shared_ptr<CoreStore>& store) {
    const ManagedApp app = prepare(*store);
    // The own key goes first: an app must never exist with a key the user thinks was saved but was not.
    const auto key = ownKey();
    if (key)
        key->save(keychain_, app.id);
    insertRecord(*store, keychain_, app, key.has_value());

    const fs::path folder = folderFor(app);
    const std::string appID = app.id;
    // Tied to the application object and not to this model, and it captures only the store, the id
    // and the folder. The set-up can therefore finish after the model has gone.
    BackgroundOperation::detached<std::string>(
        QCoreApplication::instance(), [folder] { return setUpFolder(folder); },
        [store, appID](std::string bookmark) {
            if (!bookmark.empty())
                writeBackBookmark(*store, appID, bookmark);
        },
        {}, pool_);
    return app;
}

void AddAppSheetModel::startCreate(const std::shared_ptr<CoreStore>& store) {
    if (creating_ || !canSubmit())
        return;
    // The duplicate test comes before setCreating(), so a DuplicateAppError leaves the model idle.
    // The app, key and folder are all taken from the form now; later edits to the fields do not
    // reach a creation under way.
    const ManagedApp app = prepare(*store);
    const auto key = ownKey();
    const fs::path folder = folderFor(app);
    setCreating(true, key ? "Saving the API key\u2026" : "Creating the metadata folder\u2026");
    // The creating state is cleared before the signal, so a slot that reads isCreating() gets
    // false.
    const auto fail = [this](std::exception_ptr error) {
        setCreating(false, {});
        Q_EMIT createFailed(BackgroundOperation::describe(error));
    };
    // Holds copies because, with an own key, it runs from the completion of the key step, long
    // after startCreate has returned. Without one it is called directly below.
    const auto setUp = [this, store, app, folder, fail] {
        setCreating(true, "Creating the metadata folder\u2026");
        operation_.start<std::string>(
            [folder](std::stop_token stop, const ProgressFunction&) {
                // Stopped before it began: the app keeps the default place and no bookmark.
                return stop.stop_requested() ? std::string() : setUpFolder(folder);
            },
            [this, store, app](std::string bookmark) {
                // The bookmark is written before created() is sent, so a slot that reads the app
                // from the store finds it there.
                if (!bookmark.empty())
                    writeBackBookmark(*store, app.id, bookmark);
                setCreating(false, {});
                Q_EMIT created(app);
            },
            fail);
    };
    if (!key) {
        insertRecord(*store, keychain_, app, false);
        setUp();
        return;
    }
    // The key save may wait on the desktop's secret service; the record follows it on the same worker.
    operation_.start<bool>(
        [store, keychain = keychain_, key = *key, app](std::stop_token stop, const ProgressFunction&) {
            // Nothing is saved yet at this point, so a stop needs no clean-up.
            throwIfCancelled(stop);
            key.save(keychain, app.id);
            // The save may have taken long, so the stop is tested again while the key can still be
            // withdrawn. There is no test after insertRecord: the app then exists, and removing
            // its key would leave it without one.
            if (stop.stop_requested()) {
                OwnKey::remove(keychain, app.id);
                throw OperationCancelled();
            }
            insertRecord(*store, keychain, app, true);
            return true;
        },
        [setUp](bool) { setUp(); }, fail);
}

// Both values are set before the signal, and an unchanged pair sends none. Without an own key the
// step already reads "Creating the metadata folder…" when setUp() sets it again, so listeners hear
// it once; with one, the text changes from "Saving the API key…" and they are told.
void AddAppSheetModel::setCreating(bool creating, const std::string& step) {
    const bool changed = creating != creating_ || step != creationStep_;
    creating_ = creating;
    creationStep_ = step;
    if (changed)
        Q_EMIT creatingChanged();
}

void AddAppSheetModel::writeBackBookmark(CoreStore& store, const std::string& appID,
                                         const std::string& bookmark) {
    // The app is read again, not taken from the creation, so that changes saved since then are
    // kept and only the bookmark is replaced. A failed read ends like a missing app: nothing is
    // written.
    std::optional<ManagedApp> app;
    try {
        app = store.app(appID);
    } catch (const std::exception&) {
        app.reset();
    }
    if (!app) {
        backgroundLogger().notice("Bookmark write skipped — app " + appID +
                                  " gone (user deleted before background finished).");
        return;
    }
    app->metadataFolderBookmark = bookmark;
    try {
        store.save(*app);
    } catch (const std::exception& error) {
        // Logged and not thrown: the app stays in the store as it was, without the new bookmark.
        backgroundLogger().error("Bookmark write failed: " + describe(error));
    }
}

}  // namespace vantrel::app
