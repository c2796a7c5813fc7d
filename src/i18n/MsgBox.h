#pragma once

#include <QString>

#include <functional>

struct TCommandResult;

// Message boxes. Every box of the console goes through one presenter: the windows install one that shows a modal
// box, and tests one that records each box and gives the answer. Without one, boxes are written to standard error.
// The commands that the windows and the command line share show nothing themselves: they return a TCommandResult,
// which the windows show with ShowCommandResult.

enum class MsgIcon { Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct MsgRequest {
    MsgIcon icon = MsgIcon::Information;
    QString caption;
    QString text;
    MsgButtons buttons = MsgButtons::Ok;
    MsgAnswer defaultButton = MsgAnswer::Ok;
    // A technical text that only those who ask for it see (a driver's message): behind the box's details button, on
    // its own line on a terminal. Empty for none.
    QString details = QString();
};

using MsgPresenter = std::function<MsgAnswer(const MsgRequest&)>;

// Installs a presenter and returns the one it replaces. An empty one restores the standard-error presenter, which
// answers every box with its default button.
MsgPresenter SetMsgPresenter(MsgPresenter presenter);
// Shows the box through the presenter; the text is cut to its first 255 characters.
MsgAnswer ShowMsg(MsgRequest request);

// The captions are those of the current language ("DlgInfo", "DlgWarning", "DlgError"; empty before a language is
// loaded).
void ShowInfoMsg(const QString& text);
void ShowWarningMsg(const QString& text);
void ShowErrorMsg(const QString& text, const QString& details = QString());
// An error box for an operation that reports its failure as a text: nothing when the text is empty.
void ShowErrorIfAny(const QString& text);
// OK and Cancel; Cancel is the default button unless okIsDefault. True exactly when OK was pressed.
bool ConfirmMsg(const QString& text, bool okIsDefault = false);
// The messages of a command's result as boxes, in their order: a notice as ShowInfoMsg, a warning as ShowWarningMsg,
// an error as ShowErrorMsg with its details. True when the command was done.
bool ShowCommandResult(const TCommandResult& result);
