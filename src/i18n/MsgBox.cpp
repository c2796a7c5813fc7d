/*
 * Sends every message box through one replaceable presenter kept in a function-local static. That
 * presenter starts as a writer to standard error that answers with the default button. ShowMsg
 * shortens the text and passes the request to whichever presenter is current. The info, warning
 * and error helpers take their caption from the current language and offer only OK.
 * ShowCommandResult turns a command's messages into those boxes, in order.
 */
#include "MsgBox.h"

#include "LanStr.h"
#include "support/CommandResult.h"

#include <cstdio>

namespace {

// Only the text is cut; caption and details reach the presenter whole. A 300-character text
// arrives as its first 255 characters.
constexpr qsizetype MaxMsgLength = 255;

MsgAnswer writeToStdErr(const MsgRequest& request) {
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(request.caption), qUtf8Printable(request.text));
    if (!request.details.isEmpty())
        std::fprintf(stderr, "%s\n", qUtf8Printable(request.details));
    std::fflush(stderr);
    // Answering with the default lets a question go on without a window: ConfirmMsg with
    // okIsDefault false gets Cancel here, so it returns false.
    return request.defaultButton;
}

MsgPresenter& presenter() {
    static MsgPresenter current = writeToStdErr;
    return current;
}

MsgAnswer showWithOk(MsgIcon icon, const QString& caption, const QString& text, const QString& details = QString()) {
    return ShowMsg({icon, caption, text, MsgButtons::Ok, MsgAnswer::Ok, details});
}

} // namespace

MsgPresenter SetMsgPresenter(MsgPresenter next) {
    MsgPresenter previous = presenter();
    // An empty std::function would throw bad_function_call when ShowMsg calls it, so an empty
    // argument puts the standard-error writer back instead.
    presenter() = next ? std::move(next) : MsgPresenter(writeToStdErr);
    return previous;
}

MsgAnswer ShowMsg(MsgRequest request) {
    // A text of 255 characters or fewer is left as it is.
    request.text.truncate(MaxMsgLength);
    return presenter()(request);
}

void ShowInfoMsg(const QString& text) { showWithOk(MsgIcon::Information, LanCaptions().DlgInfo, text); }

void ShowWarningMsg(const QString& text) { showWithOk(MsgIcon::Warning, LanCaptions().DlgWarning, text); }

void ShowErrorMsg(const QString& text, const QString& details) {
    showWithOk(MsgIcon::Error, LanCaptions().DlgError, text, details);
}

void ShowErrorIfAny(const QString& text) {
    if (!text.isEmpty())
        ShowErrorMsg(text);
}

bool ConfirmMsg(const QString& text, bool okIsDefault) {
    const MsgRequest request{MsgIcon::Information, LanCaptions().DlgInfo, text, MsgButtons::OkCancel,
                             okIsDefault ? MsgAnswer::Ok : MsgAnswer::Cancel};
    return ShowMsg(request) == MsgAnswer::Ok;
}

bool ShowCommandResult(const TCommandResult& result) {
    for (const TCommandMessage& message : result.Messages) {
        switch (message.Kind) {
        case TMessageKind::Notice:
            ShowInfoMsg(message.Text);
            break;
        case TMessageKind::Warning:
            ShowWarningMsg(message.Text);
            break;
        case TMessageKind::Error:
            ShowErrorMsg(message.Text, message.Details);
            break;
        }
    }
    // The answers of the boxes play no part; the result is done() alone.
    return result.done();
}
