// The exchanges of ASCClient that move files rather than JSON:API documents: screenshot upload parts,
// sales report files and analytics report segments.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Core/Client/ASCClient.hpp"
#include "Core/Client/SalesReportVersion.hpp"
#include "Core/Client/URLPolicy.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel {

namespace {

// Owns one read-only descriptor for its whole life, so every part of an upload comes from the same
// file even if the path is replaced in between. Copying is deleted because a second owner would
// close the same descriptor again.
class OpenFile {
public:
    explicit OpenFile(const std::filesystem::path& path)
        : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        // The destructor does not run when a constructor throws, so close() is not called with -1.
        if (fd_ < 0)
            throw files::FileError(path, std::strerror(errno));
    }
    ~OpenFile() { ::close(fd_); }  // an error while closing a file only read is of no consequence
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // Asks the descriptor rather than the path, so the answer belongs to the file being read even
    // after a rename.
    std::uint64_t size() const {
        struct stat info {};
        if (::fstat(fd_, &info) != 0)
            throw files::FileError(path_, std::strerror(errno));
        return static_cast<std::uint64_t>(info.st_size);
    }

    // Up to `length` bytes from `offset`; fewer at the end of the file.
    std::string read(std::uint64_t offset, std::uint64_t length) const {
        const std::uint64_t total = size();
        // The comparison keeps the unsigned subtraction from wrapping: with 100 bytes in the file,
        // offset 80 leaves 20, and offset 150 leaves 0 instead of a huge number.
        const std::uint64_t available = total > offset ? total - offset : 0;
        // Never hold more than the file can give, whatever length App Store Connect asked for.
        std::string bytes(static_cast<std::size_t>(std::min(length, available)), '\0');
        std::size_t got = 0;
        // pread may give fewer bytes than asked, so the loop goes on from where the last call
        // ended. It takes its own offset and leaves the descriptor's position alone, so reads do
        // not depend on each other.
        while (got < bytes.size()) {
            const ssize_t n =
                ::pread(fd_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(offset + got));
            if (n < 0) {
                // A signal arrived before any byte was read; the same range is simply asked for
                // again.
                if (errno == EINTR)
                    continue;
                throw files::FileError(path_, std::strerror(errno));
            }
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        // If the file shrank after size() was asked, the tail still holds the zero fill. Cutting
        // it off lets the caller see the real count.
        bytes.resize(got);
        return bytes;
    }

private:
    std::filesystem::path path_;
    int fd_;
};

}  // namespace

// Reads the errors out of a failed answer. A body that does not parse or fit gives an empty list,
// so callers still report the HTTP failure itself and not a decoding one.
std::vector<ASCError::APIError> ASCClient::errorList(const std::string& body) {
    try {
        const JSON document = parseJSON(body);
        return JSONReader(document).as<ASCErrorEnvelope>().errors;
    } catch (...) {
        return {};
    }
}

// Gives the body only when it can be shown as text; compressed or other binary content normally
// fails the UTF-8 check and is left out of the error.
std::optional<std::string> ASCClient::bodyText(std::string_view body) {
    if (!text::isValidUTF8(body))
        return std::nullopt;
    return std::string(body);
}

// Sends the parts one after another in list order and holds one part in memory at a time. Each
// operation is checked just before it is sent, so a bad third operation is found after two have
// gone out. Nothing here undoes parts already sent.
void ASCClient::uploadAppScreenshotBytes(const std::vector<ASCUploadOperation>& operations,
                                         const std::filesystem::path& fileURL, std::stop_token stop) const {
    if (operations.empty())
        throw ASCError::networkFailure("ASC returned zero upload operations.");
    // Opened before the first request, so an unreadable file fails with nothing sent. The pointer
    // carries the uncopyable object out of the try block.
    const auto file = [&] {
        try {
            return std::make_unique<const OpenFile>(fileURL);
        } catch (const files::FileError& error) {
            throw ASCError::networkFailure("Could not read the screenshot file: " + error.reason() + ".");
        }
    }();
    for (const auto& operation : operations) {
        throwIfCancelled(stop);
        // Must come before the casts to unsigned below, where -1 would turn into
        // 18446744073709551615.
        if (operation.offset < 0 || operation.length < 0) {
            throw ASCError::networkFailure("ASC returned an invalid upload range: offset " +
                                           std::to_string(operation.offset) + ", length " +
                                           std::to_string(operation.length) + ".");
        }
        std::string bytes;
        try {
            bytes = file->read(static_cast<std::uint64_t>(operation.offset),
                               static_cast<std::uint64_t>(operation.length));
        } catch (const files::FileError& error) {
            throw ASCError::networkFailure("Could not read the screenshot file: " + error.reason() + ".");
        }
        // read() returns short at the end of the file, and a short part must not be sent. For a
        // file of 1000 bytes, offset 900 with length 200 gives 100 bytes and ends here.
        if (bytes.size() != static_cast<std::uint64_t>(operation.length)) {
            throw ASCError::networkFailure("Could not read " + std::to_string(operation.length) +
                                           " bytes at offset " + std::to_string(operation.offset) +
                                           " \u2014 got " + std::to_string(bytes.size()) + ".");
        }
        // Only https (or loopback http where allowed) addresses are sent to; the token never goes along.
        if (!isPermittedURL(operation.url)) {
            throw ASCError::networkFailure("ASC returned invalid upload URL: " + operation.url);
        }
        HTTPRequest request;
        request.method = operation.method;
        request.url = operation.url;
        request.timeout = std::chrono::seconds(60);
        request.body = std::move(bytes);
        if (operation.requestHeaders) {
            for (const auto& header : *operation.requestHeaders)
                request.setHeader(header.name, header.value);
        }
        sendUploadPUT(request, stop);
    }
}

std::string ASCClient::getSalesReport(const std::string& vendorNumber, const std::string& reportType,
                                      const std::string& reportSubType, const std::string& frequency,
                                      const std::string& reportDate, const std::string& version,
                                      std::stop_token stop) const {
    return fetchSalesReport(vendorNumber, reportType, reportSubType, frequency, reportDate, version, true,
                            stop);
}

// Either the caller's stop or the client's own boundStop_ ends the exchange. The joined object is
// a named local so that it outlives the call using its token, and a stop requested earlier throws
// before anything is sent.
std::pair<std::string, HTTPResponse> ASCClient::exchangeOnce(const HTTPRequest& request,
                                                             std::stop_token stop) const {
    const JoinedStop joined(stop, boundStop_);
    throwIfCancelled(joined.token());
    return exchange(request, joined.token());
}

std::string ASCClient::fetchSalesReport(const std::string& vendorNumber, const std::string& reportType,
                                        const std::string& reportSubType, const std::string& frequency,
                                        const std::string& reportDate, const std::string& version,
                                        bool retryOnStaleVersion, std::stop_token stop) const {
    HTTPRequest request =
        makeRequest("GET", address("v1/salesReports", {{"filter[vendorNumber]", vendorNumber},
                                                       {"filter[reportType]", reportType},
                                                       {"filter[reportSubType]", reportSubType},
                                                       {"filter[frequency]", frequency},
                                                       {"filter[reportDate]", reportDate},
                                                       {"filter[version]", version}}));
    request.setHeader("Accept", "application/a-gzip");
    request.maxResponseBytes = HTTPRequest::kMaxDownloadBytes;
    auto [body, response] = exchangeOnce(request, stop);
    const int status = response.statusCode;
    // The name body is bound to a member of the returned pair, which is not moved implicitly on
    // return; without std::move the whole report would be copied.
    if (status >= 200 && status <= 299)
        return std::move(body);
    // The repeat passes false, so there are at most two requests. If 1_0 was asked for and the
    // errors name 1_1, the second request asks for 1_1; another 400 then ends as httpStatus.
    // Naming the version just refused starts no repeat.
    if (status == 400 && retryOnStaleVersion) {
        const auto latest = SalesReportVersion::latestVersion(errorList(body));
        if (latest && *latest != version) {
            return fetchSalesReport(vendorNumber, reportType, reportSubType, frequency, reportDate, *latest,
                                    false, stop);
        }
    }
    if (status == 401)
        throw refusedToken(body, response);
    // The list is empty when the body holds no readable errors, so whoever catches this must not
    // count on a first entry.
    if (status == 404)
        throw ASCError::apiErrors(errorList(body));
    throw ASCError::httpStatus(status, bodyText(body));
}

// Returns the segment's bytes undecoded. The address comes from an App Store Connect answer, so it
// is checked before a request is built, and a failed download is not repeated here.
std::string ASCClient::downloadAnalyticsSegment(const std::string& url, std::stop_token stop) const {
    if (!isPermittedURL(url))
        throw ASCError::networkFailure("ASC returned invalid download URL: " + url);
    HTTPRequest request;
    request.method = "GET";
    request.url = url;
    request.timeout = std::chrono::seconds(30);
    request.maxResponseBytes = HTTPRequest::kMaxDownloadBytes;
    auto [body, response] = exchangeOnce(request, stop);
    const int status = response.statusCode;
    if (status >= 200 && status <= 299)
        return std::move(body);
    // Only the first 512 bytes go into the error, as the body may be as large as a download.
    // substr stops at the end, so a shorter body is kept whole.
    throw ASCError::httpStatus(status, bodyText(std::string_view(body).substr(0, 512)));
}

}  // namespace vantrel
