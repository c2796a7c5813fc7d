/*
 * Starts a private Xvfb server in a child process and reads back from it what the X server holds
 * about windows. The constructor makes a pipe and forks. The child puts the pipe's write end on
 * descriptor 3 and runs Xvfb with -displayfd 3. The parent reads the display number from the read
 * end; a number sets DISPLAY and makes the object the one current() returns, while no number
 * leaves FProblem set instead. The destructor terminates and reaps the child. The two X11
 * functions run xprop and xwininfo through runTool and turn their quoted output back into plain
 * text with unquoted.
 */
#include "VirtualDisplay.h"

#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The display that current() returns: set only after a successful start, and cleared only by that
// same object's destructor.
VirtualDisplay* started = nullptr;

// The descriptor the child copies the pipe onto; the "3" passed to Xvfb's -displayfd must name the
// same one.
constexpr int DisplayNumberFd = 3;

// Reads the display number that Xvfb writes once it accepts connections.
QString readDisplayNumber(int fd) {
    QByteArray number;
    pollfd wait{fd, POLLIN, 0};
    // Each poll waits up to ten seconds for the next byte. A timeout, a failed read, end of input
    // or a newline ends the number; for the bytes '9', '9', '\n' the result is "99".
    while (::poll(&wait, 1, 10000) > 0) {
        char c = 0;
        if (::read(fd, &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    return QString::fromLatin1(number).trimmed();
}

// The output of an X tool; empty when it cannot run.
QString runTool(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")); // titles as UTF-8, not escaped
    p.setProcessEnvironment(env);
    p.start(program, args);
    // A tool that cannot start or runs longer than ten seconds gives an empty string, and the
    // callers then find no quote and no match.
    if (!p.waitForFinished(10000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A quoted value as the X tools print it: "a \"b\"" -> a "b".
QString unquoted(const QString& quoted) {
    QString out;
    // Starts after the opening quote and stops before the closing one. A backslash is dropped and
    // the character after it kept, except when that character is the closing quote.
    for (qsizetype i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] == u'\\' && i + 2 < quoted.size())
            ++i;
        out += quoted[i];
    }
    return out;
}

} // namespace

VirtualDisplay::VirtualDisplay() {
    int fds[2];
    // Without a pipe there is no way to learn the display number, so no child is started.
    if (::pipe(fds) != 0) {
        FProblem = QStringLiteral("no pipe for Xvfb");
        return;
    }
    FPid = ::fork();
    // Only the child runs this branch. exec replaces it, so the exit with 127 happens only when
    // Xvfb cannot be run, and the parent then reads end of input and an empty number.
    if (FPid == 0) {
        ::dup2(fds[1], DisplayNumberFd);
        ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent's write end is already closed, so the read sees end of input once the child
    // exits. A failed fork (FPid -1) skips the read altogether.
    const QString number = FPid > 0 ? readDisplayNumber(fds[0]) : QString();
    ::close(fds[0]);
    if (number.isEmpty()) {
        FProblem = QStringLiteral("Xvfb did not start (package xvfb)");
        return;
    }
    // For the number "99", DISPLAY becomes ":99" for the Qt application created after this.
    FName = u':' + number;
    qputenv("DISPLAY", FName.toUtf8());
    started = this;
}

VirtualDisplay::~VirtualDisplay() {
    if (started == this)
        started = nullptr;
    // FPid stays -1 when the pipe or fork failed, so no signal goes out. A child that failed to
    // exec is still reaped here.
    if (FPid > 0) {
        ::kill(FPid, SIGTERM);
        ::waitpid(FPid, nullptr, 0);
    }
}

VirtualDisplay* VirtualDisplay::current() { return started; }

QString X11WindowTitle(quint64 window) {
    // _NET_WM_NAME = "Login"
    const QString line = runTool(QStringLiteral("xprop"), {QStringLiteral("-notype"), QStringLiteral("-id"),
                                                           QString::number(window), QStringLiteral("_NET_WM_NAME")});
    const qsizetype quote = line.indexOf(u'"');
    // The value begins at the first double quote. trimmed drops the line end, so unquoted removes
    // exactly the outer quotes. No quote means the property is unset or the tool failed.
    return quote < 0 ? QString() : unquoted(line.mid(quote).trimmed());
}

QStringList X11ShownWindowTitles() {
    // 0x400007 "Login": ("paperwell-manager" "paperwell-manager")  400x300+0+0  +0+0
    static const QRegularExpression named(QStringLiteral(R"(^\s*0x[0-9a-f]+ ("(?:[^"\\]|\\.)*"):)"));
    QStringList titles;
    const QString tree = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    for (const QString& line : tree.split(u'\n')) {
        const QRegularExpressionMatch m = named.match(line);
        if (m.hasMatch())
            titles.append(unquoted(m.captured(1)));
    }
    return titles;
}
