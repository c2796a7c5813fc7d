#pragma once

#include <QByteArray>
#include <QString>

class Registry;

// A font as the settings store it: the fields of a Windows logical-font description (sizes in pixels at 96 dots
// per inch, negative for the character height) and a colour. Its stored form is 96 bytes: the 92-byte
// description (little-endian; the face as 32 UTF-16 characters) followed by the colour.
struct TFontInfo {
    qint32 Height = 0; // negative: character height in pixels
    qint32 Width = 0;
    qint32 Escapement = 0;
    qint32 Orientation = 0;
    qint32 Weight = 400; // 400 regular, 700 bold
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    quint8 CharSet = 1;
    quint8 OutPrecision = 0;
    quint8 ClipPrecision = 0;
    quint8 Quality = 0;
    quint8 PitchAndFamily = 0;
    QString FaceName; // at most 31 characters
    qint32 Color = 0; // Windows colour value 00BBGGRR

    int pointSize() const;
    void setPointSize(int points);
    bool isBold() const { return Weight >= 600; }

    QByteArray toBytes() const;
    // The font of a 96-byte stored form; false for any other size.
    static bool fromBytes(const QByteArray& bytes, TFontInfo& font);

    bool operator==(const TFontInfo&) const = default;
};

// Face (or "Verdana" when empty), size in points (or 9 when -1), regular, black, character set 1; then bold and
// italic when asked, and the colour when it is not -1.
void SetDefaultFont(TFontInfo& font, const QString& face, int size, bool bold, bool italic, qint32 color);
// The stored font of the value when it holds exactly 96 bytes; otherwise SetDefaultFont with the fallbacks.
void LoadFontFromReg(Registry& reg, const QString& name, TFontInfo& font, const QString& face, int size, bool bold,
                     bool italic, qint32 color);
void SaveFontToReg(Registry& reg, const QString& name, const TFontInfo& font);
