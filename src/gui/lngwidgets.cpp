/*
 * Maps the property names used in language files onto Qt widgets, which spell the same things in
 * different ways from class to class. A call to Facade wraps one widget in a short-lived object
 * whose Q_PROPERTY entries can be read and written by name through Qt's meta-object system. Each
 * accessor tries qobject_cast on the widget classes it knows and forwards to the first match, so
 * the facade keeps no copy of a text or size. Fonts and header columns are reached through
 * sub-objects that are children of the facade and are deleted with it. The Q_OBJECT classes are
 * declared in a .cpp, which is why the moc output is included at the end.
 */
#include "lngwidgets.h"

#include "radiogroup.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// The tab widget whose page `w` is, if it is one.
QTabWidget *TabOwner(QWidget *w)
{
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
    // grandparent. A widget without a parent gives null at the first cast.
    auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
    return stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
}

// The Font sub-object behind Font.Name and Font.Size. Each setter changes a copy of the widget's
// font and hands it back through setFont, so the attributes it does not touch stay as they were.
class TLngFont : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
public:
    TLngFont(QWidget *target, QObject *parent) : QObject(parent), Target(target) {}
    QString Name() const { return Target->font().family(); }
    void SetName(const QString &name)
    {
        QFont font = Target->font();
        font.setFamily(name);
        Target->setFont(font);
    }
    int Size() const { return Target->font().pointSize(); }
    void SetSize(int size)
    {
        // QFont takes positive point sizes only. A font sized in pixels reports -1, so writing
        // back a Size read from it changes nothing.
        if (size <= 0)
            return;
        QFont font = Target->font();
        font.setPointSize(size);
        Target->setFont(font);
    }

private:
    QWidget *Target;
};

// One header column of a grid or tree.
class TLngColumn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString accessibleName READ AccessibleName WRITE SetAccessibleName)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
public:
    TLngColumn(QAbstractItemView *view, int column, QObject *parent) : QObject(parent), View(view), Column(column) {}
    QString Caption() const { return View->model()->headerData(Column, Qt::Horizontal).toString(); }
    void SetCaption(const QString &text) { View->model()->setHeaderData(Column, Qt::Horizontal, text); }
    // What a screen reader calls a column whose header shows no caption.
    QString AccessibleName() const
    {
        return View->model()->headerData(Column, Qt::Horizontal, Qt::AccessibleTextRole).toString();
    }
    void SetAccessibleName(const QString &text)
    {
        // The accessible text has its own role, so setting it leaves the visible caption alone.
        View->model()->setHeaderData(Column, Qt::Horizontal, text, Qt::AccessibleTextRole);
    }
    int Width() const
    {
        // QTableView and QTreeView each declare columnWidth themselves, their common base does
        // not: hence the two casts. Another kind of view reads as 0, and SetWidth ignores it.
        if (auto *table = qobject_cast<QTableView *>(View))
            return table->columnWidth(Column);
        if (auto *tree = qobject_cast<QTreeView *>(View))
            return tree->columnWidth(Column);
        return 0;
    }
    void SetWidth(int width)
    {
        if (auto *table = qobject_cast<QTableView *>(View))
            table->setColumnWidth(Column, width);
        else if (auto *tree = qobject_cast<QTreeView *>(View))
            tree->setColumnWidth(Column, width);
    }

private:
    QAbstractItemView *View;
    int Column;
};

class TLngControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(QObject *Font READ Font)
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QList<QObject *> Columns READ Columns)
public:
    explicit TLngControl(QWidget *target) : Target(target) {}

    QString Caption() const
    {
        // The tab test comes first: a page that is itself a group box or a label answers with its
        // tab's text, not its own. SetCaption tests in the same order, so a caption is read from
        // where it was written.
        if (QTabWidget *tabs = TabOwner(Target))
            return tabs->tabText(tabs->indexOf(Target));
        if (auto *button = qobject_cast<QAbstractButton *>(Target))
            return button->text();
        if (auto *group = qobject_cast<QGroupBox *>(Target))
            return group->title();
        if (auto *label = qobject_cast<QLabel *>(Target))
            return label->text();
        return Target->windowTitle();
    }
    void SetCaption(const QString &text)
    {
        if (QTabWidget *tabs = TabOwner(Target))
            tabs->setTabText(tabs->indexOf(Target), text);
        else if (auto *button = qobject_cast<QAbstractButton *>(Target))
            button->setText(text);
        else if (auto *group = qobject_cast<QGroupBox *>(Target))
            group->setTitle(text);
        else if (auto *label = qobject_cast<QLabel *>(Target))
            label->setText(text);
        else
            Target->setWindowTitle(text);
    }

    QString Text() const
    {
        if (auto *edit = qobject_cast<QLineEdit *>(Target))
            return edit->text();
        // QPlainTextEdit does not derive from QTextEdit, so each needs its own cast.
        if (auto *memo = qobject_cast<QPlainTextEdit *>(Target))
            return memo->toPlainText();
        if (auto *memo = qobject_cast<QTextEdit *>(Target))
            return memo->toPlainText();
        if (auto *combo = qobject_cast<QComboBox *>(Target))
            return combo->currentText();
        return Caption();
    }
    void SetText(const QString &text)
    {
        if (auto *edit = qobject_cast<QLineEdit *>(Target))
            edit->setText(text);
        else if (auto *plainMemo = qobject_cast<QPlainTextEdit *>(Target))
            plainMemo->setPlainText(text);
        else if (auto *richMemo = qobject_cast<QTextEdit *>(Target))
            richMemo->setPlainText(text);
        else if (auto *combo = qobject_cast<QComboBox *>(Target)) {
            // A combo box without an edit field ignores Text; its choice is made through
            // ItemIndex.
            if (combo->isEditable())
                combo->setEditText(text);
        } else
            SetCaption(text);
    }

    QString Hint() const { return Target->toolTip(); }
    void SetHint(const QString &text) { Target->setToolTip(text); }

    QStringList Lines() const
    {
        if (auto *label = qobject_cast<QLabel *>(Target))
            return label->text().split(u'\n');
        // An empty text splits into one empty line, not into an empty list.
        return Text().split(u'\n');
    }
    void SetLines(const QStringList &lines)
    {
        const QString text = lines.join(u'\n');
        // Widgets other than text boxes and labels ignore Lines; a button, for one, does not fall
        // through to its caption here.
        if (qobject_cast<QPlainTextEdit *>(Target) || qobject_cast<QTextEdit *>(Target))
            SetText(text);
        else if (auto *label = qobject_cast<QLabel *>(Target))
            label->setText(text);
    }

    QStringList Items() const
    {
        QStringList items;
        if (auto *combo = qobject_cast<QComboBox *>(Target)) {
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
        } else if (auto *group = qobject_cast<TRadioGroup *>(Target)) {
            items = group->Items();
        } else if (auto *list = qobject_cast<QListWidget *>(Target)) {
            for (int i = 0; i < list->count(); ++i)
                items << list->item(i)->text();
        } else if (auto *tree = qobject_cast<QTreeWidget *>(Target)) {
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                items << tree->topLevelItem(i)->text(0);
        } else if (auto *table = qobject_cast<QTableWidget *>(Target)) {
            // A row without a first cell still adds an empty string, so entry i stays row i.
            for (int i = 0; i < table->rowCount(); ++i)
                items << (table->item(i, 0) ? table->item(i, 0)->text() : QString());
        }
        return items;
    }
    void SetItems(const QStringList &items)
    {
        if (auto *combo = qobject_cast<QComboBox *>(Target)) {
            // clear() loses the current index, so it is saved first and then limited to the new
            // list: with index 4 and three new items, qMin(4, 2) selects the last one. An empty
            // list gives -1, no selection.
            const int index = combo->currentIndex();
            combo->clear();
            combo->addItems(items);
            combo->setCurrentIndex(qMin(index, combo->count() - 1));
        } else if (auto *group = qobject_cast<TRadioGroup *>(Target)) {
            group->SetItems(items);
        } else if (auto *list = qobject_cast<QListWidget *>(Target)) {
            // The old items go with their data and the current row, so an ItemIndex for this list
            // has to be set after its Items.
            list->clear();
            list->addItems(items);
        } else if (auto *tree = qobject_cast<QTreeWidget *>(Target)) {
            // The tree's items carry their own children and data: only the texts change.
            for (int i = 0; i < qMin(int(items.size()), tree->topLevelItemCount()); ++i)
                tree->topLevelItem(i)->setText(0, items.at(i));
        } else if (auto *table = qobject_cast<QTableWidget *>(Target)) {
            // A grid's items are its rows, named in the first column.
            for (int i = 0; i < qMin(int(items.size()), table->rowCount()); ++i) {
                // Rows without an item in the first column are skipped; none is created for them.
                if (QTableWidgetItem *item = table->item(i, 0))
                    item->setText(items.at(i));
            }
        }
    }

    int ItemIndex() const
    {
        if (auto *combo = qobject_cast<QComboBox *>(Target))
            return combo->currentIndex();
        if (auto *group = qobject_cast<TRadioGroup *>(Target))
            return group->ItemIndex();
        if (auto *list = qobject_cast<QListWidget *>(Target))
            return list->currentRow();
        if (auto *tabs = qobject_cast<QTabWidget *>(Target))
            return tabs->currentIndex();
        // Also what Qt's own widgets return when nothing is selected.
        return -1;
    }
    void SetItemIndex(int index)
    {
        if (auto *combo = qobject_cast<QComboBox *>(Target))
            combo->setCurrentIndex(index);
        else if (auto *group = qobject_cast<TRadioGroup *>(Target))
            group->SetItemIndex(index);
        else if (auto *list = qobject_cast<QListWidget *>(Target))
            list->setCurrentRow(index);
        else if (auto *tabs = qobject_cast<QTabWidget *>(Target))
            tabs->setCurrentIndex(index);
    }

    QObject *Font()
    {
        // Made on first use and then reused, so repeated reads of Font return the same object.
        if (!FontFacade)
            FontFacade = new TLngFont(Target, this);
        return FontFacade;
    }

    int Left() const { return Target->x(); }
    void SetLeft(int x) { Target->move(x, Target->y()); }
    int Top() const { return Target->y(); }
    void SetTop(int y) { Target->move(Target->x(), y); }
    int Width() const { return Target->width(); }
    // A width asked for is kept as the least the layout may give.
    void SetWidth(int width)
    {
        // Qt lets a minimum win over a smaller maximum, so the minimum is capped to keep the
        // maximum in force. For a field fixed at 40, asking for 60 sets the minimum to qMin(60,
        // 40) = 40 and resize stops at 40; asking for 25 lowers the minimum and the field does
        // shrink.
        Target->setMinimumWidth(qMin(width, Target->maximumWidth()));
        Target->resize(width, Target->height());
    }
    int Height() const { return Target->height(); }
    void SetHeight(int height)
    {
        Target->setMinimumHeight(qMin(height, Target->maximumHeight()));
        Target->resize(Target->width(), height);
    }

    // Entry n of the list is header column n. The objects are made anew on each call and belong to
    // the facade, so they must not be used after it is gone.
    QList<QObject *> Columns()
    {
        QList<QObject *> columns;
        auto *view = qobject_cast<QAbstractItemView *>(Target);
        // TLngColumn uses the view's model unchecked; a view with no model is turned away here.
        if (!view || !view->model())
            return columns;
        for (int i = 0; i < view->model()->columnCount(); ++i)
            columns << new TLngColumn(view, i, this);
        return columns;
    }

private:
    // Not owned: the widget must outlive the facade. Facade passes non-null widgets only, so the
    // accessors do not check.
    QWidget *Target;
    TLngFont *FontFacade = nullptr;
};

} // namespace

// The caller owns the result. Objects that are not widgets, such as layouts or actions, get null.
std::unique_ptr<QObject> TWidgetPropertyAccess::Facade(QObject *object) const
{
    if (auto *widget = qobject_cast<QWidget *>(object))
        return std::make_unique<TLngControl>(widget);
    return nullptr;
}

// isWindow() is true for a dialog even when it has a parent, while pages, groups and other
// embedded widgets return false and stay part of their form.
bool TWidgetPropertyAccess::SeparateForm(QObject *child) const
{
    auto *widget = qobject_cast<QWidget *>(child);
    return widget && widget->isWindow();
}

const TWidgetPropertyAccess &WidgetPropertyAccess()
{
    // Built on the first call and kept until the program ends, so a translator may hold its
    // address. It has no state of its own, and all forms can share it.
    static const TWidgetPropertyAccess access;
    return access;
}

} // namespace tl

#include "lngwidgets.moc"
