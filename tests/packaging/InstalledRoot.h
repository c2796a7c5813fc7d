#pragma once

#include <QString>

#include <ostream>
#include <string>

// How the programs came to their place: by the install rules (cmake --install with DESTDIR) or from the Debian
// package (made by cpack, unpacked with dpkg-deb -x). Both put them under /usr of a root of the test program's own.
enum class InstallWay { InstallRules, DebianPackage };

std::string InstallWayName(InstallWay way);
void PrintTo(InstallWay way, std::ostream* os);

struct InstalledRoot {
    QString root;             // the folder that stands for "/"
    QString package;          // the .deb file, for the package
    QString problem;          // why nothing was installed; empty when it was
    bool unavailable = false; // this machine cannot make or unpack the package (no dpkg-deb)
    // A path below usr.
    QString usr(const QString& path) const { return root + QStringLiteral("/usr/") + path; }
};

// The programs installed that way, once for the whole test program.
const InstalledRoot& Installed(InstallWay way);

// The folder under which the installed programs find their language files, skins and sample databases.
inline const QString DataFolder = QStringLiteral("share/qir-paperwell-manager");
