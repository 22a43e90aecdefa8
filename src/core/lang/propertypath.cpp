#include "lang/propertypath.h"

#include "lang/lngtext.h"

#include <QHash>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

bool Same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

[[noreturn]] void NotAnIdentifier(const QString &value, const QMetaProperty &property)
{
    throw TLngError(u"\"%1\" is not a valid value of the property %2"_s.arg(value, QLatin1StringView(property.name())));
}

} // namespace

struct TLngPathApplier::TState
{
    explicit TState(const TLngPropertyAccess &a) : Access(a) {}

    const TLngPropertyAccess &Access;

    // The properties of a class by folded name, the first of each name; a facade's own
    // QObject properties (its objectName) are not the object's.
    using TProperties = QHash<QString, int>;
    QHash<std::pair<const QMetaObject *, bool>, TProperties> Properties;

    // The descendants of an object by folded name, the first of each name in the order a
    // form finds the components it owns: its own children first, then theirs.
    struct TComponents
    {
        QPointer<QObject> Owner; // gone: the address is another object's now
        QHash<QString, QPointer<QObject>> Named;
    };
    QHash<QObject *, TComponents> Components;

    int FindProperty(const QObject *holder, const QString &name, bool facade);
    QObject *FindComponent(QObject *object, const QString &name, bool indexed);
    void IndexComponents(QObject *object, QHash<QString, QPointer<QObject>> &named) const;
    QObjectList OwnChildren(QObject *object) const;
    void Apply(QObject *object, const QString &path, const QString &value, bool indexed);
    void SetProperty(QObject *holder, const QMetaProperty &property, const QString &rest, const QString &value);
};

int TLngPathApplier::TState::FindProperty(const QObject *holder, const QString &name, bool facade)
{
    const QMetaObject *meta = holder->metaObject();
    auto found = Properties.find({meta, facade});
    if (found == Properties.end()) {
        TProperties byName;
        for (int i = facade ? QObject::staticMetaObject.propertyCount() : 0; i < meta->propertyCount(); ++i) {
            const QString folded = QString::fromLatin1(meta->property(i).name()).toCaseFolded();
            if (!byName.contains(folded))
                byName.insert(folded, i);
        }
        found = Properties.insert({meta, facade}, byName);
    }
    return found->value(name.toCaseFolded(), -1);
}

// Other forms an object holds keep their components.
QObjectList TLngPathApplier::TState::OwnChildren(QObject *object) const
{
    QObjectList children = object->children();
    children.removeIf([&](QObject *child) { return Access.SeparateForm(child); });
    return children;
}

void TLngPathApplier::TState::IndexComponents(QObject *object, QHash<QString, QPointer<QObject>> &named) const
{
    const QObjectList children = OwnChildren(object);
    for (QObject *child : children) {
        const QString folded = child->objectName().toCaseFolded();
        if (!folded.isEmpty() && !named.contains(folded))
            named.insert(folded, child);
    }
    for (QObject *child : children)
        IndexComponents(child, named);
}

// A descendant named `name`. Objects of the form (`indexed`) are looked up in their
// index, made on first use; objects a property gave (a facade's font, a grid's columns)
// may be gone after the line, so they are searched in the same order instead.
QObject *TLngPathApplier::TState::FindComponent(QObject *object, const QString &name, bool indexed)
{
    if (name.isEmpty())
        return nullptr;
    const QString folded = name.toCaseFolded();
    if (!indexed) {
        QHash<QString, QPointer<QObject>> named;
        IndexComponents(object, named);
        return named.value(folded);
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        TComponents &components = Components[object];
        if (components.Owner != object) {
            components = TComponents{object, {}};
            IndexComponents(object, components.Named);
        }
        const auto found = components.Named.constFind(folded);
        if (found == components.Named.cend())
            return nullptr;
        if (*found)
            return *found;
        // A component deleted since the index was made: make it again.
        components.Owner = nullptr;
    }
    return nullptr;
}

void TLngPathApplier::TState::SetProperty(QObject *holder, const QMetaProperty &property, const QString &rest,
                                          const QString &value)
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
        // A renamed object is found by its new name from the next line on.
        if (property.propertyIndex() == QObject::staticMetaObject.indexOfProperty("objectName"))
            Components.clear();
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
            Apply(items.at(index), TextAfter(u'.', rest), value, false);
        return;
    }
    if (type.flags().testFlag(QMetaType::PointerToQObject)) {
        if (QObject *inner = property.read(holder).value<QObject *>())
            Apply(inner, rest, value, false);
    }
    // Other kinds (characters, 64-bit integers, variants, value types) are not translated.
}

void TLngPathApplier::TState::Apply(QObject *object, const QString &path, const QString &value, bool indexed)
{
    const QString name = TextBefore(u'.', path).trimmed();
    const QString rest = TextAfter(u'.', path);
    if (name.isEmpty())
        return;
    const std::unique_ptr<QObject> facade = Access.Facade(object);
    for (QObject *holder : {facade.get(), object}) {
        if (!holder)
            continue;
        const int index = FindProperty(holder, name, holder == facade.get());
        if (index >= 0) {
            SetProperty(holder, holder->metaObject()->property(index), rest, value);
            return;
        }
    }
    if (QObject *component = FindComponent(object, name, indexed))
        Apply(component, rest, value, indexed);
}

std::unique_ptr<QObject> TLngPropertyAccess::Facade(QObject *) const
{
    return nullptr;
}

bool TLngPropertyAccess::SeparateForm(QObject *) const
{
    return false;
}

TLngPathApplier::TLngPathApplier(const TLngPropertyAccess &access) : State(std::make_unique<TState>(access))
{
}

TLngPathApplier::~TLngPathApplier() = default;

void TLngPathApplier::Apply(QObject *object, const QString &path, const QString &value)
{
    State->Apply(object, path, value, true);
}

void ApplyPropertyPath(QObject *object, const QString &path, const QString &value, const TLngPropertyAccess &access)
{
    TLngPathApplier(access).Apply(object, path, value);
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
