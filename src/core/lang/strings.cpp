#include "lang/strings.h"

#include <QHash>
#include <QReadWriteLock>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

QString BuiltIn(TStr id)
{
    switch (id) {
    case TStr::AppCaption: return u"Конфигуратор считывателя ВЕРТО TL-5xxx"_s;
    case TStr::Connect: return u"Подключить"_s;
    case TStr::Disconnect: return u"Отключить"_s;
    case TStr::NotConnected: return u"Не подключен"_s;
    case TStr::BadCommand: return u"Некорректная команда: "_s;
    case TStr::CommandSent: return u"Команда успешно отправлена: "_s;
    case TStr::PortNotSelected: return u"не выбран"_s;
    }
    return QString();
}

QReadWriteLock overridesLock;
QHash<int, QString> &Overrides()
{
    static QHash<int, QString> overrides;
    return overrides;
}

} // namespace

QString Str(TStr id)
{
    {
        QReadLocker lock(&overridesLock);
        const auto it = Overrides().constFind(int(id));
        if (it != Overrides().constEnd())
            return *it;
    }
    return BuiltIn(id);
}

void SetString(int id, const QString &text)
{
    QWriteLocker lock(&overridesLock);
    Overrides().insert(id, text);
}

} // namespace tl
