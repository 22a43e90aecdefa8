#pragma once

#include <QString>

#include <memory>

class QObject;

namespace tl {

// What a language file may set on an object beyond its own Qt properties. A facade is a
// QObject whose properties are looked up (without regard to case) before the object's
// own, so a file written in another vocabulary ("Caption", "Hint", "Lines") reaches
// Qt's properties ("text", "toolTip", ...). Object-valued facade properties (a font)
// are owned by the facade.
class TLngPropertyAccess
{
public:
    virtual ~TLngPropertyAccess() = default;
    // The facade for `object`, or null to use its own properties only.
    virtual std::unique_ptr<QObject> Facade(QObject *object) const;
    // Whether `child` is a form of its own (a dialog a window holds): its components are
    // its own, so a path from its parent neither names it nor reaches into it.
    virtual bool SeparateForm(QObject *child) const;
};

// Sets what `path` names, starting at `object`, to `value` (as written in the file).
// Segments are separated by "."; each is a property of the object (its facade's first),
// else a descendant object of that name, else the line is skipped. Properties by kind:
// int (decimal, "$" or "0x" hex), bool and enums (an identifier; one that names no value
// throws TLngError), double, QString (quoted and #-coded text), QStringList (only with
// the last segment "Strings": comma-separated items), QObject* (the path goes on in that
// object) and QList<QObject *> (a collection: the next segment's "(n)" picks item n).
// Other kinds are not translated.
void ApplyPropertyPath(QObject *object, const QString &path, const QString &value, const TLngPropertyAccess &access);

// ApplyPropertyPath for many lines on one form. The objects a path goes through are
// indexed by name the first time one is named (a form's controls once, not once a line),
// and so are the properties of each class, so the lines cost what their number does:
// a file of a hundred thousand lines naming controls takes no longer than one of a
// hundred thousand strings. Meant for one pass over a form whose objects stay where
// they are; a line that renames one (objectName) has the index made again.
class TLngPathApplier
{
public:
    explicit TLngPathApplier(const TLngPropertyAccess &access);
    ~TLngPathApplier();
    TLngPathApplier(const TLngPathApplier &) = delete;
    TLngPathApplier &operator=(const TLngPathApplier &) = delete;

    void Apply(QObject *object, const QString &path, const QString &value);

private:
    struct TState;
    std::unique_ptr<TState> State;
};

// The language file section of an object: its class info "LngClass" where it has one,
// else its class name without the namespace.
QString LngClassName(const QObject *object);

} // namespace tl
