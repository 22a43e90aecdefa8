// Files made to be slow, each within the size limit the program takes: how long the
// program spends on them, at a quarter, half and the whole of the size, so the figures
// show whether the cost grows with the size or with its square.
//   - a settings file whose one "Option" element carries very many attributes (read as
//     "tlctl settings show" and "Загрузить настройки из файла" read it);
//   - a language file of many control lines under the main window's section, applied to
//     the real main window at start, and the same number of lines under
//     [ResourceStrings] beside it;
//   - a language file of very many sections (the INI reader);
//   - the language-file fuzz target on inputs up to the 4 MB limit.
//
//   bench_hostile_files [fraction]
// The fraction (0 < f <= 1, default 1) scales the largest size of every case, for a
// quick look at a slow build.
#include "lang/lngtext.h"
#include "log/programlog.h"
#include "mainwindow.h"
#include "programlanguage.h"
#include "quietguiprompter.h"
#include "settings/optiontable.h"
#include "settings/settingsfile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

using namespace Qt::StringLiterals;
using namespace tl;

namespace {

double Seconds(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e9;
}

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Attribute names a, b, ... z, ba, bb, ...: short and all different.
QByteArray AttributeName(qint64 n)
{
    QByteArray name;
    do {
        name.prepend(char('a' + n % 26));
        n /= 26;
    } while (n > 0);
    return name;
}

// A settings file whose Option element carries `count` attributes after its ID.
QByteArray ManyAttributes(qint64 count)
{
    QByteArray doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Config>\n<Option ID=\"Volume\"";
    for (qint64 i = 0; i < count; ++i)
        doc += ' ' + AttributeName(i) + "=\"\"";
    doc += ">01</Option>\n</Config>\n";
    return doc;
}

// The most attributes that still fit in a settings file.
qint64 MostAttributes()
{
    qint64 lo = 0;
    qint64 hi = SettingsFileMaxBytes;
    while (lo < hi) {
        const qint64 mid = (lo + hi + 1) / 2;
        if (ManyAttributes(mid).size() <= SettingsFileMaxBytes)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

QByteArray LngLines(const char *section, qint64 count, bool resource)
{
    QByteArray text = "[" + QByteArray(section) + "]\r\n";
    for (qint64 i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += resource ? "9" + n + "_Name='v" + n + "'\r\n" : "Ctl" + n + ".Caption='v" + n + "'\r\n";
    }
    return text;
}

QByteArray LngSections(qint64 count)
{
    QByteArray text;
    for (qint64 i = 0; i < count; ++i)
        text += "[S" + QByteArray::number(i) + "]\r\nK=1\r\n";
    return text;
}

// Seconds from attaching the language module to a made main window to the end of its
// translation, with Velmora.lng in the current folder.
double WindowStart(const QString &folder, const QByteArray &lng)
{
    if (!Write(folder + u"/Velmora.lng"_s, lng))
        return -1;
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder);
    bench::TQuietGuiPrompter prompter;
    double s = 0;
    {
        TProgramLanguage language;
        TMainWindow window(QStringList{u"tlconf"_s}, &prompter);
        s = Seconds([&] { language.AttachMainWindow(window, prompter, folder); });
    }
    QDir::setCurrent(before);
    return s;
}

void Row(const char *what, qint64 count, qint64 bytes, double seconds)
{
    std::printf("  %-34s %8lld  %7.0f KB  %9.3f s\n", what, static_cast<long long>(count), double(bytes) / 1024,
                seconds);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double fraction = argc > 1 ? qBound(0.001, QString::fromLatin1(argv[1]).toDouble(), 1.0) : 1.0;
    TProgramLog programLog;
    QTemporaryDir dir;
    const QList<double> steps{0.25, 0.5, 1.0};

    std::printf("settings file, one Option with N attributes (read whole)\n");
    std::printf("  %-34s %8s  %10s  %11s\n", "", "N", "size", "time");
    const qint64 most = MostAttributes();
    for (double step : steps) {
        const qint64 n = qint64(most * step * fraction);
        const QByteArray doc = ManyAttributes(n);
        const QString path = dir.filePath(u"settings.xml"_s);
        Write(path, doc);
        TOptionTable options;
        TScenStore store;
        TSettingsFileReport report;
        const double s = Seconds([&] { ReadFromXMLFile(path, options, store, &report); });
        Row(report.Error.isEmpty() ? "read" : "refused", n, doc.size(), s);
    }

    std::printf("language file at the window's start, N lines\n");
    const qint64 lines = 150000;
    for (double step : steps) {
        const qint64 n = qint64(lines * step * fraction);
        const QByteArray controls = LngLines("TMainForm", n, false);
        Row("CtlN.Caption='vN' under [TMainForm]", n, controls.size(), WindowStart(dir.path(), controls));
    }
    for (double step : steps) {
        const qint64 n = qint64(lines * step * fraction);
        const QByteArray strings = LngLines("ResourceStrings", n, true);
        Row("9N_Name='vN' under [ResourceStrings]", n, strings.size(), WindowStart(dir.path(), strings));
    }
    for (double step : steps) {
        const qint64 n = qint64(lines * step * fraction);
        const QByteArray sections = LngSections(n);
        Row("[SN] K=1: N sections", n, sections.size(), WindowStart(dir.path(), sections));
    }

    std::printf("language-file fuzz target, one input of N lines\n");
    const qint64 harnessLines = LngFileLimit / 26;
    for (double step : steps) {
        const qint64 n = qint64(harnessLines * step * fraction);
        const QByteArray keys = LngLines("TTarget", n, false);
        Row("keys in one section", n, keys.size(), Seconds([&] {
                LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(keys.constData()), size_t(keys.size()));
            }));
    }
    for (double step : steps) {
        const qint64 n = qint64(harnessLines * step * fraction);
        const QByteArray sections = LngSections(n);
        Row("sections", n, sections.size(), Seconds([&] {
                LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(sections.constData()),
                                       size_t(sections.size()));
            }));
    }
    return 0;
}
