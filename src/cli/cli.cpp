/*
 * Sorts the words of one command into options, flags and positional words, and keeps the list of
 * commands. The parser reports nothing itself: it fills Unknown and MissingValue, and the command
 * decides what to refuse. Commands enter the list through RegisterCommand, which static TRegistrar
 * objects call before main runs.
 */
#include "cli.h"

using namespace Qt::StringLiterals;

namespace tl::cli {

TArgs::TArgs(const QStringList &args, const QSet<QString> &withValue, const QSet<QString> &flags)
{
    bool onlyPositional = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // A lone "-", "-5" and "-$1F" count as positional words, so negative numbers need no "--"
        // before them.
        if (onlyPositional || !a.startsWith(u'-') || a == u"-"_s ||
            (a.size() > 1 && (a[1].isDigit() || a[1] == u'$'))) {
            Positional << a;
            continue;
        }
        if (a == u"--"_s) {
            onlyPositional = true;
            continue;
        }
        QString name = a.mid(a.startsWith(u"--"_s) ? 2 : 1);
        QString inlineValue;
        bool hasInline = false;
        if (const qsizetype eq = name.indexOf(u'='); eq > 0) {
            inlineValue = name.mid(eq + 1);
            name = name.left(eq);
            hasInline = true;
        }
        if (withValue.contains(name)) {
            if (hasInline || i + 1 < args.size()) {
                const QString value = hasInline ? inlineValue : args[++i];
                // An empty value (-o '') names nothing: taken as none rather than ignored.
                if (value.isEmpty()) {
                    MissingValue << a;
                    continue;
                }
                Values.insert(name, value);
                // For "--x 1 --x 2" Values keeps the last one, 2, while Repeated keeps both in
                // order.
                Repeated[name] << value;
            } else {
                MissingValue << a;
            }
        } else if (flags.contains(name) && !hasInline) {
            Flags.insert(name);
        } else {
            Unknown << a;
        }
    }
}

qint64 TArgs::Number(const QString &name, qint64 fallback, bool *ok) const
{
    if (ok)
        *ok = true;
    if (!Values.contains(name))
        return fallback;
    qint64 v = 0;
    if (!ParseInteger(Values.value(name), v)) {
        // An absent option gives the fallback with ok true; an unreadable one gives the same
        // fallback with ok false, so only ok tells them apart.
        if (ok)
            *ok = false;
        return fallback;
    }
    return v;
}

namespace {
QList<TCommand> &Registry()
{
    // Built at the first call, so registrars in other source files can add to it whatever order
    // their static objects are constructed in.
    static QList<TCommand> commands;
    return commands;
}
} // namespace

void RegisterCommand(const TCommand &command)
{
    Registry().append(command);
}

const QList<TCommand> &Commands()
{
    return Registry();
}

} // namespace tl::cli
