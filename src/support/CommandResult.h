#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What a command that the windows and the command line share reports in place of showing it: how it ended and the
// messages the administrator must read, in the order they arose. The windows show each message as a box
// (ShowCommandResult in i18n/MsgBox.h), the command line prints it as a line; the command itself shows nothing and
// asks nothing. Its questions come in as a TConfirm from the caller.

// How a message is shown: the icon of its box (information, warning, error), and on the command line the stream it
// goes to.
enum class TMessageKind { Notice, Warning, Error };

struct TCommandMessage {
    TMessageKind Kind = TMessageKind::Notice;
    // In the current language, as the box shows it (the database's message in it where it has one).
    QString Text;
    // The database's message where the box keeps it apart, behind its details button; else empty. Its initializer lets
    // a message be written as {kind, text}.
    QString Details = QString();
};

// A question that a command asks before it changes anything, with its text: true goes on. The windows ask it in a
// box; the command line answers by its options.
using TConfirm = std::function<bool(const QString& question)>;

struct TCommandResult {
    enum State {
        Done,      // the work is done; the messages are notices (or errors of parts the work went on without)
        Refused,   // nothing was changed, for the reason that the last message gives
        Failed,    // the database refused the work: the last message says so, EngineMessage is the database's own
        Cancelled, // the question was answered no: nothing was changed, and nothing more is said
    };

    State Status = Done;
    QList<TCommandMessage> Messages;
    QString EngineMessage; // Failed: the database's message, whatever the texts make of it

    bool done() const { return Status == Done; }

    QStringList texts() const {
        QStringList all;
        for (const TCommandMessage& message : Messages)
            all.append(message.Text);
        return all;
    }

    // A message to read, whatever the end: the command goes on.
    void tell(TMessageKind kind, const QString& text, const QString& details = QString()) {
        Messages.append({kind, text, details});
    }
    // The command ends without changing anything, for the reason given.
    void refuse(TMessageKind kind, const QString& text) {
        Status = Refused;
        tell(kind, text);
    }
    // The command ends with the database's refusal: the error as the box shows it, and the database's own message.
    void fail(const QString& text, const QString& engineMessage, const QString& details = QString()) {
        Status = Failed;
        EngineMessage = engineMessage;
        tell(TMessageKind::Error, text, details);
    }
    // A failure with the database's message alone, as the windows show an error they do not name.
    void fail(const QString& engineMessage) { fail(engineMessage, engineMessage); }
    void cancel() { Status = Cancelled; }
    // Takes over how another command ended, and its messages after these.
    void follow(const TCommandResult& other) {
        Status = other.Status;
        Messages += other.Messages;
        EngineMessage = other.EngineMessage;
    }
};

// A result with what the command made or found: Value is meaningful only when the command is done.
template <typename T> struct TCommandResultWith : TCommandResult { T Value{}; };
