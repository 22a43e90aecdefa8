#pragma once

#include "indication/scentimeline.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>

class QTimer;
class QToolButton;

namespace tl {

// A swatch that plays a light scenario as the reader will show it, with a play/stop
// button. The scenario comes from a source the owner gives; the owner calls Refresh
// whenever it may have changed, and the swatch follows at once, keeping its place in
// time. Its timer runs only while playing and wakes only when the colour changes.
class TScenPreview : public QWidget
{
    Q_OBJECT
    // The button's two captions, replaced by a language file.
    Q_PROPERTY(QString PlayText READ PlayText WRITE SetPlayText)
    Q_PROPERTY(QString StopText READ StopText WRITE SetStopText)
public:
    explicit TScenPreview(QWidget *parent = nullptr);

    void SetSource(std::function<TLightScen()> source);
    // Reads the scenario from the source again.
    void Refresh();
    void Play();
    void Stop();
    // Back to the start of the scenario (playing goes on when it was on).
    void Rewind();
    bool Playing() const { return IsPlaying; }
    // The colour on the swatch now and the frame it belongs to.
    TColor ShownColor() const { return Shown; }
    const TScenFrame &Frame() const { return Current; }
    const TScenTimeline &Timeline() const { return Line; }
    // The swatch (accessible as a graphic) and the button.
    QWidget *Swatch() const { return SwatchArea; }
    QToolButton *PlayButton() const { return Button; }

    QString PlayText() const { return PlayCaption; }
    void SetPlayText(const QString &text);
    QString StopText() const { return StopCaption; }
    void SetStopText(const QString &text);

Q_SIGNALS:
    void PlayingChanged(bool playing);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Show(qint64 ms);
    void ShowColor(TColor color);
    void UpdateButton();

    std::function<TLightScen()> Source;
    TScenTimeline Line;
    TScenFrame Current;
    TColor Shown = 0;
    QElapsedTimer Clock;
    QTimer *Tick = nullptr;
    QWidget *SwatchArea = nullptr;
    QToolButton *Button = nullptr;
    QString PlayCaption;
    QString StopCaption;
    bool IsPlaying = false;
};

} // namespace tl
