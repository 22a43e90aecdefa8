/*
 * Shows the ready colour schemes in a table and lets the user pick one. Entry 0 of the list is a
 * blank filler, so schemes count from 1 and a chosen row of 0 means no choice. Clicks and
 * selection changes go through SelectRow, which stores the row and repaints; the delegate then
 * frames that row. Confirming copies the chosen colours into the result fields before the dialog
 * closes.
 */
#include "formcolorschemes.h"

#include "colorbutton.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

constexpr int GridWidth = 601;
constexpr int ColorColumnWidth = 80;

// Paints every scheme cell itself: the name (framed in red on the chosen row) or a
// colour swatch. The grid's own selection is never shown.
class TSchemeDelegate : public QStyledItemDelegate
{
public:
    TSchemeDelegate(const TFormColorSchemes &dialog) : QStyledItemDelegate(nullptr), Dialog(dialog) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Grid rows count from 0 and schemes from 1: grid row 2 shows scheme 3.
        const int row = index.row() + 1;
        const TSchemRec &scheme = Dialog.Schemes().at(row);
        painter->save();
        // The base class's paint is not called, so the background has to be filled here, and the
        // usual highlight of a selected cell never appears.
        painter->fillRect(option.rect, option.palette.base());
        if (index.column() == 0) {
            painter->setPen(option.palette.text().color());
            // The cell's text: the scheme's name, or what a language file made of it.
            painter->drawText(option.rect.adjusted(8, 8, 0, 0), Qt::AlignLeft | Qt::AlignTop, index.data().toString());
            if (row == Dialog.SelectedRow()) {
                painter->setPen(QPen(Qt::red));
                painter->setBrush(Qt::NoBrush);
                // The second adjustment makes up for drawRect reaching one pixel past the given
                // size, so the frame ends 6 pixels short of the cell's right edge.
                painter->drawRect(option.rect.adjusted(1, 1, -6, -1).adjusted(0, 0, -1, -1));
            }
        } else {
            // Columns 1 to 3 pick entries 0 to 2, so this order has to match the header labels and
            // the cell texts set in the constructor.
            const TColor colors[] = {scheme.Accept, scheme.NotAccept, scheme.Wait};
            painter->fillRect(option.rect.adjusted(10, 4, -10, -4), ToQColor(colors[index.column() - 1]));
        }
        painter->restore();
    }

private:
    const TFormColorSchemes &Dialog;
};

} // namespace

TFormColorSchemes::TFormColorSchemes(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"FormColorSchemes"_s);
    setWindowTitle(u"Готовые цветовые схемы"_s);

    SchemeList.append(TSchemRec{});
    SchemeList.append(ColorSchemes());

    Label1 = new QLabel(
        u"Выберите подходящую цветовую схему. Выбранные цвета далее можно будет изменить на основной форме."_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setWordWrap(true);
    Label2 = new QLabel(u"При использовании интерфейса ВЕРТО основной цвет индикации - \"Ожидание\""_s, this);
    Label2->setObjectName(u"Label2"_s);
    Label3 = new QLabel(u"При использовании интерфейса WIEGAND основной цвет индикации - \"Запрет\""_s, this);
    Label3->setObjectName(u"Label3"_s);

    // The filler gets no grid row: a list of 11 entries makes 10 rows.
    const int rows = int(SchemeList.size()) - 1;
    ShemGrid = new QTableWidget(rows, 4, this);
    ShemGrid->setObjectName(u"ShemGrid"_s);
    ShemGrid->setAccessibleName(u"Готовые цветовые схемы"_s);
    ShemGrid->setHorizontalHeaderLabels({u"Схема"_s, u"Цвет\nРазрешение"_s, u"Цвет\nЗапрет"_s, u"Цвет\nОжидание"_s});
    ShemGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    ShemGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ShemGrid->horizontalHeader()->setHighlightSections(false);
    ShemGrid->verticalHeader()->hide();
    ShemGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ShemGrid->verticalHeader()->setDefaultSectionSize(32);
    ShemGrid->setShowGrid(false);
    ShemGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ShemGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every scheme fits the grid's height: no scroll bar to show.
    ShemGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ShemGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ShemGrid->setItemDelegate(new TSchemeDelegate(*this));
    // setItemDelegate does not take ownership; as the parent, the grid deletes the delegate along
    // with itself.
    ShemGrid->itemDelegate()->setParent(ShemGrid);
    for (int r = 1; r <= rows; ++r) {
        const TSchemRec &s = SchemeList.at(r);
        // Only the name is drawn as text. In the colour columns the delegate paints swatches, and
        // these strings are just the items' data.
        const QString texts[] = {s.Name, ColorToRGBText(s.Accept), ColorToRGBText(s.NotAccept), ColorToRGBText(s.Wait)};
        for (int c = 0; c < 4; ++c)
            ShemGrid->setItem(r - 1, c, new QTableWidgetItem(texts[c]));
    }
    ShemGrid->setFixedWidth(GridWidth);
    // The name takes what the colour columns leave; a grid too narrow for that shares evenly.
    const int columns = ShemGrid->columnCount();
    // Three colour columns take 240 of the 601 pixels; with a frame 1 pixel wide on either side,
    // 359 are left for the name.
    int first = GridWidth - (columns - 1) * ColorColumnWidth - 2 * ShemGrid->frameWidth();
    const bool even = GridWidth - first <= 100;
    for (int c = 0; c < columns; ++c)
        ShemGrid->setColumnWidth(c, even ? GridWidth / columns : (c == 0 ? first : ColorColumnWidth));
    // The 32 has to match the default section size set above; taller rows would no longer fit and
    // would bring up the scroll bar.
    ShemGrid->setFixedHeight(ShemGrid->horizontalHeader()->sizeHint().height() + 32 * rows +
                             2 * ShemGrid->frameWidth());
    ShemGrid->installEventFilter(this);
    // A click or the arrow keys choose; the grid taking the focus does not (it sets a
    // current cell without selecting it).
    connect(ShemGrid, &QTableWidget::itemSelectionChanged, this, [this] {
        const QList<QTableWidgetItem *> items = ShemGrid->selectedItems();
        // An emptied selection leaves the choice as it was.
        if (!items.isEmpty())
            SelectRow(items.first()->row() + 1);
    });
    // Needed besides the selection signal: after Escape has cleared the choice, the cell is still
    // selected in the grid, so pressing it again changes no selection but must choose the row once
    // more.
    connect(ShemGrid, &QTableWidget::cellPressed, this, [this](int row) { SelectRow(row + 1); });

    btnSelect = new QPushButton(u"Выбрать"_s, this);
    btnSelect->setObjectName(u"btnSelect"_s);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter pressed in the
    // grid could then click one.
    btnSelect->setAutoDefault(false);
    btnCancel = new QPushButton(u"Отмена"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnCancel->setAutoDefault(false);
    connect(btnSelect, &QPushButton::clicked, this, &TFormColorSchemes::btnSelectClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFormColorSchemes::btnCancelClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Label3);
    layout->addWidget(ShemGrid);
    layout->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Selected = 0;
}

void TFormColorSchemes::SelectRow(int row)
{
    // Any row outside the schemes becomes 0, no choice. With 11 entries in the list, rows 1 to 10
    // are kept and 11 turns into 0.
    Selected = row >= 1 && row < SchemeList.size() ? row : 0;
    // Repaints all visible cells, as the old row has to lose its frame while the new one gains it.
    ShemGrid->viewport()->update();
}

void TFormColorSchemes::btnSelectClick()
{
    // Confirming with nothing chosen ends like cancelling, and the result fields stay untouched.
    if (Selected < 1) {
        reject();
        return;
    }
    const TSchemRec &s = SchemeList.at(Selected);
    ResultAccept = s.Accept;
    ResultNotAccept = s.NotAccept;
    ResultWait = s.Wait;
    // Cleared only after the colours are copied; a dialog shown again then starts with no row
    // framed.
    Selected = 0;
    accept();
}

void TFormColorSchemes::btnCancelClick()
{
    Selected = 0;
    reject();
}

bool TFormColorSchemes::eventFilter(QObject *watched, QEvent *event)
{
    // Escape in the grid takes the choice back; it does not close the dialog.
    if (watched == ShemGrid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        SelectRow(0);
        // Stops the key here, since QDialog rejects on an Escape that reaches it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tl
