/*
 * Installs the built programs under a fresh temporary root, once per install way for the whole
 * test program, and hands out the result by reference. Installed keeps one InstalledRoot per way
 * in a static map, and on first use it creates the root and either runs cmake --install with
 * DESTDIR or builds a .deb with cpack and unpacks it with dpkg-deb -x. Failures are written into
 * problem instead of being thrown, and unavailable marks a machine without dpkg-deb.
 */
#include "InstalledRoot.h"

#include "common/ProgramRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <iostream>
#include <map>

namespace {

// Created on first use and deleted at program exit together with every root below it.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString failure(const RunResult& r) { return r.out + r.err; }

void installByRules(InstalledRoot& installed) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With the prefix /usr, files land at root/usr/..., which is the layout InstalledRoot::usr
    // expects.
    env.insert(QStringLiteral("DESTDIR"), installed.root);
    const RunResult r = RunProgram(QPW_CMAKE, {"--install", QPW_BUILD_DIR, "--prefix", "/usr"}, env);
    if (r.code != 0)
        installed.problem = failure(r);
}

void installFromPackage(InstalledRoot& installed, const QString& work) {
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty()) {
        installed.unavailable = true;
        installed.problem = QStringLiteral("no dpkg-deb here (package dpkg)");
        return;
    }
    const QString out = work + QStringLiteral("/package");
    const RunResult made =
        RunProgram(QPW_CPACK, {"-G", "DEB", "--config", QPW_BUILD_DIR "/CPackConfig.cmake", "-B", out},
                   QProcessEnvironment::systemEnvironment());
    const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
    // Both a cpack failure and a count other than one are reported, with the number of .deb files
    // found.
    if (made.code != 0 || debs.size() != 1) {
        installed.problem = QStringLiteral("cpack made %1 packages: %2").arg(debs.size()).arg(failure(made));
        return;
    }
    installed.package = out + u'/' + debs.constFirst();
    const RunResult unpacked = RunProgram(QStringLiteral("dpkg-deb"), {"-x", installed.package, installed.root},
                                          QProcessEnvironment::systemEnvironment());
    if (unpacked.code != 0)
        installed.problem = failure(unpacked);
}

} // namespace

std::string InstallWayName(InstallWay way) {
    return way == InstallWay::InstallRules ? "InstallRules" : "DebianPackage";
}

void PrintTo(InstallWay way, std::ostream* os) { *os << InstallWayName(way); }

const InstalledRoot& Installed(InstallWay way) {
    // std::map does not move its elements when others are inserted, so references handed out
    // earlier stay valid.
    static std::map<InstallWay, InstalledRoot> made;
    if (const auto it = made.find(way); it != made.end())
        return it->second;
    // The entry is stored before installing, so a failed install is also cached and later calls
    // return it without trying again.
    InstalledRoot& installed = made[way];
    const QString work = folder().filePath(QString::fromStdString(InstallWayName(way)));
    installed.root = work + QStringLiteral("/root");
    QDir().mkpath(installed.root);
    QElapsedTimer timer;
    timer.start();
    if (way == InstallWay::InstallRules)
        installByRules(installed);
    else
        installFromPackage(installed, work);
    std::cout << InstallWayName(way) << ": installed in " << timer.elapsed() << " ms" << std::endl;
    return installed;
}
