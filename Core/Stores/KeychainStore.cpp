/*
 * Stores credentials by account name, in two places: accounts recognised as secret go to a secret
 * backend, the rest to a JSON file in the service's folder. Values are kept as base64, with "s:"
 * in front when they were set as text. Reads ask the backend first for a secret account and then
 * fall back on the file. Each change, deletion included, goes through writeEncoded, which reads,
 * alters and rewrites the file under a process-wide mutex and a lock on the folder, and moves
 * secrets still lying in the file to the backend as it passes.
 */
#include "Core/Stores/KeychainStore.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Paths.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Stores/LibsecretBackend.hpp"

namespace vantrel {
namespace {

using Mapping = std::map<std::string, std::string>;

// What reading the file found. A broken file reads as empty but must never be replaced.
struct FileContents {
    // Values stay in their encoded form here; decoding is left to the readers.
    Mapping entries;
    std::optional<std::string> problem;  // present when the file exists but cannot be read or decoded
};

// Reports trouble in `problem` where it could throw, so readers can treat a broken file as empty
// while writeEncoded refuses to go on. A file that does not exist is no problem: it gives no
// entries and no message.
FileContents readFile(const std::filesystem::path& file) {
    FileContents out;
    std::optional<std::string> bytes;
    try {
        bytes = files::readSmallFileIfExists(file);
    } catch (const files::FileError& error) {
        out.problem = error.reason();
        return out;
    }
    if (!bytes)
        return out;
    try {
        const JSON json = parseJSON(*bytes);
        if (!json.is_object()) {
            out.problem = "not a JSON object";
            return out;
        }
        for (const auto& [name, value] : json.items()) {
            if (!value.is_string()) {
                out.problem = "the member \"" + name + "\" is not text";
                // One bad member rejects the whole file. For {"a":"x","b":5} the "a" already read
                // is dropped again, so no caller works with half of the entries.
                out.entries.clear();
                return out;
            }
            out.entries[name] = value.get<std::string>();
        }
    } catch (const JSONDecodeError&) {
        out.problem = "not valid JSON";
    }
    return out;
}

// Shared by every KeychainStore in the process, since two of them may use the same folder.
std::mutex& writeMutex() {
    static std::mutex mutex;
    return mutex;
}

// Holds an exclusive advisory lock on the folder's lock file for its lifetime.
class FolderLock {
public:
    // Locks a file of its own and not the credential file, because an atomic write can put a new
    // file in that one's place, and a lock on the old file would then keep nobody out.
    explicit FolderLock(const std::filesystem::path& folder) {
        const auto path = folder / ".credentials.lock";
        // O_CLOEXEC keeps the descriptor out of programs started meanwhile; one that inherited it
        // could hold the lock after this object is gone.
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            throw KeychainStore::KeychainError::ioFailed("cannot open " + path.string() + ": " +
                                                         std::strerror(errno));
        }
        // Waits without a time limit for another holder. A signal can interrupt the wait, which is
        // then simply resumed.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR)
                continue;
            // Saved because close may overwrite errno. The descriptor is closed by hand here, as
            // no destructor runs for an object whose constructor throws.
            const int saved = errno;
            ::close(fd_);
            throw KeychainStore::KeychainError::ioFailed("cannot lock " + path.string() + ": " +
                                                         std::strerror(saved));
        }
    }
    // The lock file is left in place. Deleting it would let one process hold the old file while
    // another creates and locks a new one.
    ~FolderLock() {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    // A copy would unlock and close the same descriptor a second time.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

// The advice is added only when the backend says it is unavailable; for other errors it would not
// help.
std::string secretUnavailableText(const std::string& account, const SecretBackendError& error) {
    std::string text = "cannot keep \"" + account + "\" in the desktop keyring: " + error.what() + ".";
    if (error.unavailable()) {
        text +=
            " Secrets are never written to credentials.json. Unlock or start the keyring (Secret Service); "
            "on a "
            "machine without one, give the server its App Store Connect key through its environment "
            "variables "
            "(VANTREL_ASC_KEY_ID, VANTREL_ASC_ISSUER_ID and VANTREL_ASC_KEY_PEM or "
            "VANTREL_ASC_KEY_PEM_PATH).";
    }
    return text;
}

const Logger& logger() {
    static const Logger log(std::string(kLogSubsystem), "KeychainStore");
    return log;
}

}  // namespace

KeychainStore::KeychainError::KeychainError(Kind kind, std::string reason)
    : kind_(kind), reason_(std::move(reason)) {
    description_ = kind_ == Kind::ioFailed ? "Credential I/O failed: " + reason_
                                           : "Failed to convert string to UTF-8 data";
}

KeychainStore::KeychainError KeychainStore::KeychainError::ioFailed(std::string reason) {
    return KeychainError(Kind::ioFailed, std::move(reason));
}

KeychainStore::KeychainError KeychainStore::KeychainError::dataConversionFailed() {
    return KeychainError(Kind::dataConversionFailed, {});
}

std::filesystem::path KeychainStore::defaultBaseDirectory() {
    return paths::applicationSupportFolder();
}

// Stores that ask for the default share one backend object, made on the first call.
std::shared_ptr<const SecretBackend> KeychainStore::defaultSecretBackend() {
    static const auto backend = std::make_shared<const LibsecretBackend>();
    return backend;
}

KeychainStore::KeychainStore(std::string service, std::shared_ptr<const SecretBackend> secrets)
    : KeychainStore(service, defaultBaseDirectory(), std::move(secrets)) {}

// The folder is built from the member service_, as the parameter has been moved from by then.
// Members are initialised in the order of their declaration, so service_ must stay declared before
// directory_.
KeychainStore::KeychainStore(std::string service, const std::filesystem::path& baseDirectory,
                             std::shared_ptr<const SecretBackend> secrets)
    : service_(std::move(service)),
      directory_(baseDirectory / "Pondrel" / service_),
      secrets_(std::move(secrets)) {}

// Matches a secret name alone or after a namespace and a dot. If a secret were called "key",
// "ws-1.key" would match: 8 characters, the last 3 are "key" and index 4 is a dot. "monkey" would
// not, since index 2 is "n", nor would ".key", which has nothing before the dot.
bool KeychainStore::isSecretAccount(std::string_view account) {
    for (std::string_view secret :
         {std::string_view(AccountKey::ascPrivateKeyPEM), std::string_view(AccountKey::anthropicAPIKey)}) {
        if (account == secret)
            return true;
        // The length test comes first because the subtractions after it are unsigned and would
        // wrap round for a shorter name.
        if (account.size() > secret.size() + 1 && account.substr(account.size() - secret.size()) == secret &&
            account[account.size() - secret.size() - 1] == '.') {
            return true;
        }
    }
    return false;
}

// An empty namespace counts as none. The dot is the separator isSecretAccount looks for, so the
// two must change together: "ws-1" and "key" give "ws-1.key".
std::string KeychainStore::accountName(std::string_view account,
                                       const std::optional<std::string>& nameSpace) {
    if (nameSpace && !nameSpace->empty())
        return *nameSpace + "." + std::string(account);
    return std::string(account);
}

std::optional<std::string> KeychainStore::encodedValue(const std::string& account) const {
    if (isSecretAccount(account) && secrets_) {
        if (auto value = secrets_->lookup(service_, account))
            return value;
    }
    // Reached by a secret account too when the backend has no value, as its entry may not have
    // been moved yet. A broken file looks like a missing account here; fileProblem tells the two
    // apart.
    auto contents = readFile(fileURL());
    auto found = contents.entries.find(account);
    if (found == contents.entries.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> KeychainStore::fileProblem() const {
    return readFile(fileURL()).problem;
}

std::optional<std::string> KeychainStore::secretsProblem() const {
    return secrets_ ? secrets_->unreachableReason() : std::nullopt;
}

std::optional<std::string> KeychainStore::getString(const std::string& account) const {
    const auto encoded = encodedValue(account);
    if (!encoded)
        return std::nullopt;
    // The mark can't be confused with data, since base64 has no colon: "hi" is stored as "s:aGk=".
    // A marked value was written as text, so failing to decode is an error. An unmarked one may
    // hold any bytes, so below it is only reported as absent.
    if (encoded->rfind("s:", 0) == 0) {
        auto bytes = crypto::decodeBase64(std::string_view(*encoded).substr(2));
        if (!bytes || !text::isValidUTF8(*bytes))
            throw KeychainError::dataConversionFailed();
        return bytes;
    }
    auto bytes = crypto::decodeBase64(*encoded);
    if (!bytes || !text::isValidUTF8(*bytes))
        return std::nullopt;
    return bytes;
}

std::optional<std::string> KeychainStore::getData(const std::string& account) const {
    const auto encoded = encodedValue(account);
    if (!encoded)
        return std::nullopt;
    return crypto::decodeBase64(*encoded);
}

// An empty string asks writeEncoded to keep an existing non-empty value, so clearing an account
// takes deleteAccount.
void KeychainStore::setString(const std::string& value, const std::string& account) const {
    writeEncoded(account, "s:" + crypto::base64(value), value.empty());
}

// Unlike an empty string, empty bytes do replace what is stored.
void KeychainStore::setData(std::string_view bytes, const std::string& account) const {
    writeEncoded(account, crypto::base64(bytes), false);
}

// Takes the full write path, so a deletion also moves other plain secrets out of the file.
void KeychainStore::deleteAccount(const std::string& account) const {
    writeEncoded(account, std::nullopt, false);
}

namespace {

// What getString would answer for an encoded value: the text, or absent when it does not decode.
std::optional<std::string> decodedText(const std::string& encoded) {
    // Does not throw on a damaged value as getString does. writeEncoded treats such a value as
    // replaceable, so it can't block a save.
    const bool prefixed = encoded.rfind("s:", 0) == 0;
    auto bytes =
        crypto::decodeBase64(prefixed ? std::string_view(encoded).substr(2) : std::string_view(encoded));
    if (!bytes || !text::isValidUTF8(*bytes))
        return std::nullopt;
    return bytes;
}

}  // namespace

// One read-modify-write of the file, `encoded` absent meaning removal. Secret accounts go to the
// backend; plain entries of secret accounts still in the file are moved there on the way. Everything
// that decides what to write is read under the locks, so a concurrent write is never undone.
void KeychainStore::writeEncoded(const std::string& account, const std::optional<std::string>& encoded,
                                 bool keepNonEmpty) const {
    // The mutex is always taken before the folder lock. The folder has to exist before the lock
    // file can be created in it.
    std::lock_guard guard(writeMutex());
    try {
        files::createFolders(directory_, 0700);
    } catch (const files::FileError& error) {
        throw KeychainError::ioFailed(error.what());
    }
    FolderLock lock(directory_);

    auto contents = readFile(fileURL());
    // Stops before the keyring or the file is changed. Going on would write a file holding only
    // this call's entry.
    if (contents.problem) {
        throw KeychainError::ioFailed(
            "the credential file " + fileURL().string() + " exists but cannot be read (" + *contents.problem +
            "); it was left unchanged. Repair it or move it aside, then try again.");
    }
    Mapping& entries = contents.entries;

    const bool secret = isSecretAccount(account);
    // Read before anything changes, as it serves twice: for the check on empty values and for
    // putting the keyring back if the file can't be saved.
    const auto previousSecret =
        secret && secrets_ ? secrets_->lookup(service_, account) : std::optional<std::string>();
    if (keepNonEmpty) {
        // An empty value never replaces a non-empty one.
        std::optional<std::string> current = previousSecret;
        // Same order as encodedValue, so the check judges the value a reader would get.
        if (!current) {
            if (const auto found = entries.find(account); found != entries.end())
                current = found->second;
        }
        if (current) {
            const auto text = decodedText(*current);
            // With "s:aGk=" stored, an empty string leaves everything as it is. With "s:" stored,
            // the current text is empty too and the write goes on.
            if (text && !text->empty())
                return;
        }
    }

    if (secret) {
        if (!secrets_)
            throw KeychainError::ioFailed("no secret storage is configured for \"" + account + "\"");
        try {
            if (encoded) {
                secrets_->store(service_, account, *encoded);
            } else {
                secrets_->remove(service_, account);
            }
        } catch (const SecretBackendError& error) {
            throw KeychainError::ioFailed(secretUnavailableText(account, error));
        }
        // Reached only once the keyring has accepted the change, so a plain copy is not dropped
        // while it is the only one.
        entries.erase(account);
    } else if (encoded) {
        entries[account] = *encoded;
    } else {
        entries.erase(account);
    }

    for (auto it = entries.begin(); it != entries.end();) {
        if (!isSecretAccount(it->first) || !secrets_) {
            ++it;
            continue;
        }
        // A value already in the keyring shadows the plain one, which is dropped unread.
        bool moved = secrets_->lookup(service_, it->first).has_value();
        // A refusal by the keyring does not fail the save: the entry stays in the file, and the
        // next write tries again.
        if (!moved) {
            try {
                secrets_->store(service_, it->first, it->second);
                moved = true;
            } catch (const SecretBackendError& error) {
                logger().notice("kept plain \"" + it->first + "\" in credentials.json: " + error.what());
            }
        }
        // Erasing invalidates the iterator but returns the next one, so both branches move on by
        // exactly one entry.
        it = moved ? entries.erase(it) : std::next(it);
    }

    // A failed save leaves the keyring as it found the account.
    const auto restoreSecret = [&] {
        // Only the account being written is put back. Entries moved by the loop above stay in the
        // keyring while the unchanged file still has them too; the keyring's value wins on reading
        // and a later write drops the plain one.
        if (!secret)
            return;
        // A failure here is only logged, so that the caller gets the error of the save itself.
        // Without an earlier keyring value the new one is removed, and a plain value still in the
        // file becomes readable again.
        try {
            if (previousSecret)
                secrets_->store(service_, account, *previousSecret);
            else
                secrets_->remove(service_, account);
        } catch (const SecretBackendError& error) {
            logger().error("couldn't put back the keyring's earlier \"" + account + "\": " + error.what());
        }
    };
    JSON json = JSON::object();
    for (const auto& [name, value] : entries)
        json[name] = value;
    // The file comes after the keyring, so a failure here is the one case in which a finished
    // keyring change has to be undone.
    try {
        files::writeFileAtomically(fileURL(), compactJSON(json), 0600);
    } catch (const files::FileError& error) {
        restoreSecret();
        throw KeychainError::ioFailed(error.what());
    } catch (const JSONEncodeError& error) {
        restoreSecret();
        throw KeychainError::ioFailed(error.what());
    }
}

}  // namespace vantrel
