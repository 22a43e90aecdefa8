/*
 * Turns tlctl's own English texts into the language of the run. The English wording itself is the
 * key: Tr looks it up in one constant hash when the language is Russian and hands it back
 * untouched otherwise. SetTextLanguage has to come before the first text that should be
 * translated, because Tr reads the shared setting at each call and nothing is translated
 * afterwards. Placeholders such as %1 pass through as they are, so callers translate first and
 * fill in the values second. Since a missing row shows up only as English text in a Russian run,
 * TranslatedTexts gives out the keys for checking.
 */
#include "clitext.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace tl::cli {

namespace {

// Starts as English, so texts produced before SetTextLanguage is called come out in English. It is
// a plain variable without a lock: changing it while another thread is inside Tr would be a data
// race, so it should be set before such threads start.
TTextLanguage Current = TTextLanguage::English;

// English text -> Russian text.
const QHash<QString, QString> &Russian()
{
    // Built once, at the first lookup, and constant afterwards; an English run that calls only Tr
    // never builds it. A key must equal the text at the place of use character for character,
    // including punctuation and the trailing space in "[y/N] ". Literals split over two source
    // lines are joined into one key. Both sides of a row need the same placeholders, though a
    // translation may put them in another order, because arg() goes by their numbers. Changing an
    // English text where it is used means changing its key here as well.
    static const QHash<QString, QString> table{
        {u"--timeout takes a number of seconds from 0.1 to 86400, not %1"_s,
         u"--timeout принимает число секунд от 0.1 до 86400, а не %1"_s},
        {u"%1 needs a value"_s, u"%1: не хватает значения"_s},
        // What an option's value means, as the settings page shows it.
        {u"VERTO"_s, u"ВЕРТО"_s},
        {u"Single"_s, u"Одиночный"_s},
        {u"Auto repeat"_s, u"Автоповтор"_s},
        {u"on"_s, u"вкл"_s},
        {u"off"_s, u"выкл"_s},
        {u"ms"_s, u"мс"_s},
        {u"bits"_s, u"бит"_s},
        {u"OUT OF RANGE %1..%2"_s, u"ВНЕ ДИАПАЗОНА %1..%2"_s},
        {u"unknown option %1"_s, u"неизвестный ключ %1"_s},
        {u"unknown command %1 (tlctl --help lists them)"_s, u"неизвестная команда %1 (их список: tlctl --help)"_s},
        {u"an argument is missing"_s, u"не хватает аргумента"_s},
        {u"unexpected argument \"%1\""_s, u"лишний аргумент «%1»"_s},
        {u"usage: %1"_s, u"синтаксис: %1"_s},
        {u"this command needs --port NAME (tlctl ports lists them)"_s,
         u"этой команде нужен --port ИМЯ (список портов: tlctl ports)"_s},
        {u"bad emulator port %1: %2"_s, u"неверный порт эмулятора %1: %2"_s},
        {u"the port did not open in time"_s, u"порт не открылся вовремя"_s},
        {u"the reader did not answer in time"_s, u"считыватель не ответил вовремя"_s},
        {u"the reader did not tell its identity"_s, u"считыватель не сообщил, что он за устройство"_s},
        {u"the reader's settings could not be requested"_s, u"не удалось запросить настройки считывателя"_s},
        {u"the reader's settings could not be read"_s, u"не удалось считать настройки считывателя"_s},
        {u"the reader did not come back in time after the restart"_s,
         u"считыватель не вернулся вовремя после перезапуска"_s},
        {u"the port is busy: another program holds it, the reader could not be reached after its restart"_s,
         u"порт занят другой программой: после перезапуска до считывателя не дотянуться"_s},
        {u"the reader did not come back after the restart"_s, u"считыватель не вернулся после перезапуска"_s},
        {u"the reader could not be read back after the restart"_s,
         u"после перезапуска считыватель не удалось считать"_s},
        {u"the reader did not take every value written"_s, u"считыватель принял не все записанные значения"_s},
        {u"cannot open %1%2"_s, u"не удаётся открыть %1%2"_s},
        {u"the reader did not answer the write in time"_s, u"считыватель не ответил на запись вовремя"_s},
        {u"nothing was written: the write journal cannot be saved (--no-journal writes without it)"_s,
         u"ничего не записано: журнал записи не сохранить (--no-journal пишет без него)"_s},
        {u"nothing was written: the snapshot of the reader cannot be saved (--no-snapshot writes without it)"_s,
         u"ничего не записано: снимок считывателя не сохранить (--no-snapshot пишет без него)"_s},
        {u"the write failed"_s, u"запись не удалась"_s},
        {u"the firmware reset failed"_s, u"сброс прошивки не удался"_s},
        {u"no snapshots in %1"_s, u"снимков нет в %1"_s},
        {u"no snapshots of %1 in %2"_s, u"снимков %1 нет в %2"_s},
        {u"--json goes with --dry-run"_s, u"--json даётся вместе с --dry-run"_s},
        {u"not a whole snapshot: %1"_s, u"это не целый снимок: %1"_s},
        {u"the snapshot is of %1 (%2), the reader on the port is %3 (%4); nothing was written "
         "(--force writes it anyway)"_s,
         u"снимок сделан с %1 (%2), а на порту считыватель %3 (%4); ничего не записано "
         "(--force записывает всё равно)"_s},
        {u"the snapshot does not fit this reader's memory: %1"_s,
         u"снимок не подходит к памяти этого считывателя: %1"_s},
        {u"the reader read back differs from the snapshot:"_s, u"считанное после записи отличается от снимка:"_s},
        {u"cannot write %1"_s, u"не удаётся записать %1"_s},
        {u"the settings file could not be read completely: %1"_s, u"файл настроек прочитан не полностью: %1"_s},
        {u"the settings file holds values out of range, nothing was written: %1"_s,
         u"в файле настроек есть значения вне допустимых границ, ничего не записано: %1"_s},
        {u"nothing"_s, u"ничего"_s},
        {u"the reader took %1"_s, u"считыватель принял: %1"_s},
        {u"the reader holds another light scenario %1 than the one written:"_s,
         u"в считывателе не тот световой сценарий %1, что был записан:"_s},
        {u"the reader holds another sound scenario %1 than the one written:"_s,
         u"в считывателе не тот звуковой сценарий %1, что был записан:"_s},
        {u"give one of --light N or --sound N, N from 1 to 20"_s,
         u"укажите одно из --light N и --sound N, N от 1 до 20"_s},
        {u"the link refused the upload"_s, u"связь со считывателем не приняла загрузку"_s},
        {u"--addr takes two hex digits, not \"%1\""_s, u"--addr принимает две шестнадцатеричные цифры, а не «%1»"_s},
        {u"CMD takes two hex digits, not \"%1\""_s, u"CMD принимает две шестнадцатеричные цифры, а не «%1»"_s},
        {u"DATA takes whole bytes, two hex digits each, not %1 digits"_s,
         u"DATA принимает целые байты, по две шестнадцатеричные цифры, а не %1 цифр"_s},
        {u"DATA holds at most 255 bytes, not %1"_s, u"DATA вмещает не больше 255 байт, а не %1"_s},
        {u"the request cannot be composed: %1"_s, u"запрос не составить: %1"_s},
        {u"no answer in time"_s, u"нет ответа вовремя"_s},
        {u"firmware-reset asks first; give --yes when standard input is not a terminal"_s,
         u"firmware-reset сначала спрашивает; дайте --yes, когда стандартный ввод не терминал"_s},
        {u"firmware-reset cancelled, nothing was sent"_s, u"firmware-reset отменён, ничего не отправлено"_s},
        {u"the reader did not confirm the reset in time"_s, u"считыватель не подтвердил сброс вовремя"_s},
        {u"[y/N] "_s, u"[д/Н] "_s},
        {u"failed"_s, u"не удалось"_s},
        {u"takes N=FILE with N from 1 to %1, not %2"_s, u"принимает N=ФАЙЛ с N от 1 до %1, а не %2"_s},
        {u"--settings FILE is missing"_s, u"не хватает --settings ФАЙЛ"_s},
        {u"no reader found (tlctl ports lists them; --ports names them)"_s,
         u"считыватель не найден (список: tlctl ports; выбрать: --ports)"_s},
        {u"cannot watch for Ctrl+C"_s, u"не удаётся следить за Ctrl+C"_s},
        {u"waiting for readers (Ctrl+C ends it)"_s, u"жду считыватели (Ctrl+C завершает)"_s},
        {u"%1 done; readers in progress: %2"_s, u"готово: %1; считывателей в работе: %2"_s},
        {u"cannot add to the inventory %1"_s, u"не удаётся дописать в опись %1"_s},
        {u"%1 done, %2 failed, %3 in progress"_s, u"готово: %1, не удалось: %2, в работе: %3"_s},
        {u"takes a whole number"_s, u"принимает целое число"_s},
        {u"takes a whole number from 0, not %1"_s, u"принимает целое число от 0, а не %1"_s},
        {u"the count is cut to %1"_s, u"число сокращено до %1"_s},
        {u"the file holds no samples"_s, u"в файле нет сэмплов"_s},
        {u"--addr takes a reader address"_s, u"--addr принимает адрес в считывателе"_s},
        {u"no samples to upload (the WAV file gives none); nothing was sent"_s,
         u"нет сэмплов для загрузки (WAV-файл их не дал); ничего не отправлено"_s},
        {u"no samples to upload (--count is 0); nothing was sent"_s,
         u"нет сэмплов для загрузки (--count равен 0); ничего не отправлено"_s},
        {u"--json is for sound upload"_s, u"--json только для sound upload"_s},
        {u"--repeats takes 0..65535 or endless"_s, u"--repeats принимает 0..65535 или endless"_s},
        {u"no steps (write them as COLOUR:MS; COLOUR:MS)"_s, u"нет шагов (пишите их как ЦВЕТ:МС; ЦВЕТ:МС)"_s},
        {u"cannot create the folder %1"_s, u"не удаётся создать папку %1"_s},
        {u"cannot read %1"_s, u"не удаётся прочитать %1"_s},
        {u"skipped %1"_s, u"пропущено: %1"_s},
        {u"%1 option(s) out of range"_s, u"настроек вне допустимых границ: %1"_s},
        {u"the side \"reader\" needs --port NAME"_s, u"стороне «reader» нужен --port ИМЯ"_s},
        {u"--kind takes a number from 0 to 255"_s, u"--kind принимает число от 0 до 255"_s},
        {u"a folder, not a file"_s, u"папка, а не файл"_s},
        {u"not a regular file"_s, u"не обычный файл"_s},
        {u"no such file"_s, u"нет такого файла"_s},
        {u"... and %1 more skipped"_s, u"... и ещё пропущено: %1"_s},
        {u"stopped at once; readers in progress: %1, their writes may not have finished"_s,
         u"остановлено сразу; считывателей в работе: %1, их запись могла не завершиться"_s},
        {u"stopping; readers in progress: %1 (Ctrl+C again stops at once)"_s,
         u"останавливаюсь; считывателей в работе: %1 (ещё Ctrl+C останавливает сразу)"_s},
        {u"takes a whole number from 0 to %1, not %2"_s, u"принимает целое число от 0 до %1, а не %2"_s},
        {u"--watch-dir takes a folder, not %1"_s, u"--watch-dir принимает папку, а не %1"_s},
    };
    // Handed out by reference, which spares copying the table at each lookup. The reference stays
    // valid because the table is static.
    return table;
}

} // namespace

// Affects later calls of Tr only. A string that has already been translated and stored keeps the
// language it was made in, so a switch in the middle of a run would leave the output mixed.
void SetTextLanguage(TTextLanguage language)
{
    Current = language;
}

// Gives the setting as it stands now, which is English if nobody has set it, so code that builds
// its own wording can follow the same choice as Tr.
TTextLanguage TextLanguage()
{
    return Current;
}

// Call it on the bare text and apply arg() to the result. Tr("no snapshots in %1").arg(folder)
// finds its row, whereas filling in the folder first would look up "no snapshots in /some/folder",
// miss, and print English. Some keys are only the tail of a line: decode writes "tlctl decode:
// --index " itself and translates just "takes a whole number", so such a translation has to read
// well after an untranslated start.
QString Tr(const QString &english)
{
    // The second argument of value() is what comes back when the key is missing, here the English
    // text itself. An unknown text is therefore shown rather than lost, and callers can pass an
    // error reason through without checking whether it has a row.
    if (Current == TTextLanguage::Russian)
        return Russian().value(english, english);
    return english;
}

// Gives the keys whatever the current language is, and builds the table if nothing has used it
// yet. The order is that of a hash, hence arbitrary: compare the list as a set, or sort it first.
QStringList TranslatedTexts()
{
    return Russian().keys();
}

} // namespace tl::cli
