/*
 * Unpacks and packs gzip data in memory by driving zlib's streaming calls, which are reached
 * through ZlibLibrary. Both directions run the same loop: feed supplies input, zlib fills a 64 KiB
 * buffer, and the filled part is appended to the output. Unpacking also tests the output against
 * the limits after each buffer and starts zlib afresh at each further gzip member.
 */
#include "Core/Foundation/Gzip.hpp"

#include <algorithm>
#include <array>
#include <climits>

#include "Core/Foundation/ZlibLibrary.hpp"

namespace vantrel {

namespace {

// Ties zlib's inflate state to a scope, so the exceptions thrown in gunzip release it too.
class Inflater {
public:
    Inflater() {
        // 16 + MAX_WBITS: a gzip header and trailer, nothing else.
        if (ZlibLibrary::get().inflateInit2_(&stream_, 16 + MAX_WBITS, ZLIB_VERSION,
                                             static_cast<int>(sizeof(z_stream))) != Z_OK)
            throw GzipError("out of memory");
    }
    ~Inflater() { ZlibLibrary::get().inflateEnd(&stream_); }
    // A copy would share the same zlib state, and both destructors would release it.
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    z_stream& stream() { return stream_; }

private:
    // The zeroed struct matters: zlib reads the allocator fields on init and takes null as its
    // default allocator.
    z_stream stream_{};
};

// Hands zlib the next piece of the input once it has used up the last one (its counter is 32 bits).
void feed(z_stream& stream, std::size_t& remaining) {
    // next_in is left alone, since zlib advances it and the input is contiguous. With a 32-bit
    // counter, 5,000,000,000 bytes go in as 4,294,967,295 and then 705,032,705.
    if (stream.avail_in == 0 && remaining > 0) {
        const std::size_t chunk = std::min<std::size_t>(remaining, UINT_MAX);
        stream.avail_in = static_cast<uInt>(chunk);
        remaining -= chunk;
    }
}

std::string zlibMessage(const z_stream& stream, int code) {
    if (stream.msg != nullptr)
        return stream.msg;
    if (code == Z_BUF_ERROR || code == Z_STREAM_END || code == Z_OK)
        return "unexpected end of file";
    return ZlibLibrary::get().zError(code);
}

std::string mebibytes(std::size_t bytes) {
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
}

// The first limit the output passes, in words; empty while it stays within both.
std::string passedLimit(std::size_t output, std::size_t input, const InflateLimit& limit) {
    if (output > limit.maxBytes)
        return "it unpacks to more than " + mebibytes(limit.maxBytes);
    // With the defaults (ratio 100, floor 16 MiB), 100 KiB of input may still give 16 MiB, as the
    // floor is above its 10,240,000 bytes; 200 KiB may give 20,480,000 bytes.
    if (output > limit.ratioFloorBytes && output > limit.maxRatio * std::max<std::size_t>(input, 1))
        return "it unpacks to more than " + mebibytes(limit.ratioFloorBytes) + " and " +
               std::to_string(limit.maxRatio) + " times its compressed size";
    return {};
}

}  // namespace

std::string gunzip(std::string_view compressed, const InflateLimit& limit) {
    Inflater inflater;
    z_stream& stream = inflater.stream();
    std::string output;
    std::array<unsigned char, 1 << 16> buffer{};
    const auto* next = reinterpret_cast<const unsigned char*>(compressed.data());
    std::size_t remaining = compressed.size();
    stream.next_in = const_cast<unsigned char*>(next);
    stream.avail_in = 0;
    while (true) {
        feed(stream, remaining);
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        const int code = ZlibLibrary::get().inflate(&stream, Z_NO_FLUSH);
        output.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
        // Tested before the status code, so the output overshoots a limit by at most one buffer,
        // and tooLarge wins over a corrupt stream.
        if (const auto passed = passedLimit(output.size(), compressed.size(), limit); !passed.empty())
            throw GzipError(passed, GzipError::Kind::tooLarge);
        if (code == Z_OK)
            continue;
        if (code != Z_STREAM_END)
            throw GzipError(zlibMessage(stream, code));  // Z_BUF_ERROR: the input ended inside a member
        // The bytes after this member lie in two places: those zlib holds but has not used, and
        // those feed has not handed over yet.
        const std::string_view rest(reinterpret_cast<const char*>(stream.next_in), stream.avail_in);
        const std::string_view unread = compressed.substr(compressed.size() - remaining);
        const auto isZero = [](char byte) { return byte == '\0'; };
        if (std::all_of(rest.begin(), rest.end(), isZero) &&
            std::all_of(unread.begin(), unread.end(), isZero))
            return output;
        // Keeps next_in and avail_in, so the next member is read from where this one ended. Other
        // data after a member fails here as a bad header.
        ZlibLibrary::get().inflateReset(&stream);
    }
}

std::string gzipCompress(std::string_view plain) {
    const auto& zlib = ZlibLibrary::get();
    z_stream stream{};
    if (zlib.deflateInit2_(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                           ZLIB_VERSION, static_cast<int>(sizeof(z_stream))) != Z_OK)
        throw GzipError("out of memory");
    std::string output;
    std::array<unsigned char, 1 << 16> buffer{};
    const auto* next = reinterpret_cast<const unsigned char*>(plain.data());
    std::size_t remaining = plain.size();
    stream.next_in = const_cast<unsigned char*>(next);
    int code = Z_OK;
    do {
        feed(stream, remaining);
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        // Z_FINISH may be given only once zlib holds the last piece, and is then repeated until
        // Z_STREAM_END. Empty input finishes on the first call and still gives a valid member.
        code = zlib.deflate(&stream, remaining == 0 ? Z_FINISH : Z_NO_FLUSH);
        output.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
    } while (code != Z_STREAM_END);
    zlib.deflateEnd(&stream);
    return output;
}

std::string gunzipFailedDescription(int status, const std::string& message) {
    std::string description = "gunzip failed (status " + std::to_string(status) + ")";
    if (!message.empty())
        description += ": " + message;
    return description;
}

}  // namespace vantrel
