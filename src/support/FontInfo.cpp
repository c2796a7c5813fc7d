/*
 * Converts a font description to and from the fixed 96-byte little-endian record kept in the
 * settings, and loads or saves that record. toBytes and fromBytes mirror each other field by field
 * and offset by offset. Loading falls back to SetDefaultFont whenever no valid record is read.
 */
#include "FontInfo.h"

#include "Registry.h"

#include <QtEndian>

#include <cmath>

namespace {

// The 92 bytes are five 4-byte integers (20), eight single bytes (to 28) and 32 two-byte face
// characters (64). The colour's four bytes follow, making 96.
constexpr int DescriptionSize = 92;
constexpr int StoredSize = 96;
constexpr int FaceChars = 32;

void putInt(QByteArray& out, qint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

qint32 getInt(const QByteArray& in, int at) { return qFromLittleEndian<qint32>(in.constData() + at); }

} // namespace

// Converts pixels at 96 dpi to points, rounding to nearest: Height -12 gives 12 * 72 / 96 = 9.
int TFontInfo::pointSize() const { return int(std::lround(std::abs(Height) * 72.0 / 96.0)); }

// The result is stored negative, as a character height. 10 points gives 13.33, rounded to -13,
// which pointSize reads back as 9.75, rounded to 10.
void TFontInfo::setPointSize(int points) { Height = -int(std::lround(points * 96.0 / 72.0)); }

QByteArray TFontInfo::toBytes() const {
    QByteArray out;
    out.reserve(StoredSize);
    for (qint32 v : {Height, Width, Escapement, Orientation, Weight})
        putInt(out, v);
    for (quint8 v : {quint8(Italic), quint8(Underline), quint8(StrikeOut), CharSet, OutPrecision, ClipPrecision,
                     Quality, PitchAndFamily})
        out.append(char(v));
    // At most 31 characters are kept, so the 32-slot face always ends with at least one zero
    // character, which fromBytes takes as the end.
    const QString face = FaceName.left(FaceChars - 1);
    for (int i = 0; i < FaceChars; ++i) {
        const ushort c = i < face.size() ? face[i].unicode() : 0;
        out.append(char(c & 0xff));
        out.append(char(c >> 8));
    }
    putInt(out, Color);
    return out;
}

// The result is built in f and assigned only at the end, so font is left untouched when false is
// returned.
bool TFontInfo::fromBytes(const QByteArray& bytes, TFontInfo& font) {
    if (bytes.size() != StoredSize)
        return false;
    TFontInfo f;
    f.Height = getInt(bytes, 0);
    f.Width = getInt(bytes, 4);
    f.Escapement = getInt(bytes, 8);
    f.Orientation = getInt(bytes, 12);
    f.Weight = getInt(bytes, 16);
    f.Italic = bytes[20] != 0;
    f.Underline = bytes[21] != 0;
    f.StrikeOut = bytes[22] != 0;
    f.CharSet = quint8(bytes[23]);
    f.OutPrecision = quint8(bytes[24]);
    f.ClipPrecision = quint8(bytes[25]);
    f.Quality = quint8(bytes[26]);
    f.PitchAndFamily = quint8(bytes[27]);
    for (int i = 0; i < FaceChars; ++i) {
        // The low byte comes first, as toBytes writes it; reading stops at the first zero
        // character.
        const ushort c = quint8(bytes[28 + 2 * i]) | (quint8(bytes[29 + 2 * i]) << 8);
        if (c == 0)
            break;
        f.FaceName += QChar(c);
    }
    f.Color = getInt(bytes, DescriptionSize);
    font = f;
    return true;
}

void SetDefaultFont(TFontInfo& font, const QString& face, int size, bool bold, bool italic, qint32 color) {
    font = TFontInfo{};
    font.FaceName = face.isEmpty() ? QStringLiteral("Verdana") : face;
    font.setPointSize(size == -1 ? 9 : size);
    font.CharSet = 1;
    font.Color = 0;
    if (bold)
        font.Weight = 700;
    font.Italic = italic;
    if (color != -1)
        font.Color = color;
}

void LoadFontFromReg(Registry& reg, const QString& name, TFontInfo& font, const QString& face, int size, bool bold,
                     bool italic, qint32 color) {
    // A missing value and one of the wrong size both lead to the defaults.
    const auto stored = reg.readBinary(name);
    if (!stored || !TFontInfo::fromBytes(*stored, font))
        SetDefaultFont(font, face, size, bold, italic, color);
}

void SaveFontToReg(Registry& reg, const QString& name, const TFontInfo& font) { reg.writeBinary(name, font.toBytes()); }
