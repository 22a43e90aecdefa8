/*
 * Draws a list of sound levels as a wave with a caption above it. SetLevels and the caption
 * setters store their values and call Changed, which refreshes the accessible description and
 * schedules a repaint. paintEvent then builds a TSampleWave for the current width and draws a line
 * through the samples when they are fewer than the pixels, or one bar per column otherwise.
 */
#include "samplewaveview.h"

#include "graphicaccess.h"
#include "sound/samplewave.h"

#include <QPainter>
#include <QPolygonF>

using namespace Qt::StringLiterals;

namespace tl {

TSampleWaveView::TSampleWaveView(QWidget *parent) : QWidget(parent)
{
    MarkAsGraphic(this);
    setObjectName(u"SampleWave"_s);
    WavCaption = u"Уровни из WAV-файла"_s;
    SineCaption = u"Синус"_s;
    FitCaption = u"в память считывателя входят %1 сэмплов из %2"_s;
    NoneCaption = u"Нет сэмплов"_s;
    setAccessibleName(u"Форма сигнала"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Changed();
}

void TSampleWaveView::SetLevels(TSource source, const QList<quint16> &levels, qint64 address)
{
    // An empty list counts as no source whatever the caller passed, so paintEvent stops before
    // scaling an empty wave.
    From = levels.isEmpty() ? None : source;
    Samples = levels;
    Start = address;
    Changed();
}

QString TSampleWaveView::Caption() const
{
    if (From == None)
        return NoneCaption;
    const QString source = From == Wav ? WavCaption : SineCaption;
    // arg fills the lowest-numbered marker first, so the fitting count goes to %1 and the total to
    // %2 wherever a translation puts them.
    return source + u": "_s + FitCaption.arg(FittingSampleCount(Start, Samples.size())).arg(Samples.size());
}

QSize TSampleWaveView::sizeHint() const
{
    return {400, minimumSizeHint().height()};
}

QSize TSampleWaveView::minimumSizeHint() const
{
    return {120, fontMetrics().height() * 5};
}

void TSampleWaveView::Changed()
{
    setAccessibleDescription(Caption());
    update();
}

void TSampleWaveView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Base));
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const int textHeight = fontMetrics().height();
    const QRect text = rect().adjusted(4, 1, -4, 0);
    painter.setPen(pal.color(QPalette::Text));
    painter.drawText(QRect(text.topLeft(), QSize(text.width(), textHeight)), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(Caption(), Qt::ElideRight, text.width()));

    // The wave below the caption, one column a pixel.
    const QRect area = rect().adjusted(2, textHeight + 3, -2, -3);
    if (From == None || area.width() <= 0 || area.height() <= 0)
        return;
    const TSampleWave wave(Samples, Start, area.width());
    const int low = wave.Low();
    // At least 1, so equal levels do not divide by zero; they all lie on the bottom line.
    const int span = qMax(1, wave.High() - low);
    // Screen y grows downwards: with low 0, span 4 and height 41, level 2 is 2 * 40 / 4 = 20
    // pixels above the bottom.
    const auto y = [&](int level) { return area.bottom() - int(qint64(level - low) * (area.height() - 1) / span); };
    const QColor fits = pal.color(QPalette::Text);
    const QColor past(Qt::red);
    const QList<TWaveColumn> &columns = wave.Columns();
    // A column a sample, or a share of them: x of column c's left edge.
    const double step = double(area.width()) / columns.size();
    const auto x = [&](double c) { return area.left() + c * step; };
    int boundary = -1;
    if (wave.SampleCount() < area.width()) {
        // Fewer samples than pixels: a line through them, the part past memory in red.
        QPolygonF line;
        for (int i = 0; i < Samples.size(); ++i)
            line << QPointF(x(i + 0.5), y(Samples.at(i)));
        painter.setRenderHint(QPainter::Antialiasing);
        const int fitting = wave.FittingCount();
        painter.setPen(QPen(fits, 1.5));
        painter.drawPolyline(line.mid(0, fitting));
        painter.setPen(QPen(past, 1.5));
        // Starts from the last fitting point to leave no gap: with 3 of 5 fitting, the first line
        // joins points 0 to 2 and the red one 2 to 4. When all fit, a single point remains and
        // nothing is drawn.
        painter.drawPolyline(line.mid(qMax(0, fitting - 1)));
        if (fitting < Samples.size())
            boundary = int(x(fitting));
        painter.setRenderHint(QPainter::Antialiasing, false);
    } else {
        // Each pixel column from the lowest to the highest of its samples.
        for (int c = 0; c < columns.size(); ++c) {
            const TWaveColumn &col = columns.at(c);
            const int x0 = int(x(c));
            // QRect includes both corners, so a bar stops one pixel before the next column but is
            // at least one pixel wide.
            const int x1 = qMax(x0, int(x(c + 1)) - 1);
            if (!col.Fits && boundary < 0)
                boundary = x0;
            painter.fillRect(QRect(QPoint(x0, y(col.Max)), QPoint(x1, y(col.Min))), col.Fits ? fits : past);
        }
    }
    if (boundary >= 0) {
        painter.setPen(QPen(past, 1, Qt::DashLine));
        painter.drawLine(boundary, area.top(), boundary, area.bottom());
    }
}

void TSampleWaveView::SetWavText(const QString &text)
{
    WavCaption = text;
    Changed();
}

void TSampleWaveView::SetSineText(const QString &text)
{
    SineCaption = text;
    Changed();
}

// Caption passes two numbers to this text, so a replacement must keep both %1 and %2.
void TSampleWaveView::SetFitText(const QString &text)
{
    FitCaption = text;
    Changed();
}

void TSampleWaveView::SetNoneText(const QString &text)
{
    NoneCaption = text;
    Changed();
}

} // namespace tl
