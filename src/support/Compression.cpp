#include "Compression.h"

#include <zlib.h>

#include <QString>

namespace {

[[noreturn]] void fail(const char* what, const z_stream& z) {
    throw ECompressionError(std::string(what) + (z.msg ? std::string(": ") + z.msg : std::string()));
}

} // namespace

QByteArray qircompressstream(const QByteArray& source, int level) {
    uLongf size = compressBound(uLong(source.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                             reinterpret_cast<const Bytef*>(source.constData()), uLong(source.size()), level);
    if (rc != Z_OK)
        throw ECompressionError("the content could not be compressed (zlib error " + std::to_string(rc) + ")");
    out.truncate(qsizetype(size));
    return out;
}

QByteArray qiruncompressstostream(const QByteArray& source) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        fail("the decompressor could not start", z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source.constData()));
    z.avail_in = uInt(source.size());
    // The stored size is unknown: the output grows as the stream gives more.
    QByteArray out(qMax<qsizetype>(source.size() * 4, 1024), Qt::Uninitialized);
    qsizetype written = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (written == out.size())
            out.resize(out.size() * 2);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + written);
        z.avail_out = uInt(out.size() - written);
        rc = inflate(&z, Z_NO_FLUSH);
        written = out.size() - qsizetype(z.avail_out);
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && z.avail_out == 0)) {
            const z_stream failed = z;
            inflateEnd(&z);
            fail(z.avail_in == 0 && rc == Z_BUF_ERROR ? "the content ends before its compressed stream does"
                                                      : "the content is not a valid compressed stream",
                 failed);
        }
    }
    const bool trailing = z.avail_in != 0;
    inflateEnd(&z);
    if (trailing)
        throw ECompressionError("the content holds other bytes after its compressed stream");
    out.truncate(written);
    return out;
}
