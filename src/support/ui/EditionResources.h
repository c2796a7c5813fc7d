#pragma once

#include <QIcon>
#include <QPixmap>

// The edition's icons and pictures, built into the program under ":/edition/i<n>" (the standard edition's are
// numbers 1 to 3: program icon, logo picture, floating-window icon). False when there is no resource n.
bool LoadEditionIcon(QIcon& icon, int n);
bool LoadEditionPicture(QPixmap& picture, int n);
