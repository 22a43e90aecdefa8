/*
 * Gives an outcome code its two readings, a fixed word for scripts and a message for the user, and
 * lists the codes. Both switches name each code and have no default, so a compiler that warns
 * about unhandled enumerators points at a new code left out. A value outside the enum falls past
 * the switch, to "failed" as the word and to an empty message.
 */
#include "control/joboutcome.h"

#include "lang/strings.h"

using namespace Qt::StringLiterals;

namespace tl {

QString OutcomeCodeName(TOutcomeCode code)
{
    switch (code) {
    case TOutcomeCode::Ok:
        return u"ok"_s;
    case TOutcomeCode::NoAnswer:
        return u"no-answer"_s;
    case TOutcomeCode::BadAnswer:
        return u"bad-answer"_s;
    case TOutcomeCode::Refused:
        return u"refused"_s;
    case TOutcomeCode::ReadBackMismatch:
        return u"read-back-mismatch"_s;
    case TOutcomeCode::NoPort:
        return u"no-port"_s;
    case TOutcomeCode::PortBusy:
        return u"port-busy"_s;
    case TOutcomeCode::NoAccess:
        return u"no-access"_s;
    case TOutcomeCode::PortGone:
        return u"port-gone"_s;
    case TOutcomeCode::BadInput:
        return u"bad-input"_s;
    case TOutcomeCode::NotConnected:
        return u"not-connected"_s;
    case TOutcomeCode::LinkBusy:
        return u"link-busy"_s;
    case TOutcomeCode::Cancelled:
        return u"cancelled"_s;
    case TOutcomeCode::JournalUnavailable:
        return u"journal-unavailable"_s;
    case TOutcomeCode::SnapshotUnavailable:
        return u"snapshot-unavailable"_s;
    }
    return u"failed"_s;
}

QList<TOutcomeCode> AllOutcomeCodes()
{
    QList<TOutcomeCode> codes;
    // Walks the numeric values from Ok = 0 to SnapshotUnavailable = 14, which gives 15 codes. This
    // holds only while the enum has no gaps and SnapshotUnavailable stays last: a code declared
    // after it would be left out.
    for (int c = int(TOutcomeCode::Ok); c <= int(TOutcomeCode::SnapshotUnavailable); ++c)
        codes << TOutcomeCode(c);
    return codes;
}

QString OutcomeText(TOutcomeCode code, const QString &detail)
{
    switch (code) {
    case TOutcomeCode::Ok:
        return Str(TStr::OutcomeOk);
    case TOutcomeCode::NoAnswer:
        return Str(TStr::NoAnswer);
    case TOutcomeCode::BadAnswer:
        return Str(TStr::OutcomeBadAnswer);
    case TOutcomeCode::Refused:
        return Str(TStr::OutcomeRefused).arg(detail);
    case TOutcomeCode::ReadBackMismatch:
        return Str(TStr::ReadBackMismatch).arg(detail);
    case TOutcomeCode::NoPort:
        return Str(TStr::PortOpenError);
    case TOutcomeCode::PortBusy:
        return Str(TStr::PortBusy).arg(detail);
    // One arg call fills both places, so a "%2" inside the detail is not taken for a place.
    case TOutcomeCode::NoAccess:
        // Serial devices on Debian and its kin belong to "dialout".
        return Str(TStr::PortAccessDenied).arg(detail, u"dialout"_s);
    case TOutcomeCode::PortGone:
        return Str(TStr::OutcomePortGone);
    case TOutcomeCode::BadInput:
        // The detail is appended, not filled in: with none given, the bare text remains.
        return Str(TStr::BadCommand) + detail;
    case TOutcomeCode::NotConnected:
        return Str(TStr::OutcomeNotConnected);
    case TOutcomeCode::LinkBusy:
        return Str(TStr::SoundUploadExchanging);
    case TOutcomeCode::Cancelled:
        return Str(TStr::OutcomeCancelled);
    case TOutcomeCode::JournalUnavailable:
        return Str(TStr::JournalNotSaved).arg(detail);
    case TOutcomeCode::SnapshotUnavailable:
        return Str(TStr::SnapshotNotSaved).arg(detail);
    }
    return QString();
}

} // namespace tl
