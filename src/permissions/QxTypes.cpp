/*
 * Maps the stored integers 0 to 9 to levels and names through one table whose index is the
 * ordinal.
 */
#include "QxTypes.h"

#include <array>

namespace {

const std::array<const char*, 10> LevelNames = {"none", "list", "read", "editmemo",  "edit",
                                                "qx5",  "qx6",  "qx7",  "inherited", "full"};

} // namespace

std::optional<TQXLevel> QxLevelFromInt(int stored) {
    if (stored < 0 || stored >= int(LevelNames.size()))
        return std::nullopt;
    return TQXLevel(stored);
}

QString QxLevelName(TQXLevel level) { return QLatin1String(LevelNames[size_t(level)]); }

std::optional<TQXLevel> QxLevelFromText(const QString& text) {
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    // Only digits that round-trip count as a number. "2" gives read and "12" gives nothing. "03"
    // and " 3" are no number and match no name, so they give nothing too.
    if (isNumber && text == QString::number(number))
        return QxLevelFromInt(number);
    for (size_t i = 0; i < LevelNames.size(); ++i)
        if (text.compare(QLatin1String(LevelNames[i]), Qt::CaseInsensitive) == 0)
            return TQXLevel(i);
    return std::nullopt;
}
