#pragma once

#include <QList>
#include <QWidget>

namespace tl {

// The sound levels about to be uploaded, drawn as a wave: the samples that fit in the
// reader's memory from the chosen address in the text colour, the rest in red behind a
// line where memory ends, with a caption saying where the levels come from and how many fit.
class TSampleWaveView : public QWidget
{
    Q_OBJECT
    // The caption's texts, replaced by a language file: %1 samples fitting of %2.
    Q_PROPERTY(QString WavText READ WavText WRITE SetWavText)
    Q_PROPERTY(QString SineText READ SineText WRITE SetSineText)
    Q_PROPERTY(QString FitText READ FitText WRITE SetFitText)
    Q_PROPERTY(QString NoneText READ NoneText WRITE SetNoneText)
public:
    enum TSource { None, Wav, Sine };
    explicit TSampleWaveView(QWidget *parent = nullptr);

    void SetLevels(TSource source, const QList<quint16> &levels, qint64 address);
    TSource Source() const { return From; }
    const QList<quint16> &Levels() const { return Samples; }
    qint64 Address() const { return Start; }
    // The caption as drawn (and read by screen readers as the description).
    QString Caption() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QString WavText() const { return WavCaption; }
    void SetWavText(const QString &text);
    QString SineText() const { return SineCaption; }
    void SetSineText(const QString &text);
    QString FitText() const { return FitCaption; }
    void SetFitText(const QString &text);
    QString NoneText() const { return NoneCaption; }
    void SetNoneText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Changed();

    TSource From = None;
    QList<quint16> Samples;
    qint64 Start = 0;
    QString WavCaption;
    QString SineCaption;
    QString FitCaption;
    QString NoneCaption;
};

} // namespace tl
