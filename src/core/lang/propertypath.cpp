#include "lang/propertypath.h"

#include "lang/lngtext.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QObject>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

bool Same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A facade's own QObject properties (its objectName) are not the object's.
int FindProperty(const QObject *holder, const QString &name, bool facade)
{
    const QMetaObject *meta = holder->metaObject();
    for (int i = facade ? QObject::staticMetaObject.propertyCount() : 0; i < meta->propertyCount(); ++i) {
        if (Same(QLatin1StringView(meta->property(i).name()), name))
            return i;
    }
    return -1;
}

// A descendant named `name`: the object's own children first, then theirs, as a form
// finds the components it owns; other forms it holds keep theirs.
QObject *FindComponent(QObject *object, const QString &name, const TLngPropertyAccess &access)
{
    if (name.isEmpty())
        return nullptr;
    QObjectList children = object->children();
    children.removeIf([&](QObject *child) { return access.SeparateForm(child); });
    for (QObject *child : children) {
        if (Same(child->objectName(), name))
            return child;
    }
    for (QObject *child : children) {
        if (QObject *found = FindComponent(child, name, access))
            return found;
    }
    return nullptr;
}

[[noreturn]] void NotAnIdentifier(const QString &value, const QMetaProperty &property)
{
    throw TLngError(u"\"%1\" is not a valid value of the property %2"_s.arg(value, QLatin1StringView(property.name())));
}

void SetProperty(QObject *holder, const QMetaProperty &property, const QString &rest, const QString &value,
                 const TLngPropertyAccess &access)
{
    const QMetaType type = property.metaType();
    if (property.isEnumType()) {
        const QMetaEnum meta = property.enumerator();
        if (meta.isFlag())
            return; // a set
        const QString identifier = value.trimmed();
        for (int i = 0; i < meta.keyCount(); ++i) {
            if (Same(QLatin1StringView(meta.key(i)), identifier)) {
                property.write(holder, meta.value(i));
                return;
            }
        }
        NotAnIdentifier(value, property);
    }
    switch (type.id()) {
    case QMetaType::Bool: {
        const QString identifier = value.trimmed();
        if (Same(identifier, u"True"_s))
            property.write(holder, true);
        else if (Same(identifier, u"False"_s))
            property.write(holder, false);
        else
            NotAnIdentifier(value, property);
        return;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        property.write(holder, LngStrToInt(value));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        property.write(holder, LngStrToFloat(value));
        return;
    case QMetaType::QString:
        property.write(holder, DecodeLngString(value));
        return;
    case QMetaType::QStringList:
        if (Same(rest, u"Strings"_s))
            property.write(holder, ParseLngStringList(value));
        return;
    default:
        break;
    }
    if (type == QMetaType::fromType<QList<QObject *>>()) {
        // A collection: "(n)" in the next segment picks the item.
        const QList<QObject *> items = property.read(holder).value<QList<QObject *>>();
        const QString segment = TextBefore(u'.', rest);
        const qsizetype open = segment.indexOf(u'(');
        const qsizetype close = segment.indexOf(u')', open + 1);
        if (open < 0 || close < 0)
            return;
        bool ok = false;
        const int index = segment.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
        if (ok && index >= 0 && index < items.size() && items.at(index))
            ApplyPropertyPath(items.at(index), TextAfter(u'.', rest), value, access);
        return;
    }
    if (type.flags().testFlag(QMetaType::PointerToQObject)) {
        if (QObject *inner = property.read(holder).value<QObject *>())
            ApplyPropertyPath(inner, rest, value, access);
    }
    // Other kinds (characters, 64-bit integers, variants, value types) are not translated.
}

} // namespace

std::unique_ptr<QObject> TLngPropertyAccess::Facade(QObject *) const
{
    return nullptr;
}

bool TLngPropertyAccess::SeparateForm(QObject *) const
{
    return false;
}

void ApplyPropertyPath(QObject *object, const QString &path, const QString &value, const TLngPropertyAccess &access)
{
    const QString name = TextBefore(u'.', path).trimmed();
    const QString rest = TextAfter(u'.', path);
    if (name.isEmpty())
        return;
    const std::unique_ptr<QObject> facade = access.Facade(object);
    for (QObject *holder : {facade.get(), object}) {
        if (!holder)
            continue;
        const int index = FindProperty(holder, name, holder == facade.get());
        if (index >= 0) {
            SetProperty(holder, holder->metaObject()->property(index), rest, value, access);
            return;
        }
    }
    if (QObject *component = FindComponent(object, name, access))
        ApplyPropertyPath(component, rest, value, access);
}

QString LngClassName(const QObject *object)
{
    const QMetaObject *meta = object->metaObject();
    const int info = meta->indexOfClassInfo("LngClass");
    if (info >= 0)
        return QString::fromLatin1(meta->classInfo(info).value());
    const QString name = QString::fromLatin1(meta->className());
    return name.mid(name.lastIndexOf(u':') + 1);
}

} // namespace tl
