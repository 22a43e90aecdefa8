#pragma once

#include <QList>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace tl {

class TGuiPrompter;
class TReaderController;
class TReaderJob;
class TSampleWaveView;

// The "Звук" page: a row of sound levels made from a WAV file or a sine, saved as a
// text file and written into reader memory by the link's block writes. The fields are
// read afresh at every press; the report memo only grows.
class TSoundPage : public QWidget
{
    Q_OBJECT
public:
    TSoundPage(TReaderController &controller, TGuiPrompter &prompter, QWidget *parent = nullptr);

    // The buttons' handlers.
    void B_selectSNDfileClick();
    void B_writeSNDfileClick();
    void B_writeSNDsinClick();
    void B_selectLogfileClick();

    // True from an accepted upload until the link reports its end.
    bool Uploading() const { return UploadRunning; }
    // The levels about to be uploaded, drawn; redrawn when the fields change.
    TSampleWaveView *Wave = nullptr;
    void UpdateWave();

Q_SIGNALS:
    // What the status line shows of the upload under way; empty when it has ended.
    void UploadStatusChanged(const QString &text);

private:
    // The numbers in the fields, as an upload takes them.
    struct TSoundFields
    {
        int N; // samples
        int A; // amplitude
        int Z; // zero level
        int P; // sine period
        qint64 Address;
    };
    TSoundFields Fields() const;
    void CreateControls();
    void Report(const QString &text);
    // An error both in the report and in a box: nothing is sent after it.
    void Fail(const QString &text);
    // The text file and the upload, the same for both sources of levels.
    void Output(const QList<quint16> &levels);
    void ShowProgress(quint32 address, quint32 count);
    void UploadFinished(bool ok);
    void SetBarFailed(bool failed);

    TReaderController &Ctl;
    TGuiPrompter &Prompter;
    bool UploadRunning = false;
    qint64 UploadTotal = 0;
    qint64 UploadStart = 0;                // the address the upload began at
    std::shared_ptr<TReaderJob> UploadJob; // the last upload, journalled as a write; held until the next

    QLineEdit *E_SNDfile = nullptr;
    QToolButton *B_selectSNDfile = nullptr;
    QPlainTextEdit *M_SNDinfo = nullptr;
    QPushButton *B_writeSNDfile = nullptr;
    QLabel *L_slen = nullptr;
    QLineEdit *E_snum = nullptr;
    QLabel *L_sndwrsnum = nullptr;
    QLineEdit *E_sndaddr = nullptr;
    QLabel *L_sndwraddr = nullptr;
    QLineEdit *E_snul = nullptr;
    QLineEdit *E_smax = nullptr;
    QLineEdit *E_sinperiod = nullptr;
    QPushButton *B_writeSNDsin = nullptr;
    QCheckBox *CB_sndlog = nullptr;
    QCheckBox *CB_SNDnotwrite = nullptr;
    QToolButton *B_selectLogfile = nullptr;
    QLineEdit *E_SNDlogfile = nullptr;
    QProgressBar *SndProgress = nullptr;
    QTimer *WaveTimer = nullptr;
};

} // namespace tl
