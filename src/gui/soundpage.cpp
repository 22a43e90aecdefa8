/*
 * Turns a WAV file or a generated sine into 16-bit levels, previews them as a wave, and on request
 * saves them as text and uploads them to the reader. Both write handlers take the numbers from
 * Fields(), build a list of levels and hand it to Output(), which starts a job on the controller.
 * From then on the controller's signals drive the page: block progress moves the figures and the
 * bar, and the end of the action with the job's id closes the upload. UploadRunning gates both, so
 * progress that arrives while the page has no upload under way changes nothing. Edits to the sound
 * fields only restart a timer, and its timeout redraws the preview.
 */
#include "soundpage.h"

#include "control/readercontroller.h"
#include "guiprompter.h"
#include "lang/strings.h"
#include "memo.h"
#include "namedwidgets.h"
#include "samplewaveview.h"
#include "sound/samples.h"
#include "sound/wavfile.h"
#include "util/hexutil.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// One list serves both the sound chooser and the text file chooser, which is why it mixes wav with
// txt and log. The two calls differ in the suffix and the last flag they pass along.
const QString FileFilter = u"wav files (*.wav);;all files (*);;text files (*.txt);;log files (*.log)"_s;

// The widget is made without a parent. It gets its owner when the page's grid, or a row layout put
// into that grid, takes it in, so a widget made here has to be added to a layout.
template <typename T, typename... Args> T *Named(const QString &objectName, Args &&...args)
{
    auto *w = new T(std::forward<Args>(args)...);
    w->setObjectName(objectName);
    return w;
}

// The path with its extension replaced by ".log", or ".log" appended when it has none.
QString LogFileFor(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(u'.');
    // Only the file name is searched, so dots in folder names do not count: "/a.b/tone" gives
    // "/a.b/tone.log" and "/a.b/tone.wav" gives the same. A dot in first place is not taken for an
    // extension either: ".wav" becomes ".wav.log".
    const QString stem = dot > 0 ? name.left(dot) : name;
    return path.left(path.size() - name.size()) + stem + u".log"_s;
}

} // namespace

TSoundPage::TSoundPage(TReaderController &controller, TGuiPrompter &prompter, QWidget *parent)
    : QWidget(parent), Ctl(controller), Prompter(prompter)
{
    setObjectName(u"pVoice"_s);
    // Has to come before the connections, which use the widget pointers it fills in.
    CreateControls();
    connect(B_selectSNDfile, &QToolButton::clicked, this, &TSoundPage::B_selectSNDfileClick);
    connect(B_writeSNDfile, &QPushButton::clicked, this, &TSoundPage::B_writeSNDfileClick);
    connect(B_writeSNDsin, &QPushButton::clicked, this, &TSoundPage::B_writeSNDsinClick);
    connect(B_selectLogfile, &QToolButton::clicked, this, &TSoundPage::B_selectLogfileClick);
    connect(&Ctl, &TReaderController::BlockProgressed, this, &TSoundPage::ShowProgress);
    // The upload is a job: its one outcome ends the bar.
    connect(&Ctl, &TReaderController::ActionEnded, this,
            [this](quint32 id, TReaderStates::TAction, bool ok, const QString &message) {
                // The signal carries the outcomes of other actions too, so the id picks out this
                // page's job. UploadJob is null until the first accepted upload.
                if (UploadJob && id == UploadJob->Id())
                    UploadFinished(ok, message);
            });

    // The wave follows the fields: redrawn once typing pauses, not at every key.
    WaveTimer = new QTimer(this);
    // Each start() of a running timer begins the 150 ms anew, so a burst of key presses leads to
    // one redraw after the last of them.
    WaveTimer->setSingleShot(true);
    WaveTimer->setInterval(150);
    connect(WaveTimer, &QTimer::timeout, this, &TSoundPage::UpdateWave);
    for (QLineEdit *field : {E_SNDfile, E_snum, E_sndaddr, E_snul, E_smax, E_sinperiod})
        connect(field, &QLineEdit::textChanged, WaveTimer, qOverload<>(&QTimer::start));
    // The first picture is the sine, because the file button is still disabled here.
    UpdateWave();
}

TSoundPage::TSoundFields TSoundPage::Fields() const
{
    // The values are matched to TSoundFields by position: N, A, Z, P, Address. Swapping two of the
    // plain numbers would still compile, so keep this order in step with the struct. The sample
    // count is the one value clamped here.
    return {ClampSampleCount(IntFieldValue(E_snum->text(), 0)), IntFieldValue(E_smax->text(), DefaultAmplitude),
            IntFieldValue(E_snul->text(), DefaultZeroLevel), IntFieldValue(E_sinperiod->text(), DefaultSinPeriod),
            IntFieldValue(E_sndaddr->text(), DefaultSampleAddress)};
}

// Builds the levels with the same helpers and fields as the two write handlers. The enabled state
// of B_writeSNDfile doubles as the flag for a chosen WAV file, so anything that enables or
// disables that button also decides which source is drawn.
void TSoundPage::UpdateWave()
{
    // A direct call makes a redraw still waiting on the timer needless.
    WaveTimer->stop();
    const TSoundFields f = Fields();
    QList<quint16> levels;
    // Filled by the sine maker but not shown: the preview stays silent while the user is typing,
    // and the message comes when the write button is pressed.
    QString error;
    // A chosen WAV file is what "Записать в считыватель" sends; without one, the sine.
    if (B_writeSNDfile->isEnabled()) {
        TWaveHeader header;
        qint64 length = 0;
        QList<qint16> values;
        if (ReadWavHeader(E_SNDfile->text(), header, length) && header.BlockSize != 0 &&
            ReadWavSamples(E_SNDfile->text(), header.BlockSize, f.N, values)) {
            // When the file cannot be read or scaled, the levels stay empty and an empty list goes
            // to the view, which replaces the previous wave.
            const TScaledLevels scaled = ScaleWavSamples(values, f.A, f.Z);
            if (scaled.Ok)
                levels = scaled.Levels;
        }
        Wave->SetLevels(TSampleWaveView::Wav, levels, f.Address);
    } else {
        if (!MakeSinSamples(f.N, f.A, f.Z, f.P, levels, error))
            levels.clear();
        Wave->SetLevels(TSampleWaveView::Sine, levels, f.Address);
    }
}

void TSoundPage::CreateControls()
{
    auto *grid = new QGridLayout(this);
    // Column 3 takes the spare width, so captions, fields and figures in columns 0 to 2 stay
    // together at the left.
    grid->setColumnStretch(3, 1);

    // A file row: caption, "..." and the path right after it.
    auto fileRow = [grid](int r, const QString &labelName, const QString &caption, QToolButton *button,
                          QLineEdit *path) {
        auto *label = Named<QLabel>(labelName, caption);
        label->setBuddy(path);
        grid->addWidget(label, r, 0);
        button->setText(u"..."_s);
        // Dots alone would tell a screen reader nothing about which file the button chooses, so
        // the caption goes in front of them.
        button->setAccessibleName(caption + u" ..."_s);
        auto *line = new QHBoxLayout;
        line->addWidget(button);
        line->addWidget(path, 1);
        grid->addLayout(line, r, 1, 1, 3);
    };
    B_selectSNDfile = Named<QToolButton>(u"B_selectSNDfile"_s);
    E_SNDfile = Named<QLineEdit>(u"E_SNDfile"_s);
    fileRow(0, u"Label2"_s, u"Звук"_s, B_selectSNDfile, E_SNDfile);

    M_SNDinfo = Named<QPlainTextEdit>(u"M_SNDinfo"_s);
    M_SNDinfo->setReadOnly(true);
    M_SNDinfo->setAccessibleName(u"Отчёт"_s);
    M_SNDinfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    M_SNDinfo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    grid->addWidget(M_SNDinfo, 1, 0, 1, 4);
    grid->setRowStretch(1, 1);

    B_writeSNDfile = Named<QPushButton>(u"B_writeSNDfile"_s, u"Записать в считыватель"_s);
    // Stays off until B_selectSNDfileClick has read a header and obtained a sample count.
    B_writeSNDfile->setEnabled(false);
    grid->addWidget(B_writeSNDfile, 2, 0, 1, 3, Qt::AlignLeft);

    // Label, field, progress figure: one row each.
    auto row = [grid](int r, const QString &labelName, const QString &caption, QWidget *field, QWidget *value) {
        // Either widget may be null, but not both, or the caption has no buddy. The field goes to
        // column 1 and the progress figure to column 2; L_slen is passed as a field and so stands
        // in column 1.
        auto *label = Named<QLabel>(labelName, caption);
        label->setBuddy(field ? field : value);
        grid->addWidget(label, r, 0);
        if (field)
            grid->addWidget(field, r, 1);
        if (value)
            grid->addWidget(value, r, 2);
    };
    auto edit = [](const QString &name, const QString &text) {
        auto *e = Named<QLineEdit>(name, text);
        e->setFixedWidth(90);
        return e;
    };
    L_slen = Named<QLabel>(u"L_slen"_s); // empty until a sound is chosen
    row(3, u"Label3"_s, u"Длина"_s, L_slen, nullptr);
    E_snum = edit(u"E_snum"_s, QString());
    L_sndwrsnum = Named<QLabel>(u"L_sndwrsnum"_s);
    row(4, u"Label4"_s, u"Число сэмплов"_s, E_snum, L_sndwrsnum);
    // The starting text comes from InitialSampleAddress, while Fields() passes another constant,
    // DefaultSampleAddress, when it reads this field back.
    E_sndaddr = edit(u"E_sndaddr"_s, QString::number(InitialSampleAddress));
    L_sndwraddr = Named<QLabel>(u"L_sndwraddr"_s);
    row(5, u"Label5"_s, u"Адрес"_s, E_sndaddr, L_sndwraddr);
    E_snul = edit(u"E_snul"_s, QString::number(DefaultZeroLevel));
    row(6, u"Label9"_s, u"Уровень 0"_s, E_snul, nullptr);
    E_smax = edit(u"E_smax"_s, QString::number(DefaultAmplitude));
    row(7, u"Label8"_s, u"Амплитуда"_s, E_smax, nullptr);
    E_sinperiod = edit(u"E_sinperiod"_s, QString::number(DefaultSinPeriod));
    row(8, u"Label7"_s, u"Период sin"_s, E_sinperiod, nullptr);
    // Room is reserved beforehand, so that figures gaining digits during an upload do not push the
    // bar beside them.
    for (QLabel *value : {L_sndwrsnum, L_sndwraddr})
        value->setMinimumWidth(60);

    // The upload's progress beside its figures: bytes written of the total.
    SndProgress = Named<QProgressBar>(u"SndProgress"_s);
    SndProgress->setRange(0, 1);
    SndProgress->setValue(0);
    SndProgress->setFormat(QString());
    SndProgress->setAccessibleName(u"Ход записи звука"_s);
    // Shown from the first upload on: before it there is nothing to show.
    SndProgress->hide();
    // Spans rows 4 and 5, next to both the sample and the address figures.
    grid->addWidget(SndProgress, 4, 3, 2, 1, Qt::AlignVCenter);

    B_writeSNDsin = Named<QPushButton>(u"B_writeSNDsin"_s, u"Записать в считыватель sin"_s);
    grid->addWidget(B_writeSNDsin, 9, 0, 1, 3, Qt::AlignLeft);
    CB_sndlog = Named<QCheckBox>(u"CB_sndlog"_s, u"Выгрузка в виде текста"_s);
    CB_sndlog->setChecked(true);
    grid->addWidget(CB_sndlog, 10, 0, 1, 3);
    CB_SNDnotwrite = Named<QCheckBox>(u"CB_SNDnotwrite"_s, u"Не писать в считыватель"_s);
    grid->addWidget(CB_SNDnotwrite, 11, 0, 1, 3);

    B_selectLogfile = Named<QToolButton>(u"B_selectLogfile"_s);
    E_SNDlogfile = Named<QLineEdit>(u"E_SNDlogfile"_s);
    fileRow(12, u"Label6"_s, u"Файл"_s, B_selectLogfile, E_SNDlogfile);

    Wave = new TSampleWaveView(this);
    grid->addWidget(Wave, 13, 0, 1, 4);
}

void TSoundPage::Report(const QString &text)
{
    // Texts carry the reader's CR LF line breaks; the last one ends the text.
    QString lines = text;
    lines.replace(u"\r\n"_s, u"\n"_s);
    // Only one line break is dropped: "a\r\nb\r\n" is appended as "a" and "b", while a text ending
    // in two breaks keeps an empty line.
    if (lines.endsWith(u'\n'))
        lines.chop(1);
    AppendLine(M_SNDinfo, lines);
}

void TSoundPage::Fail(const QString &text)
{
    Report(text);
    Prompter.Error(text);
}

void TSoundPage::B_selectSNDfileClick()
{
    // Switched off first, so that a cancelled choice, an unreadable file and a missing sample
    // count all leave it off. Only the last line of this method switches it on, which means that
    // cancelling also gives up the file chosen before.
    B_writeSNDfile->setEnabled(false);
    // Whatever the choice ends in, the wave shows what the buttons would send then.
    WaveTimer->start();
    const QString path = Prompter.ChooseDataFile({E_SNDfile->text(), FileFilter, u"wav"_s, true});
    if (path.isEmpty())
        return;
    Report(path);
    E_SNDfile->setText(path);
    // Replaces the text file's path at each choice of a sound, including one picked by hand with
    // B_selectLogfile.
    E_SNDlogfile->setText(LogFileFor(path));
    TWaveHeader header;
    qint64 length = 0;
    if (!ReadWavHeader(E_SNDfile->text(), header, length)) {
        Report(Str(TStr::SoundCannotOpen));
        return;
    }
    Report(GetWavInfoStr(header));
    const std::optional<qint64> n = WavSampleCount(header, length);
    if (!n) {
        Fail(Str(TStr::SoundZeroBlockSize));
        return;
    }
    Report(Str(TStr::SoundSampleCount).arg(*n));
    E_snum->setText(QString::number(*n));
    // Two per sample, the size of one quint16 level: 1000 samples are shown as 2000.
    ShowValue(L_slen, QString::number(2 * *n));
    B_writeSNDfile->setEnabled(true);
}

void TSoundPage::B_writeSNDfileClick()
{
    // The path comes from the field, which can be edited after the choice, so the header is read
    // again rather than kept from B_selectSNDfileClick.
    const QString path = E_SNDfile->text();
    TWaveHeader header;
    qint64 length = 0;
    if (!ReadWavHeader(path, header, length)) {
        Report(Str(TStr::SoundCannotOpen));
        return;
    }
    // The file may have changed since it was chosen.
    if (header.BlockSize == 0) {
        Fail(Str(TStr::SoundZeroBlockSize));
        return;
    }
    const TSoundFields f = Fields();
    const int n = f.N, a = f.A, z = f.Z;
    // The bounds are worked out in 64 bits, so extreme numbers in the fields cannot overflow an
    // int. A zero level of 500 with an amplitude of 200 is reported as 300 to 700.
    Report(Str(TStr::SoundFromWav).arg(n).arg(qint64(z) - a).arg(qint64(z) + a));
    QList<qint16> values;
    if (!ReadWavSamples(path, header.BlockSize, n, values)) {
        Report(Str(TStr::SoundCannotOpen));
        return;
    }
    const TScaledLevels scaled = ScaleWavSamples(values, a, z);
    // Reported before the result is checked, so the source's own range is in the memo even when
    // the scaling is refused.
    Report(Str(TStr::SoundSourceAmplitude).arg(scaled.Min).arg(scaled.Max));
    if (!scaled.Ok) {
        Fail(scaled.Error);
        return;
    }
    Output(scaled.Levels);
}

void TSoundPage::B_writeSNDsinClick()
{
    const TSoundFields f = Fields();
    const int n = f.N, a = f.A, z = f.Z, p = f.P;
    QList<quint16> levels;
    QString error;
    // The report after this check divides by p and so relies on a zero period having been refused
    // here. The quotient is the tone's frequency: a rate of 8000 with a period of 8 samples would
    // read 1000.
    if (!MakeSinSamples(n, a, z, p, levels, error)) {
        Fail(error);
        return;
    }
    Report(Str(TStr::SoundFromSin).arg(n).arg(p).arg(SamplePlaybackRate / p).arg(qint64(z) - a).arg(qint64(z) + a));
    Output(levels);
}

void TSoundPage::B_selectLogfileClick()
{
    const QString path = Prompter.ChooseDataFile({E_SNDlogfile->text(), FileFilter, u"txt"_s, false});
    if (!path.isEmpty())
        E_SNDlogfile->setText(path);
}

// The two steps are independent: a text file that cannot be written is reported, and the upload
// still goes ahead. With both boxes set against them, neither step runs.
void TSoundPage::Output(const QList<quint16> &levels)
{
    const qint64 address = Fields().Address;
    if (CB_sndlog->isChecked()) {
        const QString path = E_SNDlogfile->text();
        Report(Str(TStr::SoundTextFileWrite).arg(path));
        QString error;
        // A file that could not be written must not look as if it had been.
        if (!WriteSamplesToText(path, levels, levels.size(), &error))
            Report(Str(TStr::SoundTextFileFailed).arg(path, error));
    }
    if (CB_SNDnotwrite->isChecked())
        return;
    const QByteArray bytes = LevelsToBytes(levels);
    QString error;
    // The range is checked while the address is still 64 bits wide. The cast to quint32 for
    // StartUpload would turn a negative or too large address into a different one.
    if (!CheckUploadRange(address, bytes.size(), error)) {
        Fail(error);
        return;
    }
    Report(UploadLine(bytes.size(), address));
    // A job like every write: journalled before its first piece, so an upload cut off half
    // way is told at the next connection.
    const std::shared_ptr<TReaderJob> job = Ctl.StartUpload(quint32(address), bytes);
    if (job->IsFinished()) {
        // Refused before anything went out: the outcome says why (its box too, when the
        // journal record could not be saved). An upload under way goes on.
        Report(job->Outcome().Message);
        return;
    }
    // Set together, before the ShowProgress call below: that method returns at once unless
    // UploadRunning is true, and it reads UploadTotal. UploadFinished later needs UploadStart for
    // the closing address.
    UploadJob = job;
    UploadRunning = true;
    UploadTotal = bytes.size();
    UploadStart = address;
    SetBarFailed(false);
    SndProgress->show();
    // A range of 0..0 would make the bar a busy indicator: an empty upload counts as one step.
    SndProgress->setRange(0, int(qMax<qint64>(UploadTotal, 1)));
    SndProgress->setValue(0);
    // Puts the start address and a count of zero on show and sends the first status text, without
    // waiting for the first block.
    ShowProgress(quint32(address), 0);
}

void TSoundPage::ShowProgress(quint32 address, quint32 count)
{
    if (!UploadRunning)
        return;
    ShowValue(L_sndwraddr, QString::number(address));
    ShowValue(L_sndwrsnum, QString::number(count));
    SndProgress->setValue(int(count));
    SndProgress->setFormat(Str(TStr::SoundUploadProgress).arg(count).arg(UploadTotal));
    // Widened before multiplying, since count * 100 would wrap in 32 bits from about 43 million
    // bytes on. 512 of 2048 bytes give 25; an empty upload gives 0 instead of a division by zero.
    const int percent = UploadTotal > 0 ? int(qint64(count) * 100 / UploadTotal) : 0;
    Q_EMIT UploadStatusChanged(Str(TStr::SoundUploadStatus).arg(percent));
}

void TSoundPage::UploadFinished(bool ok, const QString &message)
{
    if (!UploadRunning)
        return;
    // Cleared before anything is shown, so later progress signals cannot overwrite the closing
    // figures.
    UploadRunning = false;
    Report(message);
    if (ok) {
        // The figures end as the bar does: every byte written, up to the address after them.
        ShowValue(L_sndwraddr, QString::number(UploadStart + UploadTotal));
        ShowValue(L_sndwrsnum, QString::number(UploadTotal));
        SndProgress->setValue(SndProgress->maximum());
        SndProgress->setFormat(Str(TStr::SoundUploadProgress).arg(UploadTotal).arg(UploadTotal));
    } else {
        SetBarFailed(true);
        // The bar is left where it stopped, and its value supplies the count in the text: the
        // bytes last reported as written, out of the total.
        SndProgress->setFormat(Str(TStr::UploadFailed) + u": "_s +
                               Str(TStr::SoundUploadProgress).arg(SndProgress->value()).arg(UploadTotal));
    }
    Q_EMIT UploadStatusChanged(QString());
}

void TSoundPage::SetBarFailed(bool failed)
{
    QPalette palette = SndProgress->palette();
    // The normal colour is taken from the page's palette, because the bar's own may still hold the
    // red of the previous upload.
    palette.setColor(QPalette::Highlight, failed ? QColor(Qt::red) : this->palette().color(QPalette::Highlight));
    SndProgress->setPalette(palette);
}

} // namespace tl
