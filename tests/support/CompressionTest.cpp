// The content compression: what it writes reads back byte for byte, also as any zlib reader takes it, and what is
// not one whole stream is refused.
#include "support/Compression.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <random>

namespace {

QByteArray noise(int size) {
    std::mt19937 random(5);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(random() & 0xff);
    return bytes;
}

struct RoundTrip {
    const char* name;
    QByteArray bytes;
};

class CompressionRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CompressionRoundTrip, ReadsBackTheSameBytesAsAnyZlibReaderDoes) {
    const QByteArray& bytes = GetParam().bytes;
    for (const int level : {1, 6, 9}) {
        const QByteArray stream = qircompressstream(bytes, level);
        EXPECT_EQ(qiruncompressstostream(stream), bytes);
        // Nothing in front of the stream: zlib's own reader takes it as it is.
        uLongf size = uLongf(bytes.size());
        QByteArray plain(qMax<qsizetype>(bytes.size(), 1), Qt::Uninitialized);
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &size,
                             reinterpret_cast<const Bytef*>(stream.constData()), uLong(stream.size())),
                  Z_OK);
        EXPECT_EQ(plain.left(qsizetype(size)), bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Contents, CompressionRoundTrip,
                         ::testing::Values(RoundTrip{"Empty", QByteArray("")},
                                           RoundTrip{"Rtf", QByteArray("{\\rtf1\\ansi Hello\\par}")},
                                           RoundTrip{"Repetitive", QByteArray("abc").repeated(100000)},
                                           // Far larger than four times its stream, so the output grows many times.
                                           RoundTrip{"Zeros", QByteArray(3'000'000, '\0')},
                                           RoundTrip{"Noise", noise(300'000)}),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

struct Damage {
    const char* name;
    QByteArray stream;
};

class CompressionDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(CompressionDamage, IsRefused) { EXPECT_THROW(qiruncompressstostream(GetParam().stream), ECompressionError); }

const QByteArray Whole = qircompressstream(QByteArray("a document of some length").repeated(50), 6);

QByteArray flipped(QByteArray bytes, qsizetype at) {
    bytes[at] = char(bytes[at] ^ 0x55);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Streams, CompressionDamage,
                         ::testing::Values(Damage{"NoStream", QByteArray("plain text, never compressed")},
                                           Damage{"Nothing", QByteArray()},
                                           Damage{"CutShort", Whole.left(Whole.size() - 5)},
                                           Damage{"WrongCheck", flipped(Whole, Whole.size() - 1)},
                                           Damage{"BytesAfterTheStream", Whole + "tail"},
                                           Damage{"LengthInFront", QByteArray("\x00\x00\x04\xe2", 4) + Whole}),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// A content is read up to its bound and no further: one byte more is refused, however far the stream would expand.
struct Bound {
    const char* name;
    QByteArray bytes;
    qsizetype maxSize;
    bool refused;
};

class CompressionBound : public ::testing::TestWithParam<Bound> {};

TEST_P(CompressionBound, RefusesAContentLargerThanTheBound) {
    const Bound& b = GetParam();
    const QByteArray stream = qircompressstream(b.bytes, 9);
    if (b.refused)
        EXPECT_THROW(qiruncompressstostream(stream, b.maxSize), ECompressionError);
    else
        EXPECT_EQ(qiruncompressstostream(stream, b.maxSize), b.bytes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CompressionBound,
                         ::testing::Values(Bound{"ExactlyTheBound", QByteArray(1000, 'a'), 1000, false},
                                           Bound{"OneByteOver", QByteArray(1001, 'a'), 1000, true},
                                           // A stream of a few kilobytes that expands a thousandfold.
                                           Bound{"FarBeyond", QByteArray(3'000'000, '\0'), 4096, true},
                                           Bound{"EmptyWithNoRoom", QByteArray(""), 0, false},
                                           Bound{"OneByteWithNoRoom", QByteArray("x"), 0, true}),
                         [](const ::testing::TestParamInfo<Bound>& info) { return std::string(info.param.name); });

} // namespace
