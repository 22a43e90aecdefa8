#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace tl {

// The string table's entry names are known at run time (language files link entries by name).
Q_NAMESPACE

// The program's string table: every user-facing text the program shows is an entry
// here, looked up by number, so a language file can replace it by that number.
// Keep each area's entries in its own block of numbers.
enum class TStr : int {
    // 100..199: connection and request composition
    AppCaption = 100,
    Connect = 101,
    Disconnect = 102,
    NotConnected = 103,
    BadCommand = 104,
    CommandSent = 105,
    PortNotSelected = 106,
    PortOpenError = 107,
    DevInfoReadFailed = 108,
    DataReadDone = 109,
    DataWrittenDone = 110,
    ModeConnectedText = 111,
    ModeExchangeText = 112,
    FirmwareUpdateStart = 113,
    FirmwareUpdateEnd = 114,
    FirmwareConfirm = 115,
    ReadBackMismatch = 116,
    UploadFailed = 117,
    UploadDone = 118,
    ExtendedModeSuffix = 119,
    PortAccessDenied = 120, // %1 the port, %2 the group that owns it
    NoAnswer = 121,
    CloseDuringExchange = 122,
    NotHexDigit = 123,     // %1 the character, %2 its position (from 1)
    UnfinishedWrite = 124, // %1 when it started, %2 what it wrote from, %3 what the reader took, %4 the whole write
    WriteTookNothing = 125,
    WriteSourceWindow = 126,
    PortBusy = 127,              // %1 the port
    JournalNotSaved = 128,       // %1 why the write journal could not be saved
    JournalQuestion = 129,       // %1 the same
    WritingWithoutJournal = 130, // %1 the same
    OddHexDigits = 131,          // %1 the field's caption, %2 how many digits it holds
    BlockOptions = 132,          // the names of written blocks in messages
    BlockSound = 133,            // %1 the scenario number
    BlockLight = 134,            // %1 the scenario number
    BlockMemory = 135,           // %1 the address
    BlockSamples = 136,          // %1..%2 the addresses in hex
    ReaderUnplugged = 137,       // %1 the port
    ReaderUnpluggedStatus = 138,

    // A reader's snapshot before a write.
    SnapshotNotSaved = 140,       // %1 why the snapshot of the reader could not be saved
    SnapshotQuestion = 141,       // %1 the same
    WritingWithoutSnapshot = 142, // %1 the same
    SnapshotNothingRead = 143,
    WriteSourceSnapshot = 144, // %1 the snapshot's file
    RestoreQuestion = 145,     // %1 when the snapshot was taken
    SnapshotDoesNotFit = 146,  // %1 the snapshot's file
    FolderNotCreated = 147,    // %1 the folder

    // 200..299: answer decoding and response handling
    AnsBadCrcOrLength = 200,
    AnsFileOpened = 201,
    AnsFileClosed = 202,
    AnsDataWritten = 203,
    AnsFirmwareReset = 204,
    AnsDevInfoRead = 205,
    AnsSettingsApplied = 206,
    AnsFileOpenError = 207,
    AnsFileCloseError = 208,
    AnsWriteError = 209,
    AnsReadError = 210,
    AnsFirmwareResetError = 211,
    AnsDevInfoError = 212,
    AnsRestartError = 213,
    AnsUnknownCommand = 214,
    AnsDataRead = 215,
    AnsBadDataRead = 216,

    // 300..399: settings and settings files
    OptInterfaceType = 300,
    OptUSB = 301,
    OptLengthOfSendingWiegand = 302,
    OptReversibleWiegand = 303,
    OptTransparentModeWiegand = 304,
    OptZVBFormatForHID = 305,
    OptTypeOfCard = 306,
    OptHashingTheSerialNumber = 307,
    OptIRSensor = 308,
    OptVolume = 309,
    OptBrightness = 310,
    OptAutoDisplayModeByLight = 311,
    OptAutoDisplayModeBySound = 312,
    OptCardReaderMode = 313,
    OptAutoRepeatPeriod = 314,
    UnsupportedDevice = 320,
    SaveToTitle = 321,
    LoadFromTitle = 322,
    FileOverwriteConfirm = 323,   // %1 the file's full name
    FileSaveError = 324,          // %1 the file's name, %2 the reason
    FileLoadError = 325,          // %1 the file's name, %2 the reason
    SettingsFilePartlyRead = 326, // %1 the file's name, %2 what was skipped or stopped the read
    // Why the settings-file reader skipped an element or stopped.
    SetFileElementAt = 327,   // %1 the tag, %2 the line
    SetFileElementIdAt = 328, // %1 the tag, %2 its ID, %3 the line
    SetFileNoSuchOption = 329,
    SetFileOptionDigits = 330, // %1 the number of hex digits, %2 the text found
    SetFileNoSuchColour = 331,
    SetFileBadColour = 332, // %1 the text found, %2 the element
    SetFileNotSoundScen = 333,
    SetFileNotSettingsElement = 334,
    SetFileTooDeep = 335,   // %1 the levels, %2 the line
    SetFileWrongRoot = 336, // %1 the root element's name
    SetFileNoRoot = 337,
    SetFileSkipped = 338,
    SetFileMoreSkipped = 339,       // %1 how many more
    SetFileOptionOutOfRange = 340,  // %1 the option's key, %2 its caption, %3 the value, %4 min, %5 max
    SetFileColourOutOfRange = 341,  // %1 the colour's ID, %2 the value
    SetFileTooManyAttributes = 342, // %1 the most attributes, %2 the line
    SetFileDoctype = 343,           // %1 the line

    // 400..499: indication, scenarios and scenario files
    // Names of light scenarios 1..20, consecutive: LightScenName1 + (n - 1).
    LightScenName1 = 400,
    LightScenName2 = 401,
    LightScenName3 = 402,
    LightScenName4 = 403,
    LightScenName5 = 404,
    LightScenName6 = 405,
    LightScenName7 = 406,
    LightScenName8 = 407,
    LightScenName9 = 408,
    LightScenName10 = 409,
    LightScenName11 = 410,
    LightScenName12 = 411,
    LightScenName13 = 412,
    LightScenName14 = 413,
    LightScenName15 = 414,
    LightScenName16 = 415,
    LightScenName17 = 416,
    LightScenName18 = 417,
    LightScenName19 = 418,
    LightScenName20 = 419,
    SoundScenName = 420, // followed by the number
    BadScenFile = 421,
    StandardSoundInvalid = 423,
    ScenStepsCount = 424, // %1 steps in use, %2 steps possible
    ScenErrorTitle = 425,
    ScenRepairQuestion = 426,
    ScenStep = 427,            // followed by the step's number, or "_" for none
    LightStepOutOfRange = 428, // %1 the scenario, %2 the step, %3 its colour as H,S,V

    // 500..599: sound
    SoundCannotOpen = 500,
    SoundZeroBlockSize = 501,
    SoundZeroPeak = 502,
    SoundZeroPeriod = 503,
    SoundUploadTooHigh = 504,   // %1 bytes, %2 the address, decimal and hex
    SoundSourceAmplitude = 505, // %1 min, %2 max
    SoundUploadNotConnected = 506,
    SoundUploadExchanging = 507,
    SoundUploadRunning = 508,
    SoundTextFileFailed = 509, // %1 file, %2 reason
    SoundUploadStatus = 510,   // %1 percent
    // The sound page's report: a WAV file's header, line by line (%1 the value).
    SoundWavFormat = 511,
    SoundWavAudioFormat = 512,
    SoundWavChannels = 513,
    SoundWavSampleRate = 514,
    SoundWavByteRate = 515,
    SoundWavBlockSize = 516,
    SoundWavBitsPerSample = 517,
    SoundWavDataBytes = 518,
    SoundSampleCount = 519,    // %1 samples
    SoundFromWav = 520,        // %1 points, %2 .. %3 the amplitude
    SoundFromSin = 521,        // %1 points, %2 the period, %3 its frequency in Hz, %4 .. %5 the amplitude
    SoundTextFileWrite = 522,  // %1 the file
    SoundUploadLine = 523,     // %1 bytes, %2 the address, decimal and hex
    SoundUploadProgress = 524, // %1 bytes written, %2 bytes in all

    // 600..699: device discovery and firmware
    FirmwareNeedsConnection = 600,
    FirmwareDiskMode = 601,

    // 700..799: how a job ended, where no job words it more precisely
    OutcomeOk = 700,
    OutcomeBadAnswer = 701,
    OutcomeRefused = 702, // %1 the reader's answer code in hex
    OutcomePortGone = 703,
    OutcomeNotConnected = 704,
    OutcomeCancelled = 705,

    // 900..999: language files
    LngFileReadError = 900, // %1 the file, %2 the reason
};
Q_ENUM_NS(TStr)

// The text of an entry: the text the entry refers to directly if it has one; else, while
// a redirection is installed, what the redirection finds for its number; else the
// built-in text.
QString Str(TStr id);
// Makes an entry refer directly to a text (language files).
void SetString(int id, const QString &text);

// An entry's identity: the text it refers to directly, or nullopt for the table's own
// text. Saving and giving it back undoes a replacement.
std::optional<QString> StringEntry(int id);
void SetStringEntry(int id, const std::optional<QString> &text);

// Consulted by Str for entries without a direct text; nullopt lets the table answer.
// May be called from any thread; installing and removing happen before other threads
// start or after they end.
using TStringRedirect = std::optional<QString> (*)(int id);
void SetStringRedirect(TStringRedirect redirect);

// The entries' names ("AppCaption"), in the order they are declared, and the number of a name.
QStringList StringNames();
std::optional<int> StringNumber(const QString &name);

// The reason hex text cannot become bytes for the reader (NotHexDigit for its first
// character that is not a hex digit); empty when every character is one.
QString NotHexDigitText(QStringView text);

} // namespace tl
