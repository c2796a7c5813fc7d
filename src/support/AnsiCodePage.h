#pragma once

#include <QByteArray>
#include <QString>

// The "ANSI" code page that goes with an OEM code page: 936 (GBK) and 950 (Big5) stand for themselves, every other
// one for Windows-1252.
int AnsiCodePageFor(int oemCodePage);
// The ANSI code page of the system (from GetOEMCodePage).
int GetAnsiCodePage();

// Text to the code page's bytes; a character that the code page cannot hold becomes "?".
QByteArray ToAnsi(const QString& text, int ansiCodePage);
QString FromAnsi(const QByteArray& bytes, int ansiCodePage);
