#pragma once

#include <QString>

// What a long operation reports while it runs: how far it has come, an optional hint line, and whether the user
// asked it to stop. The windows show it in the progress window (i18n/ui/untProgress.h); the command line prints it.
// The operation reads aborted() at its own checkpoints and stops there.
class TProgressSink {
public:
    virtual ~TProgressSink() = default;

    // Starts a report of total steps at position 0; canAbort offers the user a way to stop the work.
    virtual void start(int total, bool canAbort) = 0;
    virtual void setPosition(int position) = 0;
    virtual void setHint(const QString& text) = 0;
    // True once the user has asked to stop.
    virtual bool aborted() const = 0;
    // The operation is over, whatever its outcome.
    virtual void finish() = 0;
};
