/*
 * Holds the outcome codes to what scripts rely on: each has a unique lower-case name, an entry in
 * the manual page and a message. A second test checks that the message is looked up in the string
 * table, with the detail filled in.
 */
#include "control/joboutcome.h"
#include "lang/strings.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

// The codes scripts read: stable names, each with its message, each in the manual.
class TstJobOutcome : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void namesAreStableAndListed()
    {
        QFile page(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../dist/linux/man/tlctl.1"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(page.readAll());
        text = text.mid(text.indexOf(u".SH OUTCOME CODES"_s));
        // The search starts at 4 to step over this section's own ".SH " at 0 and find the next
        // heading. If there is none, left(-1) keeps the whole rest. The page writes hyphens as
        // "\-", so they are turned back to match the names.
        text = text.left(text.indexOf(u".SH "_s, 4)).replace(u"\\-"_s, u"-"_s);
        QVERIFY(!text.isEmpty());

        QSet<QString> seen;
        for (const TOutcomeCode code : AllOutcomeCodes()) {
            const QString name = OutcomeCodeName(code);
            QVERIFY2(QRegularExpression(u"^[a-z]+(-[a-z]+)*$"_s).match(name).hasMatch(), qPrintable(name));
            QVERIFY2(!seen.contains(name), qPrintable(name));
            seen << name;
            QVERIFY2(text.contains(u".B "_s + name + u'\n'), qPrintable(u"the manual lacks "_s + name));
            QVERIFY(!OutcomeText(code, u"X"_s).isEmpty());
        }
        QCOMPARE(OutcomeCodeName(TOutcomeCode::Ok), u"ok"_s);
        QCOMPARE(OutcomeCodeName(TOutcomeCode::Refused), u"refused"_s);
        QCOMPARE(OutcomeCodeName(TOutcomeCode::JournalUnavailable), u"journal-unavailable"_s);
    }

    void messagesComeFromTheCode()
    {
        QCOMPARE(OutcomeText(TOutcomeCode::NoAnswer), Str(TStr::NoAnswer));
        QCOMPARE(OutcomeText(TOutcomeCode::Refused, u"83"_s), Str(TStr::OutcomeRefused).arg(u"83"_s));
        QCOMPARE(OutcomeText(TOutcomeCode::JournalUnavailable, u"disk full"_s),
                 Str(TStr::JournalNotSaved).arg(u"disk full"_s));
        // A language file's text is what the code's message becomes.
        const std::optional<QString> saved = StringEntry(int(TStr::OutcomeCancelled));
        SetString(int(TStr::OutcomeCancelled), u"Cancelled"_s);
        QCOMPARE(OutcomeText(TOutcomeCode::Cancelled), u"Cancelled"_s);
        // The string table outlives this test, so the entry is put back, including the case where
        // there was none.
        SetStringEntry(int(TStr::OutcomeCancelled), saved);
    }
};

QTEST_GUILESS_MAIN(TstJobOutcome)
#include "tst_joboutcome.moc"
