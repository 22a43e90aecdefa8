#pragma once

#include "lang/nlsresurs.h"
#include "lang/polyglotmanager.h"

#include <QObject>
#include <QString>

#include <functional>

namespace tl {

// The program's translation set-up, made right after the main window: the manager the
// main window's translator joins, and the collection that replaces string table texts
// by the language file's "ResourceStrings" lines. Its collection links the string
// table's entries by their names ("00100_Strings_AppCaption='...'").
//
// NLSMCreate looks for "Velmora.lng" in the current directory, then beside the program,
// makes it the current language (which translates the main window) and reads its
// resource strings. Without the file nothing happens.
class TNLSM : public QObject
{
    Q_OBJECT
public:
    // Joins the core (if one exists) and switches its string redirection off.
    explicit TNLSM(QObject *parent = nullptr);
    ~TNLSM() override;

    // false when the file exists but could not be read or applied: the error went to
    // OnError (and the log), what was done before the failing step stays done.
    bool NLSMCreate();
    // The file's "ResourceStrings" lines into RS; throws TLngError when it cannot be read.
    void ReadResourceStrings();

    TbsPolyglotManager *bsPolyglotManager = nullptr;
    TNLSResursStringCollection *RS = nullptr;
    // The language file found by NLSMCreate, empty before or without one.
    QString LngFileName;
    // The program's folder; the executable's unless set.
    QString ProgramDir;
    std::function<void(const QString &)> OnError;

Q_SIGNALS:
    // The string table's texts changed: shown texts taken from it should be taken again.
    void StringsLinked();
};

} // namespace tl
