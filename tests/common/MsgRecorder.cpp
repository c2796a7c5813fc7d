/*
 * Installs a presenter that records each message request and hands out scripted answers in order;
 * the destructor puts back the previous presenter.
 */
#include "MsgRecorder.h"

MsgRecorder::MsgRecorder() {
    FPrevious = SetMsgPresenter([this](const MsgRequest& request) {
        FBoxes.append(request);
        return FAnswers.isEmpty() ? request.defaultButton : FAnswers.takeFirst();
    });
}

QStringList MsgRecorder::texts() const {
    QStringList out;
    for (const MsgRequest& box : FBoxes)
        out.append(box.text);
    return out;
}

MsgRecorder::~MsgRecorder() { SetMsgPresenter(FPrevious); }
