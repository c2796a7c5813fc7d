#pragma once

#include "i18n/MsgBox.h"

#include <QList>
#include <QStringList>

// Records every message box shown while it lives and answers each with the next scripted answer (or the box's
// default button when none is left).
class MsgRecorder {
public:
    MsgRecorder();
    ~MsgRecorder();
    MsgRecorder(const MsgRecorder&) = delete;
    MsgRecorder& operator=(const MsgRecorder&) = delete;

    void answerNext(MsgAnswer answer) { FAnswers.append(answer); }
    const QList<MsgRequest>& boxes() const { return FBoxes; }
    // The boxes' texts, in order.
    QStringList texts() const;

private:
    QList<MsgRequest> FBoxes;
    QList<MsgAnswer> FAnswers;
    MsgPresenter FPrevious;
};
