#pragma once

#include "common/TestEnv.h"

#include <QApplication>
#include <QColor>
#include <QImage>

// While it lives, the application wears the dark skin that ships with the console ("Midnight").
class DarkSkinScope {
public:
    DarkSkinScope() : FPrevious(qApp->styleSheet()) {
        qApp->setStyleSheet(
            QString::fromUtf8(ReadFile(QStringLiteral(QPW_SOURCE_DIR "/resources/Skins/Midnight.skn"))));
    }
    ~DarkSkinScope() { qApp->setStyleSheet(FPrevious); }
    DarkSkinScope(const DarkSkinScope&) = delete;
    DarkSkinScope& operator=(const DarkSkinScope&) = delete;

private:
    QString FPrevious;
};

// How far apart two colours are in brightness (0 to 255): text needs a good distance from what it stands on.
inline int BrightnessDistance(const QColor& a, const QColor& b) {
    const auto brightness = [](const QColor& c) { return (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000; };
    return std::abs(brightness(a) - brightness(b));
}

// How far the strongest mark inside the area (text, a line) stands from the area's background, taken at its top left
// corner: what a reader can make out.
inline int StrongestContrast(const QImage& image, const QRect& area) {
    const QRect inside = area.intersected(image.rect()).adjusted(1, 1, -1, -1);
    const QColor background = image.pixelColor(inside.topLeft());
    int strongest = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = std::max(strongest, BrightnessDistance(image.pixelColor(x, y), background));
    return strongest;
}
