/*
 * Turns a decoded answer into one line of text made of string table phrases and the frame's hex
 * digits. AnswerText chooses by the answer's kind and passes refusals to ErrorText, which chooses
 * by the sub-command refused. Both go through ReadText for reads, because a refused read may carry
 * data too.
 */
#include "protocol/answer.h"

#include "lang/strings.h"
#include "protocol/requestcontext.h"

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// What a read answer's payload became, for the text: empty without a payload.
QString ReadText(const TAnswer &a)
{
    if (a.Read == TReadResult::NoPayload)
        return QString();
    const bool taken = a.Read == TReadResult::Taken;
    // The CRC is the last four digits, so a frame of 20 digits shows 16. The lower bound matters
    // for a short text: left() with a negative count would return all of it.
    const QString frame = a.Hex.left(qMax<qsizetype>(a.Hex.size() - 4, 0)); // without the CRC
    const QString index = QString::number(a.Index);
    const QString head = Str(taken ? TStr::AnsDataRead : TStr::AnsBadDataRead);
    switch (a.RequestKind) {
    case KindOptions:
        return head + u"options: "_s + frame;
    case KindLight:
        // A payload that fits is named by its scenario number alone; one that does not fit adds
        // the frame after a colon, as "light 3:" and the digits.
        return taken ? head + u"light "_s + index : head + u"light "_s + index + u":"_s + frame;
    case KindSound:
        return taken ? head + u"sound "_s + index : head + u"sound "_s + index + u":"_s + frame;
    default:
        // The decoder marks every payload of such a kind as taken, so the phrase does not depend
        // on Read.
        return Str(TStr::AnsDataRead) + u"undefined"_s;
    }
}

QString ErrorText(const TAnswer &a)
{
    const QString tail = a.Hex + u","_s;
    switch (a.ErrorOf) {
    case SubOpen:
        return Str(TStr::AnsFileOpenError) + tail;
    case SubClose:
        return Str(TStr::AnsFileCloseError) + tail;
    case SubWrite:
        return Str(TStr::AnsWriteError) + tail;
    case SubRead:
        // Without a payload ReadText is empty and just the phrase and the comma remain.
        return Str(TStr::AnsReadError) + ReadText(a) + u", "_s;
    case SubReset:
        return Str(TStr::AnsFirmwareResetError) + tail;
    case SubIdentity:
        return Str(TStr::AnsDevInfoError);
    case SubApply:
        return Str(TStr::AnsRestartError) + tail;
    default:
        return Str(TStr::AnsUnknownCommand) + tail;
    }
}

} // namespace

QString AnswerText(const TAnswer &a)
{
    const QString tail = a.Hex + u","_s;
    switch (a.Kind) {
    case TAnswerKind::BadFrame:
        return Str(TStr::AnsBadCrcOrLength) + tail;
    case TAnswerKind::AreaOpened:
        return Str(TStr::AnsFileOpened) + tail;
    case TAnswerKind::AreaClosed:
        return Str(TStr::AnsFileClosed) + tail;
    case TAnswerKind::WriteTaken:
        return Str(TStr::AnsDataWritten) + tail;
    case TAnswerKind::DataRead:
        return ReadText(a) + u", "_s;
    case TAnswerKind::FirmwareReset:
        return Str(TStr::AnsFirmwareReset) + tail;
    case TAnswerKind::Identity:
        // The identity phrase carries the frame without a comma.
        return Str(TStr::AnsDevInfoRead) + a.Hex;
    case TAnswerKind::Applied:
        return Str(TStr::AnsSettingsApplied) + tail;
    case TAnswerKind::Error:
        return ErrorText(a);
    case TAnswerKind::Unknown:
        return Str(TStr::AnsUnknownCommand) + tail;
    case TAnswerKind::Fault:
        break;
    }
    // A Fault made in ReadCMDBuffer has no Hex, so the text is fixed.
    return u"Exception при чтении буфера"_s;
}

} // namespace tl
