#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace tl {

// How a job ended. Front ends decide by this (which box, which exit code, what a script
// reads), never by the words of the message.
enum class TOutcomeCode : int {
    Ok = 0,
    NoAnswer,            // the reader did not answer (the link gave up on a request)
    BadAnswer,           // answers came, but none the link could use (corrupt, unknown)
    Refused,             // the reader answered with an error code (TJobOutcome::AnswerCode)
    ReadBackMismatch,    // the read after a write found values the reader did not take
    NoPort,              // the port could not be opened (not there, not a reader's)
    PortBusy,            // another program holds the port
    NoAccess,            // this user may not open the port
    PortGone,            // the connection ended while the job ran
    BadInput,            // a request or the data to write could not be composed
    NotConnected,        // started while no reader was connected: nothing was sent
    LinkBusy,            // the link could not take it now (a block write or an exchange under way)
    Cancelled,           // the user said no
    JournalUnavailable,  // the write journal could not be saved: nothing was written
    SnapshotUnavailable, // the snapshot of the reader could not be saved: nothing was written
};

// The one outcome of a job: its code (with the reader's own answer code when it refused),
// the message made from the code in the user's language, and the blocks ("options",
// "light 3", "sound 1") the reader accepted, for a write.
struct TJobOutcome
{
    TOutcomeCode Code = TOutcomeCode::Ok;
    quint8 AnswerCode = 0; // Refused: the code of the reader's error answer
    QString Message;
    QStringList Taken;

    bool Ok() const { return Code == TOutcomeCode::Ok; }
};

// The code as scripts read it ("ok", "no-answer", "refused", ...): stable across
// versions and languages.
QString OutcomeCodeName(TOutcomeCode code);
// Every code, in the order declared (for lists and tests).
QList<TOutcomeCode> AllOutcomeCodes();
// The code's own message in the user's language, for an outcome no job words more
// precisely; `detail` fills the message's one place (a port, a reason) where it has one.
QString OutcomeText(TOutcomeCode code, const QString &detail = QString());

} // namespace tl

Q_DECLARE_METATYPE(tl::TOutcomeCode)
