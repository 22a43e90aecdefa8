#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tl::test {

// What a program run left: its exit code (-1 when it did not finish in time) and its output.
struct TRun
{
    int Code = -1;
    QString Out;
    QString Err;
    QByteArray RawOut; // stdout as bytes, for binary output
};

// `environment` holds NAME=value entries set for the program on top of ours.
TRun RunProgram(const QString &program, const QStringList &args, int timeoutMs = 30000,
                const QStringList &environment = {});
// tlctl, found through the TLCTL variable that CTest sets.
TRun Tlctl(const QStringList &args, int timeoutMs = 30000, const QStringList &environment = {});

} // namespace tl::test
