#include "MsgRecorder.h"

MsgRecorder::MsgRecorder() {
    FPrevious = SetMsgPresenter([this](const MsgRequest& request) {
        FBoxes.append(request);
        return FAnswers.isEmpty() ? request.defaultButton : FAnswers.takeFirst();
    });
}

MsgRecorder::~MsgRecorder() { SetMsgPresenter(FPrevious); }
