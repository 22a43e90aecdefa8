/*
 * Pins exact wordings in two data-driven tests: Russian entries of the string table read through
 * Str, and command-line texts translated from English by cli::Tr. Each test has a _data function
 * that fills rows, and QTest then runs the test function once per row. The expected side is always
 * a literal, so neither test takes its answer from the table it checks. The table test loads no
 * language file and reads what Str gives at start, while the translation test switches the
 * command-line language itself and has to switch it back.
 */
#include "clitext.h"
#include "lang/strings.h"

#include <QMetaEnum>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tl;

// The exact Russian wording of the program's texts, pinned once. Every other test compares
// a text with what the string table gives (Str), so that rewording an entry or loading a
// language file changes what the user reads and no test; this table is where a rewording
// shows, as a deliberate change.
class TestExactTexts : public QObject
{
    Q_OBJECT
private:
    // The row is named by the enumerator's own key, looked up through the meta-object, so a
    // failure shows "Connect" and not a number. This needs TStr to be known to Qt's meta-object
    // system; a value without a key would give a null name.
    static void row(TStr id, const QString &exact)
    {
        // The id travels as int because the column is declared as int. QTest checks the type of
        // each streamed value against its column, so streaming the TStr itself would stop the
        // test.
        QTest::newRow(QMetaEnum::fromType<TStr>().valueToKey(int(id))) << int(id) << exact;
    }

private Q_SLOTS:
    // QTest finds this function by its name, the test's name plus "_data", so the two have to be
    // renamed together. An entry is checked only if it has a row here: a new text added to the
    // table without one passes unnoticed.
    void stringTable_data()
    {
        // Columns come before the first row, and their order is the order in which row() streams
        // its values: the id, then the text.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("exact");
        // The window's status line, its buttons and boxes.
        row(TStr::ModeConnectedText, u"Подключен"_s);
        row(TStr::NotConnected, u"Не подключен"_s);
        row(TStr::Connect, u"Подключить"_s);
        row(TStr::Disconnect, u"Отключить"_s);
        row(TStr::AppCaption, u"Конфигуратор считывателя ВЕРТО TL-5xxx"_s);
        // The comma and the space at the front belong to the text, so that it can follow another
        // caption directly. Trimming it would change the joined result.
        row(TStr::ExtendedModeSuffix, u", расширенный режим"_s);
        row(TStr::PortNotSelected, u"не выбран"_s);
        row(TStr::PortOpenError,
            u"Невозможно подключиться к неактивному COM порту. Проверьте подключение считывателя, попробуйте переподключить."_s);
        row(TStr::DataReadDone, u"Данные считаны"_s);
        // The space at the end is part of the pinned text, as in the other entries that are
        // followed by something at run time. The comparison is exact, so an editor that strips it
        // makes the row fail.
        row(TStr::CommandSent, u"Команда успешно отправлена: "_s);
        row(TStr::BadCommand, u"Некорректная команда: "_s);
        // The markers stay unfilled here: %1 is the field and %2 the number of digits found, for
        // example 3. QString::arg fills the lowest number first, so a rewording may move the
        // markers within the sentence but must not swap their numbers.
        row(TStr::OddHexDigits,
            u"В поле %1 нечётное число шестнадцатеричных цифр (%2): каждый байт записывается двумя цифрами"_s);
        row(TStr::ReaderUnplugged, u"Считыватель отсоединён: порт %1 пропал"_s);
        row(TStr::ReaderUnpluggedStatus, u"считыватель отсоединён"_s);
        // Line breaks inside texts are CR LF and are compared like other characters. Writing a
        // bare \n in the table would fail this row even though the words are the same.
        row(TStr::CloseDuringExchange,
            u"Идёт обмен данными со считывателем: запись, прерванная на середине, может оставить в нём только часть новых данных.\r\nЗакрыть окно, не дожидаясь окончания?"_s);
        row(TStr::UploadFailed, u"Ошибка при записи в считыватель"_s);
        row(TStr::UploadDone, u"Запись завершена успешно"_s);
        row(TStr::DataWrittenDone, u"Данные записаны"_s);
        row(TStr::ModeExchangeText, u"Обмен данными"_s);
        row(TStr::NoAnswer, u"Считыватель не ответил на запрос"_s);
        // The text ends with a line break, so whatever is put after it starts on a line of its
        // own.
        row(TStr::DevInfoReadFailed, u"Не удалось считать информацию об устройстве\r\n"_s);
        // %1 is the offending character and %2 its position. Exchanging the two numbers would
        // still read as a valid sentence, which is why the numbering is worth pinning along with
        // the words.
        row(TStr::NotHexDigit,
            u"Символ «%1» в позиции %2 не является шестнадцатеричной цифрой (допустимы 0-9 и A-F)"_s);
        row(TStr::FirmwareConfirm,
            u"Перед выполнением данного действия необходимо ознакомиться с инструкцией для обновления прошивки.\r\nСбросить прошивку считывателя?"_s);
        row(TStr::FirmwareDiskMode,
            u"Считыватель перешёл в режим диска для прошивки и больше не отвечает через COM порт.\r\nВ открывшемся диске удалите содержимое и скопируйте в него новый файл прошивки, затем переподключите питание USB для дальнейшей работы со считывателем."_s);
        // Four markers in a fixed order: when the write began, where its data came from, what the
        // reader accepted, and what that is a part of. The arguments are matched by number, so a
        // translation may reorder the sentences as long as each number keeps its meaning.
        row(TStr::UnfinishedWrite,
            u"Последняя запись в этот считыватель не была завершена (начата %1, данные из: %2).\r\nСчитыватель принял только: %3 (из: %4).\r\nЧтобы завершить её, запишите эти данные в считыватель ещё раз."_s);
        row(TStr::BlockOptions, u"настройки"_s);
        row(TStr::BlockSound, u"звуковой сценарий %1"_s);
        row(TStr::BlockLight, u"световой сценарий %1"_s);
        row(TStr::BlockMemory, u"память по адресу %1"_s);
        // Two markers stand side by side around "..", the first and the last sample of a range: 0
        // and 99 would read as 0..99.
        row(TStr::BlockSamples, u"отсчёты звука %1..%2"_s);
        row(TStr::JournalNotSaved, u"Запись не начата: не удалось сохранить журнал записи (%1)"_s);
        row(TStr::SnapshotNotSaved, u"Запись не начата: не удалось сохранить снимок считывателя (%1)"_s);
        // Unlike JournalNotSaved, which says that the write has not begun, this one says that it
        // goes on without the journal. The pair has to stay distinct, because the user learns from
        // it whether the reader is being changed. The snapshot has the same pair.
        row(TStr::WritingWithoutJournal, u"Журнал записи не сохранён (%1): запись идёт без него"_s);
        row(TStr::WritingWithoutSnapshot, u"Снимок считывателя не сохранён (%1): запись идёт без него"_s);
        // Settings and their files.
        row(TStr::SaveToTitle, u"Сохранить в"_s);
        row(TStr::LoadFromTitle, u"Загрузить из"_s);
        row(TStr::FileOverwriteConfirm,
            u"Файл с указанным именем %1 существует.\r\nЕсли продолжить сохранение настроек, файл будет перезаписан и вся информация из него потеряна.\r\nПродолжить сохранение настроек в выбранный файл?"_s);
        // %1 is the file and %2 the reason, which stands on a second line. The load error below
        // has the same shape, so the two can be filled in the same way.
        row(TStr::FileSaveError, u"Не удалось сохранить файл %1:\r\n%2"_s);
        row(TStr::FileLoadError, u"Не удалось загрузить файл %1:\r\n%2"_s);
        row(TStr::SettingsFilePartlyRead, u"Файл %1 загружен не полностью:\r\n%2"_s);
        row(TStr::SetFileElementAt, u"%1 (строка %2)"_s);
        // The variant with an identifier has three markers, so the line number is %3 here but %2
        // in SetFileElementAt. Swapping one entry for the other needs a change in the arguments as
        // well.
        row(TStr::SetFileElementIdAt, u"%1 \"%2\" (строка %3)"_s);
        // %1 is how many digits are needed and %2 the text that was found, shown in straight
        // quotes, which are escaped in the literal.
        row(TStr::SetFileOptionDigits, u"нужны %1 шестнадцатеричные цифры, а не \"%2\""_s);
        row(TStr::SetFileTooDeep, u"элементы вложены глубже %1 уровней (строка %2)"_s);
        row(TStr::SetFileTooManyAttributes, u"у элемента более %1 атрибутов (строка %2)"_s);
        row(TStr::OptHashingTheSerialNumber, u"Хеширование MIFARE 7B UID"_s);
        row(TStr::OptAutoRepeatPeriod, u"Период автоповтора, мс"_s);
        row(TStr::OptInterfaceType, u"Тип интерфейса связи"_s);
        row(TStr::OptLengthOfSendingWiegand, u"Длина Посылки Wiegand"_s);
        row(TStr::OptUSB, u"USB??"_s);
        row(TStr::OptVolume, u"Громкость звука"_s);
        row(TStr::OptZVBFormatForHID, u"Траналяция кода HID"_s);
        // The upper limit is written twice, in decimal and in hex with a leading $. They are the
        // same number: 255 * 65536 + 255 * 256 + 255 = 16777215, three full bytes. A change to one
        // has to be made to the other.
        row(TStr::SetFileColourOutOfRange, u"%1 = %2, допустимо 0..16777215 ($FFFFFF)"_s);
        // The dots are part of the text, and %1 is the number of entries left out of a list that
        // was cut short.
        row(TStr::SetFileMoreSkipped, u"... и ещё %1"_s);
        row(TStr::SetFileNoSuchColour, u"нет такого цвета"_s);
        row(TStr::SetFileNoSuchOption, u"нет такой настройки"_s);
        row(TStr::SetFileNotSettingsElement, u"не является элементом настроек"_s);
        row(TStr::SetFileNotSoundScen, u"не является звуковым сценарием"_s);
        // Five markers, the most of the settings texts: two names for the option, the value found,
        // then the lower and the upper limit. With the value 12 and the limits 0 and 9 the end
        // would read "= 12, допустимо 0..9".
        row(TStr::SetFileOptionOutOfRange, u"%1 (%2) = %3, допустимо %4..%5"_s);
        row(TStr::SetFileSkipped, u"пропущено:"_s);
        row(TStr::UnsupportedDevice, u"Настройка подключенного устройства не поддерживается программой"_s);
        // Scenarios and their files.
        row(TStr::BadScenFile, u"Некорректный формат файла.\r\n"_s);
        // The numbers in the enumerator names jump from 2 to 8 and from 9 to 18, and these rows
        // pin just the ones listed.
        row(TStr::LightScenName1, u"Схема 1"_s);
        row(TStr::LightScenName2, u"WIEGAND красный+зелёный"_s);
        row(TStr::LightScenName8, u"ВЕРТО 02 мигать красным часто"_s);
        row(TStr::LightScenName9, u"ВЕРТО 07 мигать зёлёным часто"_s);
        row(TStr::LightScenName18, u"Плохое питание/вскрытие"_s);
        row(TStr::LightScenName20, u"Схема 20"_s);
        // Ends in the number sign with no space and no marker, so a scenario's number has to be
        // appended to it and cannot be filled in with arg().
        row(TStr::SoundScenName, u"Звуковой сценарий №"_s);
        row(TStr::ScenRepairQuestion, u"Сценарий содержит ошибки\r\nисправить?"_s);
        row(TStr::ScenStep, u"Шаг: "_s);
        row(TStr::ScenStepsCount, u"Всего шагов: %1 из %2"_s);
        row(TStr::LightStepOutOfRange, u"Световой сценарий %1, шаг %2: цвет %3 (HSV вне допустимых границ)"_s);
        // What the reader's answers are called in the log.
        row(TStr::AnsBadCrcOrLength, u"CRC или длина ответной команды считывателя некорректное "_s);
        // Answer texts that end in a space are the beginning of a log line, with details to
        // follow. AnsFirmwareReset and AnsFirmwareResetError have no space at the end and read as
        // complete messages.
        row(TStr::AnsFileOpened, u"Открыт файл "_s);
        row(TStr::AnsFileClosed, u"Файл закрыт "_s);
        row(TStr::AnsDataWritten, u"Записаны данные "_s);
        row(TStr::AnsFirmwareReset, u"Сброс прошивки устройства"_s);
        row(TStr::AnsDevInfoRead, u"Считана информация об устройстве "_s);
        row(TStr::AnsSettingsApplied, u"Применение настроек "_s);
        row(TStr::AnsFileOpenError, u"Ошибка открытия файла "_s);
        row(TStr::AnsFileCloseError, u"Ошибка закрытия файла "_s);
        row(TStr::AnsWriteError, u"Ошибка записи данных "_s);
        row(TStr::AnsReadError, u"Ошибка чтения данных "_s);
        row(TStr::AnsFirmwareResetError, u"Ошибка: не удалось сбросить прошивку устройства"_s);
        row(TStr::AnsDevInfoError, u"Ошибка чтения информации об устройстве "_s);
        row(TStr::AnsRestartError, u"Не удалось перезагрузить контроллер "_s);
        row(TStr::AnsUnknownCommand, u"Пришла неизвестная команда "_s);
        row(TStr::AnsDataRead, u"Считаны данные "_s);
        row(TStr::AnsBadDataRead, u"Считаны некорректные данные "_s);
        // The sound page's report.
        row(TStr::SoundCannotOpen, u"Невозможно открыть файл"_s);
        row(TStr::SoundZeroPeriod, u"Период sin не может быть равен 0"_s);
        // The last byte written lies at address + size - 1. For example, 16 bytes at 65530 would
        // end at 65545, past the highest address 65535, which the text gives in decimal and in
        // hex.
        row(TStr::SoundUploadTooHigh,
            u"Запись %1 байт по адресу %2 выходит за пределы памяти считывателя (адреса до 65535, 0xFFFF)"_s);
        row(TStr::SoundSourceAmplitude, u"( амплитуда в исходном файле: %1 .. %2 )"_s);
        // The three refusals share their opening words and differ in the cause: no connection, a
        // command exchange under way, or an earlier upload still running. Rewording the opening
        // means changing the three together.
        row(TStr::SoundUploadNotConnected, u"Запись не начата: считыватель не подключен"_s);
        row(TStr::SoundUploadExchanging, u"Запись не начата: идёт обмен командами со считывателем"_s);
        row(TStr::SoundUploadRunning, u"Запись не начата: предыдущая запись ещё не завершена"_s);
        row(TStr::SoundTextFileFailed, u"Не удалось записать файл %1: %2"_s);
        row(TStr::SoundWavBlockSize, u"Байт в сэмпле сумм: %1"_s);
        row(TStr::SoundSampleCount, u"Всего %1 сэмплов"_s);
        row(TStr::SoundFromWav, u"Генерация из WAV\r\nвсего точек: %1\r\nамплитуда: %2 .. %3"_s);
        // The period and the frequency are separate markers, %2 and %3, so the text does no
        // conversion: both figures have to be worked out before it is filled. The amplitude limits
        // then take %4 and %5, where the WAV report uses %2 and %3.
        row(TStr::SoundFromSin, u"Генерация SIN\r\nвсего точек: %1\r\nпериод: %2 (~%3 Гц)\r\nамплитуда: %4 .. %5"_s);
        row(TStr::SoundTextFileWrite, u"Запись в файл: %1"_s);
        row(TStr::SoundUploadLine, u"Запись %1 байт по адресу %2"_s);
        row(TStr::SoundUploadProgress, u"%1 из %2 байт"_s);
        row(TStr::SoundWavAudioFormat, u"Аудио формат: %1"_s);
        row(TStr::SoundWavBitsPerSample, u"Бит в сэмпле: %1"_s);
        row(TStr::SoundWavByteRate, u"Байтрэйт: %1"_s);
        row(TStr::SoundWavChannels, u"Число каналов: %1"_s);
        row(TStr::SoundWavDataBytes, u"Байт данных: %1"_s);
        row(TStr::SoundWavFormat, u"Формат: %1"_s);
        row(TStr::SoundWavSampleRate, u"Частота дискр: %1"_s);
        row(TStr::SoundZeroBlockSize, u"Размер блока в заголовке файла равен 0: число сэмплов не определено"_s);
        row(TStr::SoundZeroPeak, u"Все значения в файле равны 0: масштабировать нечего"_s);
    }
    // Runs once per row and turns the int back into a TStr. Nothing in this program loads a
    // language file, so Str answers with the wording it starts with.
    void stringTable()
    {
        QFETCH(int, id);
        // QTEST compares with the "exact" column of the current row, and both sides must be of the
        // same type, here QString.
        QTEST(Str(TStr(id)), "exact");
    }

    // tlctl's own lines in Russian, by the English they are written in.
    void tlctlTexts_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("exact");
        // The English text serves twice, as the key to translate and as the name of the row. A
        // failure therefore shows which line is wrong without looking up a number.
        const auto line = [](const QString &english, const QString &exact) {
            QTest::newRow(qPrintable(english)) << english << exact;
        };
        // The pattern goes in with %1 still in it and must come out with %1 still in it, since the
        // value is filled in after translation. The upper limit, 86400 seconds, is 24 * 60 * 60,
        // one day.
        line(u"--timeout takes a number of seconds from 0.1 to 86400, not %1"_s,
             u"--timeout принимает число секунд от 0.1 до 86400, а не %1"_s);
        line(u"%1 needs a value"_s, u"%1: не хватает значения"_s);
        line(u"unknown option %1"_s, u"неизвестный ключ %1"_s);
        line(u"an argument is missing"_s, u"не хватает аргумента"_s);
        // The quotes change with the language: straight ones in English, guillemets in Russian.
        // The marker between them stays the same.
        line(u"unexpected argument \"%1\""_s, u"лишний аргумент «%1»"_s);
        line(u"the port is busy: another program holds it, the reader could not be reached after its restart"_s,
             u"порт занят другой программой: после перезапуска до считывателя не дотянуться"_s);
        line(u"nothing was written: the write journal cannot be saved (--no-journal writes without it)"_s,
             u"ничего не записано: журнал записи не сохранить (--no-journal пишет без него)"_s);
        line(u"nothing was written: the snapshot of the reader cannot be saved (--no-snapshot writes without it)"_s,
             u"ничего не записано: снимок считывателя не сохранить (--no-snapshot пишет без него)"_s);
        line(u"nothing"_s, u"ничего"_s);
        line(u"the reader took %1"_s, u"считыватель принял: %1"_s);
        line(u"--addr takes two hex digits, not \"%1\""_s,
             u"--addr принимает две шестнадцатеричные цифры, а не «%1»"_s);
        line(u"CMD takes two hex digits, not \"%1\""_s, u"CMD принимает две шестнадцатеричные цифры, а не «%1»"_s);
        line(u"DATA takes whole bytes, two hex digits each, not %1 digits"_s,
             u"DATA принимает целые байты, по две шестнадцатеричные цифры, а не %1 цифр"_s);
        // 255 bytes make 510 hex digits, but this message counts bytes, while the one about
        // incomplete bytes above counts digits.
        line(u"DATA holds at most 255 bytes, not %1"_s, u"DATA вмещает не больше 255 байт, а не %1"_s);
        // Three keys begin with these words: this one, "from 0, not %1" and "from 0 to %1, not
        // %2". They are whole, separate keys with different markers; in the last, the rejected
        // value is %2, not %1.
        line(u"takes a whole number"_s, u"принимает целое число"_s);
        line(u"takes a whole number from 0, not %1"_s, u"принимает целое число от 0, а не %1"_s);
        line(u"the count is cut to %1"_s, u"число сокращено до %1"_s);
        line(u"the file holds no samples"_s, u"в файле нет сэмплов"_s);
        line(u"no samples to upload (--count is 0); nothing was sent"_s,
             u"нет сэмплов для загрузки (--count равен 0); ничего не отправлено"_s);
        line(u"--json is for sound upload"_s, u"--json только для sound upload"_s);
        line(u"no steps (write them as COLOUR:MS; COLOUR:MS)"_s, u"нет шагов (пишите их как ЦВЕТ:МС; ЦВЕТ:МС)"_s);
        line(u"cannot write %1"_s, u"не удаётся записать %1"_s);
        line(u"cannot read %1"_s, u"не удаётся прочитать %1"_s);
        line(u"a folder, not a file"_s, u"папка, а не файл"_s);
        line(u"not a regular file"_s, u"не обычный файл"_s);
        line(u"no such file"_s, u"нет такого файла"_s);
        line(u"takes a whole number from 0 to %1, not %2"_s, u"принимает целое число от 0 до %1, а не %2"_s);
        // The Russian puts each count after its label, as in "готово: 3", so no word has to change
        // its ending to agree with the number. The order of the three counts is the same in both
        // languages.
        line(u"%1 done, %2 failed, %3 in progress"_s, u"готово: %1, не удалось: %2, в работе: %3"_s);
        line(u"stopping; readers in progress: %1 (Ctrl+C again stops at once)"_s,
             u"останавливаюсь; считывателей в работе: %1 (ещё Ctrl+C останавливает сразу)"_s);
        line(u"not a whole snapshot: %1"_s, u"это не целый снимок: %1"_s);
    }
    // The language set through cli::SetTextLanguage outlives the call, so each row sets it,
    // translates and sets it back.
    void tlctlTexts()
    {
        QFETCH(QString, english);
        cli::SetTextLanguage(TTextLanguage::Russian);
        const QString russian = cli::Tr(english);
        // English is restored before the comparison because QTEST returns from the function on a
        // mismatch. After it, this line would be skipped and the language would stay Russian for
        // whatever runs next.
        cli::SetTextLanguage(TTextLanguage::English);
        QTEST(russian, "exact");
    }
};

// Runs the tests under a QCoreApplication, with no display needed. The .moc file has to be
// included after the class, because a Q_OBJECT class defined in a .cpp gets its meta-object code
// that way.
QTEST_GUILESS_MAIN(TestExactTexts)
#include "tst_exacttexts.moc"
