#include "scenpreview.h"

#include "colorbutton.h"
#include "graphicaccess.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// The painted colour field; its colour is its palette's window colour.
class TSwatchArea : public QWidget
{
public:
    explicit TSwatchArea(QWidget *parent) : QWidget(parent)
    {
        setMinimumSize(48, 24);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        MarkAsGraphic(this);
    }
    QColor Fill;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setBrush(Fill);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

TScenPreview::TScenPreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"ScenPreview"_s);
    PlayCaption = u"Пуск"_s;
    StopCaption = u"Стоп"_s;
    auto *area = new TSwatchArea(this);
    area->setObjectName(u"ScenPreviewSwatch"_s);
    SwatchArea = area;
    Button = new QToolButton(this);
    Button->setObjectName(u"ScenPreviewPlay"_s);
    Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Button->setFocusPolicy(Qt::StrongFocus);
    Tick = new QTimer(this);
    Tick->setSingleShot(true);
    Tick->setTimerType(Qt::PreciseTimer);
    connect(Tick, &QTimer::timeout, this, [this] { Show(Clock.elapsed()); });
    connect(Button, &QToolButton::clicked, this, [this] { IsPlaying ? Stop() : Play(); });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SwatchArea, 1);
    layout->addWidget(Button);
    setAccessibleName(u"Предпросмотр сценария"_s);
    SwatchArea->setAccessibleName(u"Предпросмотр сценария"_s);
    UpdateButton();
    ShowColor(0);
}

void TScenPreview::SetSource(std::function<TLightScen()> source)
{
    Source = std::move(source);
    Refresh();
}

void TScenPreview::Refresh()
{
    Line = Source ? TScenTimeline(Source()) : TScenTimeline();
    if (IsPlaying)
        Show(Clock.elapsed());
    else
        ShowColor(Line.Still());
}

void TScenPreview::Play()
{
    if (IsPlaying)
        return;
    IsPlaying = true;
    Clock.start();
    UpdateButton();
    Q_EMIT PlayingChanged(true);
    Show(0);
}

void TScenPreview::Stop()
{
    Tick->stop();
    if (!IsPlaying)
        return;
    IsPlaying = false;
    Current = TScenFrame{};
    ShowColor(Line.Still());
    UpdateButton();
    Q_EMIT PlayingChanged(false);
}

void TScenPreview::Rewind()
{
    if (IsPlaying) {
        Clock.start();
        Show(0);
    }
}

void TScenPreview::Show(qint64 ms)
{
    Current = Line.At(ms);
    if (Current.Ended) {
        // Played to its end (or there is nothing to play): the swatch rests.
        Stop();
        return;
    }
    ShowColor(Current.Color);
    // Wake when this colour ends, not before.
    Tick->start(int(std::clamp<qint64>(Current.Until - Clock.elapsed(), 0, 1'000'000)));
}

void TScenPreview::ShowColor(TColor color)
{
    Shown = color;
    auto *area = static_cast<TSwatchArea *>(SwatchArea);
    area->Fill = ToQColor(color);
    area->update();
    // A screen reader reads the colour as the colour fields show it.
    SwatchArea->setAccessibleDescription(ColorToRGBText(color) + u" %"_s + ColorToHSVText(color));
}

void TScenPreview::SetPlayText(const QString &text)
{
    PlayCaption = text;
    UpdateButton();
}

void TScenPreview::SetStopText(const QString &text)
{
    StopCaption = text;
    UpdateButton();
}

void TScenPreview::showEvent(QShowEvent *event)
{
    UpdateButton();
    QWidget::showEvent(event);
}

void TScenPreview::UpdateButton()
{
    Button->setText(IsPlaying ? StopCaption : PlayCaption);
    // The icon is looked up in the icon theme, which takes a while the first time: not
    // before the preview is first shown, so a hidden one costs the window's start nothing.
    // Until then a blank icon gives the button the size it will have.
    if (isVisible()) {
        Button->setIcon(style()->standardIcon(IsPlaying ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    } else if (Button->icon().isNull()) {
        QPixmap blank(1, 1);
        blank.fill(Qt::transparent);
        Button->setIcon(QIcon(blank));
    }
    Button->setAccessibleName(Button->text());
}

} // namespace tl
