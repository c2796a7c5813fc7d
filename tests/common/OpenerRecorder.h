#pragma once

#include "support/ui/ShellExec.h"

#include <QList>
#include <QUrl>

// Stands in for the desktop's opener while it lives: records every address it is given, in order, and answers with
// success unless told otherwise, so that no browser or viewer starts during a test.
class OpenerRecorder {
public:
    OpenerRecorder() {
        FPrevious = SetDesktopOpener([this](const QUrl& url) {
            FOpened.append(url);
            return FSucceeds;
        });
    }
    ~OpenerRecorder() { SetDesktopOpener(FPrevious); }
    OpenerRecorder(const OpenerRecorder&) = delete;
    OpenerRecorder& operator=(const OpenerRecorder&) = delete;

    const QList<QUrl>& opened() const { return FOpened; }
    // The opener fails from now on, as one that has nothing to open the address with.
    void failFromNowOn() { FSucceeds = false; }

private:
    QList<QUrl> FOpened;
    bool FSucceeds = true;
    DesktopOpener FPrevious;
};
