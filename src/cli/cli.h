#pragma once

#include "clitext.h"
#include "util/hexutil.h" // ParseInteger

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace tl::cli {

// Exit codes of tlctl.
enum TExit { ExitOk = 0, ExitFailed = 1, ExitUsage = 2, ExitNoPort = 3 };

// Options that come before the command and hold for every command.
struct TGlobalOptions
{
    QString Port;      // --port: a port name, a path or emu:<model>
    int TimeoutMs = 0; // --timeout in seconds on the command line; 0 = the command's default
    bool Verbose = false;
    bool NoJournal = false;  // --no-journal: a write goes on when its journal cannot be saved
    bool NoSnapshot = false; // --no-snapshot: a write goes on when the reader's snapshot cannot be saved
};

struct TContext
{
    TGlobalOptions Global;
    QTextStream &Out;
    QTextStream &Err;
};

// Arguments of one command: "--name value" / "-o value" options, "--flag" switches and
// the positional words, in order. Unknown options are kept in Unknown for the command
// to refuse.
class TArgs
{
public:
    TArgs(const QStringList &args, const QSet<QString> &withValue, const QSet<QString> &flags);

    bool Has(const QString &name) const { return Values.contains(name) || Flags.contains(name); }
    QString Value(const QString &name, const QString &fallback = QString()) const
    {
        return Values.value(name, fallback);
    }
    // Every value of an option that may be given more than once, in order.
    QStringList AllValues(const QString &name) const { return Repeated.value(name); }
    // The option read as a whole number (decimal, or hex after $, x or 0x); `ok` false
    // when it is present but not a number.
    qint64 Number(const QString &name, qint64 fallback, bool *ok = nullptr) const;

    QStringList Positional;
    QStringList Unknown;      // options that are not known
    QStringList MissingValue; // options given without their value

private:
    QHash<QString, QString> Values;
    QHash<QString, QStringList> Repeated;
    QSet<QString> Flags;
};

// One tlctl command. The name is its first word; sub-commands are the command's own affair.
struct TCommand
{
    QString Name;
    QString Synopsis; // one line (or a few) for `tlctl --help`
    int (*Run)(TContext &ctx, const QStringList &args) = nullptr;
};

void RegisterCommand(const TCommand &command);
const QList<TCommand> &Commands();

// A command file registers itself with a static object of this type.
struct TRegistrar
{
    explicit TRegistrar(const TCommand &command) { RegisterCommand(command); }
};

} // namespace tl::cli
