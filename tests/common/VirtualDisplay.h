#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// A virtual X display of the test program's own (Xvfb), so that windows go through the X platform as on a desktop:
// what the window manager receives can be read back from the X server. It starts before the application object and
// stops with the program.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // The display is up and DISPLAY names it.
    bool running() const { return !FName.isEmpty(); }
    // Why it is not, for the tests' failure message.
    const QString& problem() const { return FProblem; }

    // The one of the program, if it started one.
    static VirtualDisplay* current();

private:
    pid_t FPid = -1;
    QString FName;
    QString FProblem;
};

// The title that the X server holds for the window (_NET_WM_NAME), as a window manager reads it; empty when it has
// none or cannot be read.
QString X11WindowTitle(quint64 window);
// The titles of the top-level windows that are on the screen.
QStringList X11ShownWindowTitles();
