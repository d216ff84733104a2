/*
 * Maps a locale and a field to a working file and a shadow file below one root, and reads, writes,
 * lists and creates them. Reads walk down from the root one open folder at a time, while writes
 * check the path for links first and then hand it to the atomic file writer. Both sides share the
 * line break rule of textOfFile and fileOfText, which must stay each other's inverse. A locale
 * code is checked before it becomes part of a path. The object holds only its root path, so each
 * call sees the disk as it is at that moment.
 */
#include "Core/Metadata/MetadataFolder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Metadata/AppleLocales.hpp"
#include "Core/Stores/PlatformContext.hpp"

namespace vantrel {
namespace fs = std::filesystem;

namespace {

// The refusal names the code alone: the folder's full path says nothing more and shows the user's home.
std::string checkedLocale(std::string_view locale) {
    std::string code(locale);
    if (!MetadataFolder::isSafeLocaleCode(locale))
        throw files::FileError(code, "not a locale code");
    return code;
}

// Owns one file descriptor and closes it on every way out, early returns included. A negative
// number means it holds none. Copying is deleted because two owners would close the same number
// twice.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    // Takes ownership of fd after closing the one held, so fd must be a different descriptor.
    void reset(int fd) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Why an entry that failed to open is unusable: a link is named as such.
std::string openProblem(int folder, const std::string& name, int error) {
    // The caller passes errno in as a saved value because this call may overwrite it. The link
    // test comes before the ENOTDIR one, since opening a link with O_DIRECTORY and O_NOFOLLOW can
    // fail with ENOTDIR too, and the reason would then wrongly speak of a file.
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(status.st_mode))
            return "it is a symbolic link, which is never followed";
        if (error == ENOTDIR)
            return "a file stands where a folder belongs";
    }
    return std::strerror(error);
}

// Reads {root}/{components...} without following a link below the root (the root itself is the
// user's choice and may be one). A missing entry anywhere on the way is `missing`.
MetadataFolder::Entry readInsideTree(const fs::path& root, const std::vector<std::string>& components) {
    using Entry = MetadataFolder::Entry;
    // A root that does not exist, or is not a folder, counts as a missing entry; other failures,
    // such as no permission, are reported as unreadable.
    Descriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return errno == ENOENT || errno == ENOTDIR ? Entry{}
                                                   : Entry{Entry::unreadable, "", std::strerror(errno)};
    // Opens all components but the last as folders, each relative to the one before, so a folder
    // renamed meanwhile cannot redirect the walk. For a shadow file the loop opens ".pondrel",
    // "asc" and the locale, and leaves the file name for the step below. components must not be
    // empty, as back() needs an element.
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        const int next =
            ::openat(folder.get(), components[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            const int error = errno;
            if (error == ENOENT)
                return {};
            return {Entry::unreadable, "",
                    components[i] + ": " + openProblem(folder.get(), components[i], error)};
        }
        folder.reset(next);
    }
    const auto& name = components.back();
    // O_NONBLOCK keeps the open from waiting forever when a named pipe without a writer stands in
    // the file's place; the type check below then turns it away.
    Descriptor file(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        const int error = errno;
        if (error == ENOENT)
            return {};
        return {Entry::unreadable, "", openProblem(folder.get(), name, error)};
    }
    struct stat status {};
    // Asks the open descriptor rather than the path, so the entry checked is the very one that is
    // read. A folder gets this far because it can be opened read-only.
    if (::fstat(file.get(), &status) != 0)
        return {Entry::unreadable, "", std::strerror(errno)};
    if (S_ISDIR(status.st_mode))
        return {Entry::unreadable, "", "it is a folder"};
    if (!S_ISREG(status.st_mode))
        return {Entry::unreadable, "", "it is not a regular file"};
    std::string text;
    char buffer[65536];
    // A read may return fewer bytes than asked, so only a count of 0 ends the file. A read
    // interrupted by a signal is simply repeated.
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return {Entry::unreadable, "", std::strerror(errno)};
        }
        if (count == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    // Checked on the whole text, because a character of several bytes may be split between two
    // reads.
    if (!text::isValidUTF8(text))
        return {Entry::unreadable, "", "it is not UTF-8 text"};
    return {Entry::readable, std::move(text), ""};
}

// Refuses to write below the root through a link that is already there.
void refuseLinks(const fs::path& root, const std::vector<std::string>& components) {
    fs::path path = root;
    for (const auto& component : components) {
        path /= component;
        struct stat status {};
        // lstat looks at the last component itself but follows links in the middle of a path.
        // Going down from the root therefore matters: a link is met as the last component before
        // anything beyond it is looked at.
        if (::lstat(path.c_str(), &status) != 0)
            return;  // missing from here on: created as plain folders and files
        if (S_ISLNK(status.st_mode))
            throw files::FileError(path, "it is a symbolic link, which is never written through");
    }
}

// Editors end every file with a line break that nobody typed: one final "\n" or "\r\n" of a field
// file is not part of its text.
std::string textOfFile(std::string bytes) {
    // "\r\n" has to be tested first, or its "\r" would stay in the text. Only one break goes:
    // "a\n\n" reads as "a\n".
    if (bytes.ends_with("\r\n"))
        bytes.resize(bytes.size() - 2);
    else if (bytes.ends_with('\n'))
        bytes.pop_back();
    return bytes;
}

// What a text is stored as: a text that ends with a line break gets one more, which reading drops, so
// every text reads back as written.
std::string fileOfText(std::string_view text) {
    // "a\n" is stored as "a\n\n" and "a\r\n" as "a\r\n\n"; in both, reading drops just the added
    // "\n". A text without a final "\n" is stored unchanged.
    std::string bytes(text);
    if (bytes.ends_with('\n'))
        bytes += '\n';
    return bytes;
}

// Missing and unreadable entries pass through untouched, so their kind and problem reach the
// caller.
MetadataFolder::Entry asFieldText(MetadataFolder::Entry entry) {
    if (entry.kind == MetadataFolder::Entry::readable)
        entry.text = textOfFile(std::move(entry.text));
    return entry;
}

// Has to name the same place as fileURL, as shadowComponents has to match shadowURL: reads and
// link checks use the components, writes use the paths. The locale is not checked here.
std::vector<std::string> workingComponents(const std::string& locale, FieldType field) {
    return {locale, std::string(fileName(field))};
}

std::vector<std::string> shadowComponents(const std::string& locale, FieldType field) {
    return {std::string(MetadataFolder::shadowDirectoryName), "asc", locale, std::string(fileName(field))};
}

}  // namespace

MetadataFolder::MetadataFolder(fs::path rootURL) : root_(std::move(rootURL)) {}

// Without "." and "/" a code can be neither ".." nor a nested path nor the shadow folder's name.
// An empty code is refused because it would name the parent folder itself. "de-DE" passes, "de_DE"
// does not.
bool MetadataFolder::isSafeLocaleCode(std::string_view locale) {
    return !locale.empty() && std::all_of(locale.begin(), locale.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

bool MetadataFolder::isLocaleFolderName(std::string_view name) {
    return isSafeLocaleCode(name) && !AppleLocales::isOtherSpelling(name);
}

fs::path MetadataFolder::localeURL(std::string_view locale) const {
    return root_ / checkedLocale(locale);
}

fs::path MetadataFolder::fileURL(std::string_view locale, FieldType field) const {
    return localeURL(locale) / std::string(fileName(field));
}

fs::path MetadataFolder::shadowURL(std::string_view locale, FieldType field) const {
    return root_ / std::string(shadowDirectoryName) / "asc" / checkedLocale(locale) /
           std::string(fileName(field));
}

std::vector<MetadataFolder::VisibleEntry> MetadataFolder::visibleEntries() const {
    std::vector<VisibleEntry> found;
    std::error_code error;
    fs::directory_iterator entries(root_, error);
    if (error)
        return found;
    // symlink_status describes the entry itself, so a link to a folder gets isLink and not
    // isFolder. An entry whose status can't be read is left out.
    for (const auto& entry : entries) {
        auto name = entry.path().filename().string();
        if (name.empty() || name.front() == '.')
            continue;
        std::error_code flagError;
        const auto status = entry.symlink_status(flagError);
        if (flagError)
            continue;
        found.push_back({std::move(name), fs::is_directory(status), fs::is_symlink(status)});
    }
    // Directory order is unspecified, so sorting is what gives both listings built on this a
    // stable order.
    std::sort(found.begin(), found.end(),
              [](const VisibleEntry& a, const VisibleEntry& b) { return a.name < b.name; });
    return found;
}

std::vector<std::string> MetadataFolder::existingLocaleCodes() const {
    std::vector<std::string> names;
    // A link is not a locale folder, wherever it points.
    for (auto& entry : visibleEntries()) {
        if (entry.isFolder && isLocaleFolderName(entry.name))
            names.push_back(std::move(entry.name));
    }
    return names;
}

std::vector<std::string> MetadataFolder::strayEntryNames() const {
    std::vector<std::string> names;
    // Uses the same name test as existingLocaleCodes, negated, so a visible folder lands in
    // exactly one of the two lists. A plain file counts only when its name stands for a locale.
    for (auto& entry : visibleEntries()) {
        const bool stray = entry.isFolder ? !isLocaleFolderName(entry.name)
                                          : entry.isLink || AppleLocales::canonical(entry.name).has_value();
        if (stray)
            names.push_back(std::move(entry.name));
    }
    return names;
}

std::optional<std::string> MetadataFolder::localeFolderProblem(std::string_view locale) const {
    struct stat status {};
    if (::lstat(localeURL(locale).c_str(), &status) != 0)
        return std::nullopt;  // nothing there yet (or no root): the folder is made, or its making fails
    if (S_ISDIR(status.st_mode))
        return std::nullopt;
    if (S_ISLNK(status.st_mode))
        return "is a symbolic link, which is never followed";
    if (S_ISREG(status.st_mode))
        return "is a file, not a folder";
    return "is not a folder";
}

// Throws files::FileError for an unsafe locale code; trouble with the file itself comes back in
// the entry.
MetadataFolder::Entry MetadataFolder::inspect(std::string_view locale, FieldType field) const {
    return asFieldText(readInsideTree(root_, workingComponents(checkedLocale(locale), field)));
}

// A missing file needs no case of its own, as its entry already has an empty text.
std::string MetadataFolder::read(std::string_view locale, FieldType field) const {
    auto entry = inspect(locale, field);
    if (entry.kind == Entry::unreadable)
        throw files::FileError(fileURL(locale, field), entry.problem);
    return std::move(entry.text);
}

std::optional<std::string> MetadataFolder::readShadow(std::string_view locale, FieldType field) const {
    // Tested here instead of through checkedLocale, which would throw. An absent result covers a
    // bad code, a missing shadow and an unreadable one, while an empty shadow file gives "".
    if (!isSafeLocaleCode(locale))
        return std::nullopt;
    auto entry = asFieldText(readInsideTree(root_, shadowComponents(std::string(locale), field)));
    if (entry.kind != Entry::readable)
        return std::nullopt;
    return std::move(entry.text);
}

// Looks at the file type alone, so it can be true where readShadow returns nothing, as for a file
// that is not UTF-8. Unlike readShadow it throws on an unsafe code.
bool MetadataFolder::hasShadow(std::string_view locale, FieldType field) const {
    struct stat status {};
    return ::lstat(shadowURL(locale, field).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool MetadataFolder::write(std::string_view value, std::string_view locale, FieldType field,
                           files::Flush flush, const std::function<bool()>& stillCurrent) const {
    // Building the path first also checks the code, which the next line then uses unchecked. The
    // link check has to come before the writer touches the disk.
    const auto path = fileURL(locale, field);
    refuseLinks(root_, workingComponents(std::string(locale), field));
    return files::writeFileAtomically(path, fileOfText(value), 0644, flush, stillCurrent);
}

void MetadataFolder::writeShadow(std::string_view value, std::string_view locale, FieldType field,
                                 files::Flush flush) const {
    const auto path = shadowURL(locale, field);
    refuseLinks(root_, shadowComponents(std::string(locale), field));
    files::writeFileAtomically(path, fileOfText(value), 0644, flush);
}

void MetadataFolder::removeShadows(std::string_view locale) const {
    // The code check matters most here: an empty code would make this path the folder holding the
    // shadows of all locales. Only the two folders above the locale are checked for links.
    // Removing a folder that does not exist is no error.
    const auto folder = root_ / std::string(shadowDirectoryName) / "asc" / checkedLocale(locale);
    refuseLinks(root_, {std::string(shadowDirectoryName), "asc"});
    std::error_code error;
    fs::remove_all(folder, error);  // a link in the locale's place is removed itself, never followed
    if (error)
        throw files::FileError(std::string(locale), error.message());  // the code, not the user's path
}

void MetadataFolder::flush(const std::vector<std::string>& locales) const {
    const auto shadowRoot = root_ / std::string(shadowDirectoryName) / "asc";
    // Folders that don't exist are skipped, so a locale without shadows can be named. For de-DE
    // the order is its folder, its shadow folder, "asc", the shadow directory and last the root.
    const auto flushIfThere = [](const fs::path& folder) {
        std::error_code error;
        if (fs::is_directory(folder, error))
            files::flushFolder(folder);
    };
    // Children before parents, so a folder's new entry is flushed after what it names.
    for (const auto& locale : locales) {
        flushIfThere(localeURL(locale));
        flushIfThere(shadowRoot / checkedLocale(locale));
    }
    flushIfThere(shadowRoot);
    flushIfThere(shadowRoot.parent_path());
    flushIfThere(root_);
}

void MetadataFolder::ensureExists(const std::vector<std::string>& locales) const {
    files::createFolders(root_);
    for (const auto& locale : locales)
        ensureLocale(locale);
}

void MetadataFolder::ensureLocale(std::string_view locale) const {
    const auto folder = localeURL(locale);
    // Must run before createFolders, so that a link standing in the locale's place is refused
    // before field files are made under it.
    refuseLinks(root_, {std::string(locale)});
    files::createFolders(folder);
    for (const auto field : kAllFieldTypes) {
        const auto path = folder / std::string(fileName(field));
        // Anything already there, a dangling link included, is left as it is; nothing is opened
        // through a link or truncated.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            continue;
        }
        // EEXIST is the normal case on a second call and moves on to the next field. Any other
        // error stops here, and files made so far stay.
        if (errno != EEXIST)
            throw files::FileError(path, std::string("cannot create the file: ") + std::strerror(errno));
    }
}

MetadataFolder MetadataFolder::scoped(ASCPlatform platform) const {
    switch (platform) {
        case ASCPlatform::iOS:
            return *this;
        case ASCPlatform::macOS:
            return scoped("macos");
        case ASCPlatform::tvOS:
            return scoped("tvos");
        case ASCPlatform::visionOS:
            return scoped("visionos");
    }
    // Reached only by a value outside the enumerators, which is then treated like iOS.
    return *this;
}

MetadataFolder MetadataFolder::scoped(const fs::path& relativePath) const {
    // Works on the path's text alone: nothing is looked up or created on disk. Every component has
    // to pass before the joined path becomes the root of the new tree.
    for (const auto& component : relativePath) {
        if (!files::isPlainPathComponent(component.string()))
            throw files::FileError(root_ / relativePath, "not a folder inside the metadata folder");
    }
    return MetadataFolder(root_ / relativePath);
}

// Here iOS has a sub-folder of its own too, unlike in the overload for a platform, which leaves
// iOS at the root.
MetadataFolder MetadataFolder::scoped(const PlatformContext& context) const {
    return scoped(fs::path(context.folderRelativePath()));
}

}  // namespace vantrel
