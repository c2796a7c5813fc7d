#pragma once

#include <QByteArray>

#include <stdexcept>

// The compression of document contents that every program of the product shares (on Windows the library
// "qirzipper.dll"). A content is one zlib stream as zlib's compress2 writes it (RFC 1950: a two-byte header, the
// deflate data, the Adler-32 check of the bytes), with nothing before or after it: no length in front, so that the
// stored bytes are what any zlib reader takes.

// A content that is not one whole zlib stream: damaged, cut short, or followed by other bytes.
class ECompressionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes compressed at the level (0 to 9; the product writes 6).
QByteArray qircompressstream(const QByteArray& source, int level);
// The most that a content may hold: the product keeps a content's size in a 32-bit integer.
inline constexpr qsizetype MaxContentSize = 2147483647;
// The bytes that the stream holds; throws ECompressionError when they cannot be read back whole, or when they would
// be more than maxSize, so that a small stream that expands without end (damaged or made so) is refused before it
// takes the machine's memory.
QByteArray qiruncompressstostream(const QByteArray& source, qsizetype maxSize = MaxContentSize);
