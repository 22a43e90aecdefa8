#pragma once

#include <QByteArray>
#include <QString>

// Writes a language file's bytes, making its folder; a test failure when it cannot.
void WriteLngFile(const QString &path, const QByteArray &bytes);
// The same for text, in the Windows Cyrillic code page language files are written in.
void WriteLngFile(const QString &path, const QString &text);
