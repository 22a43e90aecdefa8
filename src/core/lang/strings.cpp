/*
 * Finds the text of a numbered entry in three layers, the first that has one winning: a table of
 * direct replacements, an optional redirection function, and the texts compiled in. The setters
 * change the first two at run time. The table is shared between threads behind a read-write lock,
 * while the redirection is one atomic pointer outside that lock, so the function it points to may
 * itself use the table. Names and numbers of entries come from the enum's meta-object. Texts are
 * returned with their %n markers unfilled, and the code that asks for one fills them.
 */
#include "lang/strings.h"

#include "util/hextext.h"

#include <QHash>
#include <QMetaEnum>
#include <QReadWriteLock>

#include <atomic>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// The last layer of the lookup. It reads no shared state, so it needs no lock and gives the same
// text whatever replacements are set. The literals keep their characters in the program's static
// data, so returning one allocates nothing.
QString BuiltIn(TStr id)
{
    // With no default case, a compiler that checks switches over enums can warn about an entry
    // added to TStr without a text here. A default would hide that.
    switch (id) {
    case TStr::AppCaption:
        return u"Конфигуратор считывателя ВЕРТО TL-5xxx"_s;
    case TStr::Connect:
        return u"Подключить"_s;
    case TStr::Disconnect:
        return u"Отключить"_s;
    case TStr::NotConnected:
        return u"Не подключен"_s;
    case TStr::BadCommand:
        // Has no marker: it ends in a colon and a space so that the detail can be appended
        // directly. A replacement for a text of this kind has to keep the ending, or the two parts
        // run together.
        return u"Некорректная команда: "_s;
    case TStr::CommandSent:
        return u"Команда успешно отправлена: "_s;
    case TStr::PortNotSelected:
        return u"не выбран"_s;
    case TStr::PortOpenError:
        return u"Невозможно подключиться к неактивному COM порту. Проверьте подключение считывателя, попробуйте переподключить."_s;
    case TStr::DevInfoReadFailed:
        return u"Не удалось считать информацию об устройстве\r\n"_s;
    case TStr::DataReadDone:
        return u"Данные считаны"_s;
    case TStr::DataWrittenDone:
        return u"Данные записаны"_s;
    case TStr::ModeConnectedText:
        return u"Подключен"_s;
    case TStr::ModeExchangeText:
        return u"Обмен данными"_s;
    case TStr::FirmwareUpdateStart:
        return u"Начало обновления прошивки"_s;
    case TStr::FirmwareUpdateEnd:
        return u"Конец обновления прошивки"_s;
    case TStr::FirmwareConfirm:
        return u"Перед выполнением данного действия необходимо ознакомиться с инструкцией для обновления прошивки.\r\nСбросить прошивку считывателя?"_s;
    // Shown instead of "Данные считаны" when a read after a settings write finds values
    // the reader did not take.
    case TStr::ReadBackMismatch:
        return u"Считыватель не принял записанные значения настроек:\r\n%1"_s;
    case TStr::UploadFailed:
        return u"Ошибка при записи в считыватель"_s;
    case TStr::UploadDone:
        return u"Запись завершена успешно"_s;
    case TStr::ExtendedModeSuffix:
        return u", расширенный режим"_s;
    // Shown instead of the inactive-port box when the port is there but this user may
    // not open it: the usual first hurdle on Linux, where serial devices belong to a group.
    case TStr::PortAccessDenied:
        // %2 stands here twice, and one arg call replaces both, because arg fills every occurrence
        // of the lowest-numbered marker. "$USER" is for the shell to expand and is no marker, so
        // it reaches the user as written.
        return u"Нет прав на открытие порта %1: он доступен только группе %2.\r\nДобавьте пользователя в эту группу командой\r\n\r\n    sudo usermod -aG %2 $USER\r\n\r\nи войдите в систему заново."_s;
    // A request the link gave up on without any answer from the reader.
    case TStr::CloseDuringExchange:
        return u"Идёт обмен данными со считывателем: запись, прерванная на середине, может оставить в нём только часть новых данных.\r\nЗакрыть окно, не дожидаясь окончания?"_s;
    case TStr::NoAnswer:
        return u"Считыватель не ответил на запрос"_s;
    // Hex text that would reach the reader with a character that is not a hex digit.
    // Said at the connection to a reader whose last write was cut off half way.
    case TStr::UnfinishedWrite:
        // Chained arg calls would fill the markers in number order: start, source, part taken,
        // whole. Each call scans the result of the one before, so a value containing something
        // like "%3" would be taken for a marker. One arg call given all the strings does not scan
        // the inserted values again.
        return u"Последняя запись в этот считыватель не была завершена (начата %1, данные из: %2).\r\nСчитыватель принял только: %3 (из: %4).\r\nЧтобы завершить её, запишите эти данные в считыватель ещё раз."_s;
    case TStr::WriteTookNothing:
        return u"ничего"_s;
    case TStr::WriteSourceWindow:
        return u"значения окна конфигуратора"_s;
    case TStr::PortBusy:
        return u"Порт %1 занят другой программой. Закройте её и подключитесь снова."_s;
    // A write is remembered before it starts, so that one cut off half way is told at the
    // next connection; these say what happens when that record cannot be saved.
    case TStr::JournalNotSaved:
        return u"Запись не начата: не удалось сохранить журнал записи (%1)"_s;
    case TStr::JournalQuestion:
        return u"Не удалось сохранить журнал записи (%1).\r\nБез него запись, прерванная на середине, не будет замечена при следующем подключении считывателя.\r\nЗаписать в считыватель без журнала?"_s;
    case TStr::WritingWithoutJournal:
        return u"Журнал записи не сохранён (%1): запись идёт без него"_s;
    // What was read from the reader is saved before a write so that the write can be
    // undone; these say what happens when it cannot be.
    case TStr::SnapshotNotSaved:
        return u"Запись не начата: не удалось сохранить снимок считывателя (%1)"_s;
    case TStr::SnapshotQuestion:
        return u"Не удалось сохранить снимок считывателя (%1).\r\nБез него эту запись нельзя будет отменить.\r\nЗаписать в считыватель без снимка?"_s;
    case TStr::WritingWithoutSnapshot:
        return u"Снимок считывателя не сохранён (%1): запись идёт без него"_s;
    case TStr::WriteSourceSnapshot:
        return u"снимок %1"_s;
    case TStr::RestoreQuestion:
        return u"Записать в считыватель его настройки и сценарии из снимка от %1?"_s;
    case TStr::SnapshotDoesNotFit:
        return u"Снимок не подходит к памяти считывателя: %1"_s;
    case TStr::FolderNotCreated:
        return u"Не удалось создать папку %1"_s;
    case TStr::SnapshotNothingRead:
        return u"настройки и сценарии считывателя ещё не прочитаны целиком"_s;
    case TStr::OddHexDigits:
        // A byte needs two digits, so a field with 7 of them would leave half a byte over. %2 is
        // the count found, not the count wanted.
        return u"В поле %1 нечётное число шестнадцатеричных цифр (%2): каждый байт записывается двумя цифрами"_s;
    case TStr::BlockOptions:
        return u"настройки"_s;
    case TStr::BlockSound:
        return u"звуковой сценарий %1"_s;
    case TStr::BlockLight:
        return u"световой сценарий %1"_s;
    case TStr::BlockMemory:
        return u"память по адресу %1"_s;
    case TStr::BlockSamples:
        // The two dots are plain text between the markers: with 0100 and 01FF it reads
        // "0100..01FF".
        return u"отсчёты звука %1..%2"_s;
    case TStr::ReaderUnplugged:
        return u"Считыватель отсоединён: порт %1 пропал"_s;
    case TStr::ReaderUnpluggedStatus:
        return u"считыватель отсоединён"_s;
    case TStr::NotHexDigit:
        return u"Символ «%1» в позиции %2 не является шестнадцатеричной цифрой (допустимы 0-9 и A-F)"_s;
    case TStr::AnsBadCrcOrLength:
        return u"CRC или длина ответной команды считывателя некорректное "_s;
    case TStr::AnsFileOpened:
        return u"Открыт файл "_s;
    case TStr::AnsFileClosed:
        return u"Файл закрыт "_s;
    case TStr::AnsDataWritten:
        return u"Записаны данные "_s;
    case TStr::AnsFirmwareReset:
        return u"Сброс прошивки устройства"_s;
    case TStr::AnsDevInfoRead:
        return u"Считана информация об устройстве "_s;
    case TStr::AnsSettingsApplied:
        return u"Применение настроек "_s;
    case TStr::AnsFileOpenError:
        return u"Ошибка открытия файла "_s;
    case TStr::AnsFileCloseError:
        return u"Ошибка закрытия файла "_s;
    case TStr::AnsWriteError:
        return u"Ошибка записи данных "_s;
    case TStr::AnsReadError:
        return u"Ошибка чтения данных "_s;
    case TStr::AnsFirmwareResetError:
        return u"Ошибка: не удалось сбросить прошивку устройства"_s;
    case TStr::AnsDevInfoError:
        return u"Ошибка чтения информации об устройстве "_s;
    case TStr::AnsRestartError:
        return u"Не удалось перезагрузить контроллер "_s;
    case TStr::AnsUnknownCommand:
        return u"Пришла неизвестная команда "_s;
    case TStr::AnsDataRead:
        return u"Считаны данные "_s;
    case TStr::AnsBadDataRead:
        return u"Считаны некорректные данные "_s;
    case TStr::OptInterfaceType:
        return u"Тип интерфейса связи"_s;
    case TStr::OptUSB:
        return u"USB??"_s;
    case TStr::OptLengthOfSendingWiegand:
        return u"Длина Посылки Wiegand"_s;
    case TStr::OptReversibleWiegand:
        return u"Реверсивный Wiegand"_s;
    case TStr::OptTransparentModeWiegand:
        return u"Прозрачный режим Wiegand"_s;
    case TStr::OptZVBFormatForHID:
        return u"Траналяция кода HID"_s;
    case TStr::OptTypeOfCard:
        return u"Тип кодоносителя"_s;
    case TStr::OptHashingTheSerialNumber:
        return u"Хеширование MIFARE 7B UID"_s;
    case TStr::OptIRSensor:
        return u"Датчик поднесения карты"_s;
    case TStr::OptVolume:
        return u"Громкость звука"_s;
    case TStr::OptBrightness:
        return u"Яркость света"_s;
    case TStr::OptAutoDisplayModeByLight:
        return u"Режим автоиндикации по свету"_s;
    case TStr::OptAutoDisplayModeBySound:
        return u"Режим автоиндикации по звуку"_s;
    case TStr::OptCardReaderMode:
        return u"Режим чтения"_s;
    case TStr::OptAutoRepeatPeriod:
        return u"Период автоповтора, мс"_s;
    case TStr::UnsupportedDevice:
        return u"Настройка подключенного устройства не поддерживается программой"_s;
    case TStr::SaveToTitle:
        return u"Сохранить в"_s;
    case TStr::LoadFromTitle:
        return u"Загрузить из"_s;
    case TStr::FileOverwriteConfirm:
        return u"Файл с указанным именем %1 существует.\r\nЕсли продолжить сохранение настроек, файл будет перезаписан и вся информация из него потеряна.\r\nПродолжить сохранение настроек в выбранный файл?"_s;
    case TStr::FileSaveError:
        return u"Не удалось сохранить файл %1:\r\n%2"_s;
    case TStr::FileLoadError:
        return u"Не удалось загрузить файл %1:\r\n%2"_s;
    case TStr::SettingsFilePartlyRead:
        return u"Файл %1 загружен не полностью:\r\n%2"_s;
    case TStr::LightScenName1:
        // The twenty scenario names must keep consecutive numbers, since a name can be reached by
        // arithmetic instead of by its enumerator: scenario 7 is 400 + 6 = 406, which is
        // LightScenName7. The order of the cases here does not matter, only the enum's values do.
        return u"Схема 1"_s;
    case TStr::LightScenName2:
        return u"WIEGAND красный+зелёный"_s;
    case TStr::LightScenName3:
        return u"WIEGAND зелёный"_s;
    case TStr::LightScenName4:
        return u"WIEGAND красный"_s;
    case TStr::LightScenName5:
        return u"WIEGAND и ВЕРТО погашен"_s;
    case TStr::LightScenName6:
        return u"ВЕРТО фон"_s;
    case TStr::LightScenName7:
        return u"ВЕРТО 01 зелёный"_s;
    case TStr::LightScenName8:
        return u"ВЕРТО 02 мигать красным часто"_s;
    case TStr::LightScenName9:
        return u"ВЕРТО 07 мигать зёлёным часто"_s;
    case TStr::LightScenName10:
        return u"ВЕРТО 03 мигать красным редко"_s;
    case TStr::LightScenName11:
        return u"ВЕРТО 08 мигать зелёным редко"_s;
    case TStr::LightScenName12:
        return u"ВЕРТО 04 мигать кр/зел часто"_s;
    case TStr::LightScenName13:
        return u"ВЕРТО 09 мигать кр/зел редко"_s;
    case TStr::LightScenName14:
        return u"Авто ВЕРТО"_s;
    case TStr::LightScenName15:
        return u"Авто WIEGAND HID"_s;
    case TStr::LightScenName16:
        return u"Авто WIEGAND MIFARE"_s;
    case TStr::LightScenName17:
        return u"Авто WIEGAND EMM"_s;
    case TStr::LightScenName18:
        return u"Плохое питание/вскрытие"_s;
    case TStr::LightScenName19:
        return u"Схема 19"_s;
    case TStr::LightScenName20:
        return u"Схема 20"_s;
    case TStr::SoundScenName:
        // The scenario number is appended to this text, not put into a marker, so a translation
        // can only place words before the number.
        return u"Звуковой сценарий №"_s;
    case TStr::BadScenFile:
        return u"Некорректный формат файла.\r\n"_s;
    // The standard sound is written from its text, which the user may have mistyped.
    case TStr::StandardSoundInvalid:
        // The limits are part of the wording, not markers: 96 digits are 48 bytes. If the accepted
        // length or number of steps changes, this text and its translations have to change with
        // it.
        return u"Стандартный звук задан неверно: нужен текст звукового сценария (не более 96 шестнадцатеричных цифр, не более 15 шагов)."_s;
    case TStr::ScenStepsCount:
        return u"Всего шагов: %1 из %2"_s;
    case TStr::ScenErrorTitle:
        return u"Ошибка в сценарии"_s;
    case TStr::ScenRepairQuestion:
        return u"Сценарий содержит ошибки\r\nисправить?"_s;
    case TStr::ScenStep:
        return u"Шаг: "_s;
    // A light scenario step the reader would show as some other colour.
    case TStr::LightStepOutOfRange:
        return u"Световой сценарий %1, шаг %2: цвет %3 (HSV вне допустимых границ)"_s;
    case TStr::SoundCannotOpen:
        return u"Невозможно открыть файл"_s;
    case TStr::SoundZeroBlockSize:
        return u"Размер блока в заголовке файла равен 0: число сэмплов не определено"_s;
    case TStr::SoundZeroPeak:
        return u"Все значения в файле равны 0: масштабировать нечего"_s;
    case TStr::SoundZeroPeriod:
        return u"Период sin не может быть равен 0"_s;
    case TStr::SoundUploadTooHigh:
        // 65535 is 2^16 - 1, the highest address that fits in 16 bits. Only the size and the
        // address are filled in; the bound is fixed text.
        return u"Запись %1 байт по адресу %2 выходит за пределы памяти считывателя (адреса до 65535, 0xFFFF)"_s;
    case TStr::SoundSourceAmplitude:
        return u"( амплитуда в исходном файле: %1 .. %2 )"_s;
    case TStr::OutcomeOk:
        return u"Выполнено"_s;
    case TStr::OutcomeBadAnswer:
        return u"Ответы считывателя повреждены"_s;
    case TStr::OutcomeRefused:
        return u"Считыватель отказал (код ответа %1)"_s;
    case TStr::OutcomePortGone:
        return u"Связь со считывателем прервана"_s;
    case TStr::OutcomeNotConnected:
        return u"Считыватель не подключен: ничего не отправлено"_s;
    case TStr::OutcomeCancelled:
        return u"Отменено"_s;
    case TStr::LngFileReadError:
        return u"Не удалось прочитать файл языка %1: %2"_s;
    case TStr::SoundUploadNotConnected:
        return u"Запись не начата: считыватель не подключен"_s;
    case TStr::SoundUploadExchanging:
        return u"Запись не начата: идёт обмен командами со считывателем"_s;
    case TStr::SoundUploadRunning:
        return u"Запись не начата: предыдущая запись ещё не завершена"_s;
    case TStr::SoundTextFileFailed:
        return u"Не удалось записать файл %1: %2"_s;
    case TStr::SoundUploadStatus:
        // The last percent sign is followed by no digit, so arg leaves it alone: 40 gives "запись
        // звука 40 %".
        return u"запись звука %1 %"_s;
    // The expected end of a firmware update: the reader's serial port has gone.
    case TStr::FirmwareDiskMode:
        return u"Считыватель перешёл в режим диска для прошивки и больше не отвечает через COM порт.\r\nВ открывшемся диске удалите содержимое и скопируйте в него новый файл прошивки, затем переподключите питание USB для дальнейшей работы со считывателем."_s;
    case TStr::SetFileElementAt:
        return u"%1 (строка %2)"_s;
    case TStr::SetFileElementIdAt:
        return u"%1 \"%2\" (строка %3)"_s;
    case TStr::SetFileNoSuchOption:
        return u"нет такой настройки"_s;
    case TStr::SetFileOptionDigits:
        return u"нужны %1 шестнадцатеричные цифры, а не \"%2\""_s;
    case TStr::SetFileNoSuchColour:
        return u"нет такого цвета"_s;
    case TStr::SetFileBadColour:
        return u"\"%1\" не является целым числом (%2); остальная часть файла не прочитана"_s;
    case TStr::SetFileNotSoundScen:
        return u"не является звуковым сценарием"_s;
    case TStr::SetFileNotSettingsElement:
        return u"не является элементом настроек"_s;
    case TStr::SetFileTooDeep:
        return u"элементы вложены глубже %1 уровней (строка %2)"_s;
    case TStr::SetFileWrongRoot:
        return u"не файл настроек: корневой элемент \"%1\", а не \"Config\""_s;
    case TStr::SetFileNoRoot:
        return u"не файл настроек: нет элемента \"Config\""_s;
    case TStr::SetFileSkipped:
        return u"пропущено:"_s;
    case TStr::SetFileMoreSkipped:
        return u"... и ещё %1"_s;
    // A value the file holds outside its range, which a write straight from the file refuses.
    case TStr::SetFileOptionOutOfRange:
        // The limits are markers here because they differ from option to option. With the value 12
        // and the range 0 to 9 the end reads "= 12, допустимо 0..9".
        return u"%1 (%2) = %3, допустимо %4..%5"_s;
    case TStr::SetFileColourOutOfRange:
        // A colour has one fixed range, so it is written out: 16777215 is 2^24 - 1, three full
        // bytes, the same number as the hex form beside it.
        return u"%1 = %2, допустимо 0..16777215 ($FFFFFF)"_s;
    case TStr::SetFileTooManyAttributes:
        return u"у элемента более %1 атрибутов (строка %2)"_s;
    case TStr::SetFileDoctype:
        return u"объявление типа документа в файле настроек не принимается (строка %1)"_s;
    case TStr::SoundWavFormat:
        return u"Формат: %1"_s;
    case TStr::SoundWavAudioFormat:
        return u"Аудио формат: %1"_s;
    case TStr::SoundWavChannels:
        return u"Число каналов: %1"_s;
    case TStr::SoundWavSampleRate:
        return u"Частота дискр: %1"_s;
    case TStr::SoundWavByteRate:
        return u"Байтрэйт: %1"_s;
    case TStr::SoundWavBlockSize:
        return u"Байт в сэмпле сумм: %1"_s;
    case TStr::SoundWavBitsPerSample:
        return u"Бит в сэмпле: %1"_s;
    case TStr::SoundWavDataBytes:
        return u"Байт данных: %1"_s;
    case TStr::SoundSampleCount:
        return u"Всего %1 сэмплов"_s;
    case TStr::SoundFromWav:
        return u"Генерация из WAV\r\nвсего точек: %1\r\nамплитуда: %2 .. %3"_s;
    case TStr::SoundFromSin:
        // The five markers are numbered in reading order, but a translation may move them, because
        // arg goes by number and not by position. The numbers must keep their meaning: %2 is the
        // period and %3 the frequency wherever they stand.
        return u"Генерация SIN\r\nвсего точек: %1\r\nпериод: %2 (~%3 Гц)\r\nамплитуда: %4 .. %5"_s;
    case TStr::SoundTextFileWrite:
        return u"Запись в файл: %1"_s;
    case TStr::SoundUploadLine:
        return u"Запись %1 байт по адресу %2"_s;
    case TStr::SoundUploadProgress:
        return u"%1 из %2 байт"_s;
    case TStr::FirmwareNeedsConnection:
        return u"Считыватель не подключен: подключите его и нажмите кнопку ещё раз."_s;
    }
    // Reached for a number that has no case, such as 139, which lies in a gap of the enum and can
    // only come from a cast. The caller gets a null string, not an error.
    return QString();
}

// Guards the table returned by Overrides(). Lookups share it, and a change takes it alone. The
// functions below hold it only for one table operation and never while calling the redirection.
QReadWriteLock overridesLock;
QHash<int, QString> &Overrides()
{
    // Built on the first call. C++ makes that initialisation safe between threads, which matters
    // because two first lookups can arrive together, both holding only the shared lock.
    static QHash<int, QString> overrides;
    return overrides;
}

// Null means that no redirection is installed. Being atomic, it can be read by Str without taking
// overridesLock.
std::atomic<TStringRedirect> redirect{nullptr};

} // namespace

// A replacement counts even when its text is empty, because what decides is whether an entry
// exists. After SetString(101, "Connect") the entry Connect gives "Connect"; after
// SetStringEntry(101, std::nullopt) it goes on to the redirection and then to "Подключить".
QString Str(TStr id)
{
    // StringEntry has released the lock by the time it returns, so nothing is locked during the
    // steps below.
    if (std::optional<QString> direct = StringEntry(int(id)))
        return *direct;
    // The pointer is loaded once into a local, so the one tested is the one called, even if
    // another thread clears it in between. The function must not call Str for the same number
    // while that entry has no direct text: it would be entered again without end.
    if (const TStringRedirect r = redirect.load()) {
        if (std::optional<QString> found = r(int(id)))
            return *found;
    }
    return BuiltIn(id);
}

// The text is wrapped into an optional that holds a value, so this call can set an entry to an
// empty text but cannot remove it. Removing takes SetStringEntry with nullopt.
void SetString(int id, const QString &text)
{
    SetStringEntry(id, text);
}

// Returns a copy of its own, which stays valid when the entry is later replaced or removed. The
// cost is small, since QString shares its characters until one side changes them.
std::optional<QString> StringEntry(int id)
{
    QReadLocker lock(&overridesLock);
    // The const lookup matters: Overrides() gives a non-const hash, on which plain find may detach
    // its data, a change that the shared lock does not cover.
    const auto it = Overrides().constFind(id);
    if (it == Overrides().constEnd())
        return std::nullopt;
    // The result is built before the lock's destructor runs, so the iterator is not used after
    // another thread may change the hash.
    return *it;
}

// Takes exactly what StringEntry returns, so a saved state can be put back whether or not the
// entry had a replacement. Setting an entry again overwrites the earlier text, and removing one
// that is absent does nothing. The number is not checked against the enum.
void SetStringEntry(int id, const std::optional<QString> &text)
{
    // Exclusive, because an insertion can move the whole table while a lookup would be walking it.
    QWriteLocker lock(&overridesLock);
    if (text)
        Overrides().insert(id, *text);
    else
        Overrides().remove(id);
}

void SetStringRedirect(TStringRedirect r)
{
    // Replaces whatever was installed, and null uninstalls it. The store does not wait for a
    // thread that has already loaded the old pointer, so the old function may still be running
    // when this returns.
    redirect.store(r);
}

QStringList StringNames()
{
    // Works because the header registers the enum with Q_ENUM_NS inside a Q_NAMESPACE. A new
    // enumerator shows up in the list without any change here.
    const QMetaEnum names = QMetaEnum::fromType<TStr>();
    QStringList out;
    for (int i = 0; i < names.keyCount(); ++i)
        out << QString::fromLatin1(names.key(i));
    return out;
}

// The name must match exactly, including case: "AppCaption" gives 100, "appcaption" gives nullopt.
std::optional<int> StringNumber(const QString &name)
{
    bool ok = false;
    // Success is told by the flag, not by the returned number. A character outside Latin-1 becomes
    // "?", which no enumerator contains, so such a name is simply not found. The temporary byte
    // array lives until the end of the statement, long enough for the pointer taken from it.
    const int value = QMetaEnum::fromType<TStr>().keyToValue(name.toLatin1().constData(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString NotHexDigitText(QStringView text)
{
    // A negative index means that there is nothing to report.
    const qsizetype at = FirstNonHexDigit(text);
    if (at < 0)
        return QString();
    // The index counts from 0 and the message from 1: in "12G4" the index is 2, and the text names
    // "G" at position 3. The wording comes through Str, so a replacement applies here too and
    // needs both markers, %1 for the character and %2 for the position.
    return Str(TStr::NotHexDigit).arg(text[at]).arg(at + 1);
}

} // namespace tl
