// Vantrel/Home/AddAppSheetModel.cpp
#include "Home/AddAppSheetModel.hpp"

#include <QCoreApplication>
#include <QStandardPaths>

#include "Client/ASCClient.hpp"
#include "Client/ASCCredentialsLoader.hpp"
#include "Foundation/Crypto.hpp"
#include "Foundation/Files.hpp"
#include "Foundation/Log.hpp"
#include "Foundation/Text.hpp"
#include "Metadata/MetadataFolder.hpp"
#include "Screenshots/Slug.hpp"
#include "Shell/ASCClientFactory.hpp"
#include "Shell/BackgroundOperation.hpp"
#include "Stores/BookmarkResolver.hpp"

namespace vantrel::app {

namespace fs = std::filesystem;
using text::isValidUTF8;
using text::lowercased;
using text::trimmedHorizontal;

namespace {

const Logger& logger() {
    static const Logger log(std::string(kLogSubsystem), "AddApp");
    return log;
}

const Logger& backgroundLogger() {
    static const Logger log(std::string(kLogSubsystem), "AddApp.bg");
    return log;
}

std::string slugOf(const std::string& name) {
    std::string slug = asSlug(name);
    return slug.empty() ? "untitled" : slug;
}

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

AddAppSheetModel::DuplicateAppError::DuplicateAppError(std::string id, std::string name, std::string bundle)
    : std::runtime_error("\"" + name + "\" (" + bundle +
                         ") is already in your workspace. Adding it again would create a second copy "
                         "sharing the same metadata folder."),
      existingID(std::move(id)),
      existingName(std::move(name)),
      bundleId(std::move(bundle)) {}

AddAppSheetModel::ClientFactory AddAppSheetModel::defaultClientFactory() {
    return defaultASCClientFactory();
}

AddAppSheetModel::AddAppSheetModel(KeychainStore keychain, ClientFactory clients, TaskPool& pool,
                                   QObject* parent)
    : QObject(parent), keychain_(std::move(keychain)), clients_(std::move(clients)), pool_(pool) {}

void AddAppSheetModel::edit(const std::function<void(Fields&)>& change) {
    Fields next = fields_;
    change(next);
    if (next == fields_)
        return;
    fields_ = std::move(next);
    Q_EMIT fieldsChanged();
}

bool AddAppSheetModel::canCreate() const {
    return !trimmedHorizontal(fields_.displayName).empty() && !trimmedHorizontal(fields_.bundleId).empty();
}

bool AddAppSheetModel::customCredentialsComplete() const {
    return !trimmedHorizontal(fields_.customKeyID).empty() &&
           !trimmedHorizontal(fields_.customIssuerID).empty() && !fields_.customPrivateKeyPEM.empty();
}

fs::path AddAppSheetModel::defaultFolderURL() const {
    return folderForSlug(slugOf(fields_.displayName));
}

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
            return std::nullopt;
        }
        if (!value || value->empty())
            return std::nullopt;
        *target = std::move(*value);
    }
    return found;
}

void AddAppSheetModel::setStatus(LookupStatus status) {
    status_ = std::move(status);
    Q_EMIT lookupStatusChanged();
}

void AddAppSheetModel::lookUpAppStoreID() {
    const std::string bundle = trimmedHorizontal(fields_.bundleId);
    if (bundle.empty())
        return;
    const std::uint64_t generation = ++lookupGeneration_;
    const auto credentials = lookupCredentials();
    if (!credentials) {
        setStatus(statusOf(LookupState::unconfigured));
        return;
    }
    setStatus(statusOf(LookupState::looking));
    std::shared_ptr<const ASCClientProtocol> client;
    try {
        client = clients_(ASCAuth(credentials->keyID, credentials->issuerID, credentials->privateKeyPEM));
    } catch (const std::exception& error) {
        logger().notice("ASC lookup failed: " + describe(error));
        setStatus({LookupState::failed, {}, {}, describe(error)});
        return;
    }
    using Apps = std::vector<ASCResource<ASCAppAttributes>>;
    BackgroundOperation::detached<Apps>(
        this, [client, bundle] { return client->getApps(bundle, 1); },
        [this, generation](Apps apps) {
            if (generation != lookupGeneration_)
                return;
            if (apps.empty()) {
                setStatus(statusOf(LookupState::notFound));
                return;
            }
            const auto& first = apps.front();
            if (fields_.appStoreId.empty())
                edit([&](Fields& f) { f.appStoreId = first.id; });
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
    std::optional<std::string> text;
    try {
        text = files::readFileIfExists(file);
    } catch (const std::exception&) {
        text.reset();
    }
    if (!text || !isValidUTF8(*text)) {
        logger().error("Failed to read .p8 at " + file.string());
        return;
    }
    edit([&](Fields& f) {
        f.customPrivateKeyPEM = *text;
        f.customPrivateKeyFileName = file.filename().string();
    });
}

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

ManagedApp AddAppSheetModel::create(const std::shared_ptr<CoreStore>& store) {
    const std::string bundle = trimmedHorizontal(fields_.bundleId);
    const std::vector<ManagedApp> existing = store->apps();  // a failed read is thrown: nothing is created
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
    app.sourceLocale = "en-US";
    app.createdAt = std::chrono::system_clock::now();
    app.updatedAt = std::chrono::system_clock::now();

    // The own key goes first: an app must never exist with a key the user thinks was saved but was not.
    const std::string nameSpace = "app-" + app.id;
    const bool ownKey = fields_.useCustomCredentials;
    const ASCCredentialsLoader loader(keychain_);
    if (ownKey) {
        try {
            loader.saveAuth(trimmedHorizontal(fields_.customKeyID), trimmedHorizontal(fields_.customIssuerID),
                            fields_.customPrivateKeyPEM, nameSpace);
            const std::string vendor = trimmedHorizontal(fields_.customVendorNumber);
            if (!vendor.empty())
                loader.saveVendorNumber(vendor, nameSpace);
        } catch (...) {
            try {
                loader.clearOverride(nameSpace);
            } catch (const std::exception&) {
            }
            throw;
        }
    }
    try {
        store->insertWithFirstLocale(app);
    } catch (...) {
        if (ownKey) {
            try {
                loader.clearOverride(nameSpace);
            } catch (const std::exception&) {
            }
        }
        throw;
    }

    const fs::path folder = fields_.pickedFolderURL.value_or(folderForSlug(app.slug));
    const std::string appID = app.id;
    BackgroundOperation::detached<std::string>(
        QCoreApplication::instance(),
        [folder] {
            try {
                MetadataFolder(folder).ensureExists({"en-US"});
            } catch (const std::exception& error) {
                backgroundLogger().error("Folder ensureExists failed: " + describe(error));
            }
            try {
                return BookmarkResolver::makeBookmark(folder);
            } catch (const std::exception&) {
                return std::string();
            }
        },
        [store, appID](std::string bookmark) {
            if (!bookmark.empty())
                writeBackBookmark(*store, appID, bookmark);
        },
        {}, pool_);
    return app;
}

void AddAppSheetModel::writeBackBookmark(CoreStore& store, const std::string& appID,
                                         const std::string& bookmark) {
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
        backgroundLogger().error("Bookmark write failed: " + describe(error));
    }
}

}  // namespace vantrel::app
