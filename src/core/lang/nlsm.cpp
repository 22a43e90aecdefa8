/*
 * Finds the program's language file, makes it the current language and feeds its resource strings
 * into the string table. The constructor sets up the manager and the collection; NLSMCreate then
 * searches the folders and calls ReadResourceStrings, which needs LngFileName to be set.
 * StringsLinked is emitted last, once the new texts have been applied.
 */
#include "lang/nlsm.h"

#include "lang/lngtext.h"
#include "lang/strings.h"
#include "log/logging.h"
#include "util/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

const QString LngName = u"Velmora"_s;

} // namespace

TNLSM::TNLSM(QObject *parent) : QObject(parent)
{
    setObjectName(u"NLSM"_s);
    bsPolyglotManager = new TbsPolyglotManager(this);
    bsPolyglotManager->setObjectName(u"bsPolyglotManager"_s);
    bsPolyglotManager->SetTranslateResourceStrings(false);
    RS = new TNLSResursStringCollection(this);
    RS->setObjectName(u"RS"_s);
    RS->SetRSS__List({QString()});
    RS->SetRSN_Names(StringNames());
    // Turns a place in the StringNames list into that name's string number; a place outside the
    // list clears the entry.
    RS->OnLink = [](std::optional<int> &entry, int index) {
        const QStringList names = StringNames();
        if (index >= 0 && index < names.size())
            entry = StringNumber(names.at(index));
        else
            entry.reset();
    };
    if (QCoreApplication::instance())
        ProgramDir = QCoreApplication::applicationDirPath();
}

TNLSM::~TNLSM() = default;

bool TNLSM::NLSMCreate()
{
    const QString fileName = LngName + u".lng"_s;
    QString folder;
    QString path = fileName;
    // The current folder first, then beside the program, then the user's own data folder
    // (where a user of an installed copy may put one).
    for (const QString &candidate : {QDir(ProgramDir).absolutePath(), DataFolder()}) {
        // Tests the path left by the round before, so the first round checks the current folder
        // with folder still empty. The last candidate is tested only after the loop.
        if (QFileInfo::exists(path))
            break;
        folder = candidate + u'/';
        path = folder + fileName;
    }
    if (!QFileInfo::exists(path))
        return true;
    LngFileName = path;
    try {
        bsPolyglotManager->SetLangsDir(folder);
        bsPolyglotManager->SetCurrentLang(LngName);
        ReadResourceStrings();
    } catch (const TLngError &e) {
        Log(2, e.Text());
        if (OnError)
            OnError(e.Text());
        return false;
    }
    return true;
}

void TNLSM::ReadResourceStrings()
{
    const QByteArray bytes = LoadLngFile(LngFileName);
    const QStringList lines = SplitLngLines(DecodeLngFile(bytes).Text);
    qsizetype i = 0;
    // Without the header i ends at the line count, the next loop does not run, and an empty list
    // goes to RS.
    while (i < lines.size() && !lines.at(i).contains(u"[ResourceStrings]"_s))
        ++i;
    QStringList list;
    for (++i; i < lines.size(); ++i) {
        QString line = lines.at(i).trimmed();
        if (line.startsWith(u'['))
            break;
        if (line.isEmpty())
            continue;
        // Strips the outer quotes: Name='Text' becomes Name=Text. Doubled quotes inside the text
        // are left as they are.
        line.replace(u"='"_s, u"="_s);
        if (line.endsWith(u'\''))
            line.chop(1);
        list << line;
    }
    RS->RestoreLinks();
    RS->SetRSC_LngList(list);
    RS->LinkStrings();
    RS->ApplyLinks();
    Q_EMIT StringsLinked();
}

} // namespace tl
