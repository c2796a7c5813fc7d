/*
 * Compresses with zlib's one-call compress2 into a buffer sized for the worst case. Decompresses
 * by driving inflate over a buffer that grows as output arrives, since the stream carries no size.
 * TInflater ties inflateInit to inflateEnd, so every throw on the way out still frees zlib's
 * state. Every failure leaves as ECompressionError, with zlib's own message attached where it
 * gives one.
 */
#include "Compression.h"

#include <zlib.h>

#include <QString>

#include <limits>

namespace {

[[noreturn]] void fail(const char* what, const z_stream& z) {
    throw ECompressionError(std::string(what) + (z.msg ? std::string(": ") + z.msg : std::string()));
}

[[noreturn]] void refuseLarger(qsizetype maxSize) {
    throw ECompressionError("the content holds more than " + std::to_string(maxSize) + " bytes");
}

// The decompressor's state, ended however the reading ends.
struct TInflater {
    z_stream s{};
    TInflater() {
        if (inflateInit(&s) != Z_OK)
            fail("the decompressor could not start", s);
    }
    ~TInflater() { inflateEnd(&s); }
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;
};

} // namespace

QByteArray qircompressstream(const QByteArray& source, int level) {
    // compressBound is the largest result compress2 can give, so the call cannot run out of room;
    // size comes back as the length actually written.
    uLongf size = compressBound(uLong(source.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                             reinterpret_cast<const Bytef*>(source.constData()), uLong(source.size()), level);
    if (rc != Z_OK)
        throw ECompressionError("the content could not be compressed (zlib error " + std::to_string(rc) + ")");
    out.truncate(qsizetype(size));
    return out;
}

QByteArray qiruncompressstostream(const QByteArray& source, qsizetype maxSize) {
    TInflater z;
    const char* input = source.constData();
    qsizetype inputLeft = source.size();
    // The stored size is unknown: the output grows as the stream gives more, up to one byte past the bound, which
    // tells a content of exactly maxSize bytes from a larger one.
    const qsizetype limit = maxSize + 1;
    // A 1,000-byte source starts with a 4,000-byte buffer and a tiny one with 1,024 bytes; neither
    // starting size exceeds limit.
    QByteArray out(qMin(qMax<qsizetype>(source.size() * 4, 1024), limit), Qt::Uninitialized);
    qsizetype written = 0;
    for (;;) {
        // zlib counts in unsigned int: a content of 4 GiB or more is given in parts.
        if (z.s.avail_in == 0 && inputLeft > 0) {
            const qsizetype part = qMin<qsizetype>(inputLeft, std::numeric_limits<uInt>::max());
            z.s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input));
            z.s.avail_in = uInt(part);
            input += part;
            inputLeft -= part;
        }
        if (written == out.size()) {
            if (out.size() == limit)
                refuseLarger(maxSize);
            // The buffer doubles from 4,000 to 8,000 to 16,000 and so on, with the last step
            // clipped to limit. A full buffer that is already at limit means more than maxSize
            // bytes.
            out.resize(qMin(out.size() * 2, limit));
        }
        const uInt room = uInt(qMin<qsizetype>(out.size() - written, std::numeric_limits<uInt>::max()));
        z.s.next_out = reinterpret_cast<Bytef*>(out.data() + written);
        z.s.avail_out = room;
        const int rc = inflate(&z.s, Z_NO_FLUSH);
        written += qsizetype(room - z.s.avail_out);
        if (rc == Z_STREAM_END)
            break;
        // Z_BUF_ERROR with no output room left only means the buffer is full, and the loop grows
        // it. With all input consumed as well, it means the stream was cut short.
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && z.s.avail_out == 0))
            fail(z.s.avail_in == 0 && inputLeft == 0 && rc == Z_BUF_ERROR
                     ? "the content ends before its compressed stream does"
                     : "the content is not a valid compressed stream",
                 z.s);
    }
    // Reached when the stream ends exactly as the buffer fills at limit, which is maxSize plus one
    // bytes.
    if (written > maxSize)
        refuseLarger(maxSize);
    // inflate stops at the end of the stream, so input still unread here is bytes that follow it.
    if (z.s.avail_in != 0 || inputLeft != 0)
        throw ECompressionError("the content holds other bytes after its compressed stream");
    out.truncate(written);
    return out;
}
