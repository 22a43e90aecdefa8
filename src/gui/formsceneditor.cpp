/*
 * Edits one light scenario of the store at a time; the grid's cell texts, together with
 * EditStepCount, are the working copy. ShowScen loads the cells, ShowStep and the apply button
 * carry one row to and from the step panel, and InsertStep, CloneStep and RemoveStep shift whole
 * rows. EditedScen turns the texts back into a scenario, both for the preview and for StoreScen,
 * which writes it to the store. Moving to a neighbour stores the current scenario before loading
 * the next. Steps are counted from 1 in these methods, while the table counts its rows from 0.
 */
#include "formsceneditor.h"

#include "colorbutton.h"
#include "coloredits.h"
#include "guiprompter.h"
#include "lang/strings.h"
#include "namedwidgets.h"
#include "scenpreview.h"
#include "swatchdelegate.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// The header labels, the column widths and the literal 4 for the column count all depend on this
// order. ColSwatch has no text of its own, since its picture comes from the text in ColColor.
enum TGridColumn { ColNumber = 0, ColSwatch = 1, ColColor = 2, ColDuration = 3 };
constexpr int MaxRepeatsShown = 99;

// A duration as the reader keeps it: the integer typed (decimal, or hex after "$", "x"
// or "0x"), 0 for any other text, cut to its low 16 bits.
quint16 DurationOf(const QString &text)
{
    QString t = text.trimmed();
    int base = 10;
    // At most one prefix is stripped, and it switches the base: "$1F4" becomes "1F4" in base 16,
    // which is 500.
    for (const QString &prefix : {u"$"_s, u"0x"_s, u"0X"_s, u"x"_s, u"X"_s}) {
        if (t.startsWith(prefix)) {
            t = t.mid(prefix.size());
            base = 16;
            break;
        }
    }
    bool ok = false;
    const qlonglong value = t.toLongLong(&ok, base);
    // The mask wraps and doesn't clamp: 70000 gives 4464 and -1 gives 65535. Empty text fails to
    // parse and gives 0.
    return ok ? quint16(quint64(value) & 0xFFFF) : 0;
}

// Enter in a field must not close the dialog through a button.
QPushButton *Button(const QString &objectName, const QString &caption, QWidget *parent)
{
    QPushButton *button = NamedButton(objectName, caption, parent);
    button->setAutoDefault(false);
    return button;
}

QLabel *Label(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

} // namespace

TFormScenEditor::TFormScenEditor(TScenStore &store, TGuiPrompter &prompter, QWidget *parent)
    : QDialog(parent), Store(store), Prompter(prompter)
{
    setObjectName(u"FormScenEditor"_s);
    setWindowTitle(u"Редактор цветовых схем"_s);
    // CreateControls binds the colour fields through ColorEdits, so it has to exist first.
    ColorEdits = new TColorEdits([this](const QString &text) { Prompter.Error(text); }, this);
    CreateControls();
    Accepted = false;
}

void TFormScenEditor::CreateControls()
{
    Label1 = Label(u"Label1"_s, u"Схема:"_s, this);
    L_name = Label(u"L_name"_s, QString(), this);
    QFont bold = L_name->font();
    bold.setBold(true);
    L_name->setFont(bold);
    B_prev = new QToolButton(this);
    B_prev->setObjectName(u"B_prev"_s);
    B_prev->setText(u"<"_s);
    B_prev->setAccessibleName(u"Предыдущая схема"_s);
    B_next = new QToolButton(this);
    B_next->setObjectName(u"B_next"_s);
    B_next->setText(u">"_s);
    B_next->setAccessibleName(u"Следующая схема"_s);
    for (QToolButton *b : {B_prev, B_next})
        b->setMinimumWidth(32);
    connect(B_prev, &QToolButton::clicked, this, &TFormScenEditor::B_prevClick);
    connect(B_next, &QToolButton::clicked, this, &TFormScenEditor::B_nextClick);

    Label2 = Label(u"Label2"_s, u"Число повторов"_s, this);
    UD_repeats = new QSpinBox(this);
    UD_repeats->setObjectName(u"UD_repeats"_s);
    UD_repeats->setRange(0, MaxRepeatsShown);
    UD_repeats->setWrapping(false);
    UD_repeats->setMinimumWidth(72);
    // The count is changed with the arrows only.
    E_repeats = UD_repeats->findChild<QLineEdit *>();
    E_repeats->setObjectName(u"E_repeats"_s);
    E_repeats->setReadOnly(true);
    Label2->setBuddy(UD_repeats);
    CB_unlim = new QCheckBox(u"Бесконечно"_s, this);
    CB_unlim->setObjectName(u"CB_unlim"_s);
    // A click emits this signal but setChecked doesn't, so ShowScen has to adjust the spin box
    // itself when it sets the box.
    connect(CB_unlim, &QCheckBox::clicked, this, &TFormScenEditor::CB_unlimClick);

    LScenStrGrid = new QTableWidget(MaxScenSteps, 4, this);
    LScenStrGrid->setObjectName(u"LScenStrGrid"_s);
    LScenStrGrid->setAccessibleName(u"Шаги сценария"_s);
    LScenStrGrid->setHorizontalHeaderLabels({u"N"_s, QString(), u"Цвет"_s, u"Длит, ms"_s});
    // The swatch column shows no caption; a screen reader still names it.
    LScenStrGrid->model()->setHeaderData(ColSwatch, Qt::Horizontal, u"Образец цвета"_s, Qt::AccessibleTextRole);
    LScenStrGrid->verticalHeader()->hide();
    LScenStrGrid->verticalHeader()->setDefaultSectionSize(22);
    LScenStrGrid->horizontalHeader()->setHighlightSections(false);
    LScenStrGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The colour column takes the widest HSV text whole, at whatever font size and scale.
    const int colorWidth = qMax(90, LScenStrGrid->fontMetrics().horizontalAdvance(u"%360,100,100"_s) +
                                        4 * LScenStrGrid->frameWidth() + 12);
    for (auto [column, width] : {std::pair{ColNumber, 43}, {ColSwatch, 39}, {ColColor, colorWidth}, {ColDuration, 62}})
        LScenStrGrid->setColumnWidth(column, width);
    LScenStrGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    LScenStrGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    LScenStrGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LScenStrGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LScenStrGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This sum must follow the four column widths set above. The horizontal scroll bar is off, so
    // a column widened without changing it would be cut off.
    LScenStrGrid->setFixedWidth(43 + 39 + colorWidth + 62 + LScenStrGrid->verticalScrollBar()->sizeHint().width() +
                                2 * LScenStrGrid->frameWidth());
    auto *swatches = new TSwatchDelegate(ColColor, 3, LScenStrGrid);
    // The filter gets table rows counted from 0, hence the + 1. It depends on EditStepCount, and a
    // new count alone repaints nothing, so InsertStep and RemoveStep update the viewport once the
    // count is settled.
    swatches->SetRowFilter([this](int row) { return row + 1 <= EditStepCount; });
    swatches->SetEmptyColor(palette().color(QPalette::Window));
    LScenStrGrid->setItemDelegateForColumn(ColSwatch, swatches);
    // Row is -1 when no cell is current; the step panel then stays as it is.
    connect(LScenStrGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0)
            ShowStep(row + 1);
    });

    L_stepsnum = Label(u"L_stepsnum"_s, QString(), this);
    B_insertscenstep = Button(u"B_insertscenstep"_s, u"Добавить шаг"_s, this);
    B_clonescenstep = Button(u"B_clonescenstep"_s, u"Копия"_s, this);
    B_removescenstep = Button(u"B_removescenstep"_s, u"Удалить шаг"_s, this);
    for (QPushButton *b : {B_insertscenstep, B_clonescenstep, B_removescenstep})
        b->setEnabled(false);
    // These methods return the row to show next, or 0 for none, which makes ShowStep turn the step
    // panel off. The explicit call is needed because InsertStep and RemoveStep select their row
    // with the grid's signals blocked.
    connect(B_insertscenstep, &QPushButton::clicked, this, [this] { ShowStep(InsertStep(SelectedRow())); });
    connect(B_clonescenstep, &QPushButton::clicked, this, [this] { ShowStep(CloneStep(SelectedRow())); });
    connect(B_removescenstep, &QPushButton::clicked, this, [this] { ShowStep(RemoveStep(SelectedRow())); });

    // The selected step.
    GBstep = new QGroupBox(Str(TStr::ScenStep) + u"_"_s, this);
    GBstep->setObjectName(u"GBstep"_s);
    LColorRGB = new QLineEdit(GBstep);
    LColorRGB->setObjectName(u"LColorRGB"_s);
    LColorHSV = new QLineEdit(GBstep);
    LColorHSV->setObjectName(u"LColorHSV"_s);
    LColor = new TColorButton(GBstep);
    LColor->setObjectName(u"LColor"_s);
    LColor->SetColor(0x008000);
    LColor->setAccessibleName(u"Цвет шага"_s);
    LColorRGB->setAccessibleName(u"Цвет шага RGB"_s);
    LColorHSV->setAccessibleName(u"Цвет шага HSV"_s);
    // Both text fields are bound to LColor, and B_stepapplyClick takes the step's colour from that
    // button and not from the texts.
    ColorEdits->Bind(LColorRGB, TColorEdits::Rgb, LColor);
    ColorEdits->Bind(LColorHSV, TColorEdits::Hsv, LColor);
    connect(LColor, &TColorButton::ColorChanged, this,
            [this](TColor color) { TColorEdits::ShowColor(LColorRGB, LColorHSV, color); });
    LDuration = new QLineEdit(GBstep);
    LDuration->setObjectName(u"LDuration"_s);
    B_stepapply = Button(u"B_stepapply"_s, u"ОК"_s, GBstep);
    B_stepcancel = Button(u"B_stepcancel"_s, u"Отмена"_s, GBstep);
    connect(B_stepapply, &QPushButton::clicked, this, &TFormScenEditor::B_stepapplyClick);
    // The panel writes to the grid only in B_stepapplyClick, so reloading the selected row drops
    // whatever was typed but not applied.
    connect(B_stepcancel, &QPushButton::clicked, this, [this] { ShowStep(SelectedRow()); });
    auto *stepLayout = new QGridLayout(GBstep);
    stepLayout->addWidget(Label(u"lblColor"_s, u"Цвет"_s, GBstep), 0, 0, 1, 2);
    auto *rgbLabel = Label(u"lblRGB"_s, u"RGB"_s, GBstep);
    rgbLabel->setBuddy(LColorRGB);
    auto *hsvLabel = Label(u"lblHSV"_s, u"HSV"_s, GBstep);
    hsvLabel->setBuddy(LColorHSV);
    stepLayout->addWidget(rgbLabel, 1, 0);
    stepLayout->addWidget(LColorRGB, 1, 1);
    stepLayout->addWidget(hsvLabel, 2, 0);
    stepLayout->addWidget(LColorHSV, 2, 1);
    stepLayout->addWidget(LColor, 3, 1);
    auto *durationLabel = Label(u"lblDuration"_s, u"Длительность, ms"_s, GBstep);
    durationLabel->setBuddy(LDuration);
    stepLayout->addWidget(durationLabel, 4, 0, 1, 2);
    stepLayout->addWidget(LDuration, 5, 1);
    auto *stepButtons = new QHBoxLayout;
    stepButtons->addWidget(B_stepapply);
    stepButtons->addWidget(B_stepcancel);
    stepLayout->addLayout(stepButtons, 6, 0, 1, 2);
    stepLayout->setRowStretch(7, 1);

    btnSelect = Button(u"btnSelect"_s, u"ОК"_s, this);
    btnCancel = Button(u"btnCancel"_s, u"Отмена"_s, this);
    connect(btnSelect, &QPushButton::clicked, this, &TFormScenEditor::btnSelectClick);
    // Cancel drops only what is still in the grid. Scenarios already stored by moving with "<" or
    // ">" stay stored.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(Label1);
    nameRow->addWidget(L_name, 1);
    nameRow->addWidget(B_prev);
    nameRow->addWidget(B_next);
    auto *repeatsRow = new QHBoxLayout;
    repeatsRow->addWidget(Label2);
    repeatsRow->addWidget(UD_repeats);
    repeatsRow->addWidget(CB_unlim);
    repeatsRow->addStretch();
    auto *stepsButtons = new QHBoxLayout;
    stepsButtons->addWidget(B_insertscenstep);
    stepsButtons->addWidget(B_clonescenstep);
    stepsButtons->addWidget(B_removescenstep);
    auto *stepsColumn = new QVBoxLayout;
    stepsColumn->addWidget(LScenStrGrid, 1);
    stepsColumn->addWidget(L_stepsnum);
    stepsColumn->addLayout(stepsButtons);
    auto *middle = new QHBoxLayout;
    middle->addLayout(stepsColumn);
    middle->addWidget(GBstep, 1);
    // The preview plays the steps as they stand in the grid, before they are kept.
    Preview = new TScenPreview(this);
    Preview->SetSource(
        [this] { return EditedScen(IsScenNumber(CurrentScen) ? Store.Light(CurrentScen) : TLightScen{}); });
    // A grid change can come in the middle of an insert or a removal, before the step
    // count follows: the preview reads the grid once the change is whole.
    const auto follow = [this] {
        // The flag merges a burst of changes into one refresh: inserting a row and filling its
        // four cells queues a single timer. It is cleared before Refresh, so a later change can
        // queue the next one.
        if (!PreviewPending) {
            PreviewPending = true;
            QTimer::singleShot(0, this, [this] {
                PreviewPending = false;
                Preview->Refresh();
            });
        }
    };
    // These signals come from the model, so a QSignalBlocker on the grid itself doesn't silence
    // them and the preview still hears of inserts and removals.
    connect(LScenStrGrid->model(), &QAbstractItemModel::dataChanged, this, follow);
    connect(LScenStrGrid->model(), &QAbstractItemModel::rowsInserted, this, follow);
    connect(LScenStrGrid->model(), &QAbstractItemModel::rowsRemoved, this, follow);
    connect(UD_repeats, &QSpinBox::valueChanged, this, follow);
    connect(this, &QDialog::finished, Preview, &TScenPreview::Stop);
    auto *closeRow = new QHBoxLayout;
    closeRow->addWidget(Preview, 1);
    closeRow->addSpacing(16);
    closeRow->addWidget(btnSelect);
    closeRow->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addLayout(repeatsRow);
    layout->addLayout(middle, 1);
    layout->addLayout(closeRow);
    resize(560, 460);
}

// ---------------------------------------------------------------- opening and moving

int TFormScenEditor::EditScen(int n)
{
    Accepted = false;
    Stored.clear();
    int result = Unchanged;
    if (ShowScen(n)) {
        exec();
        // The answer comes from Accepted and not from exec(), because StoreScen sets it on a move
        // as well: moving once and then cancelling still gives Changed.
        result = Accepted ? Changed : Unchanged;
    }
    Accepted = false;
    return result;
}

bool TFormScenEditor::ShowScen(int n)
{
    // The number stays -1 until the scenario is loaded. If n is out of range or the repair is
    // refused, the emptied grid can't be written back, because StoreScen turns -1 away.
    CurrentScen = -1;
    // Without the blocker, a change of the current cell would run ShowStep while the cells and
    // EditStepCount are only half loaded.
    const QSignalBlocker blocker(LScenStrGrid);
    for (int r = 1; r <= LScenStrGrid->rowCount(); ++r)
        ClearStepRow(r, false);
    if (n < 1 || n > ScenCount)
        return false;
    TLightScen &scen = Store.Light(n);
    if (!IsValidLightScen(scen)) {
        if (!Prompter.ConfirmOkCancel(Str(TStr::ScenErrorTitle), Str(TStr::ScenRepairQuestion)))
            return false;
        RepairLightScen(scen);
    }

    if (scen.Repeats == EndlessRepeats) {
        CB_unlim->setChecked(true);
        UD_repeats->setEnabled(false);
        // The maximum goes up before the value, since a spin box clamps a value above its maximum.
        UD_repeats->setMaximum(EndlessRepeats);
        UD_repeats->setValue(EndlessRepeats);
    } else {
        if (CB_unlim->isChecked()) {
            CB_unlim->setChecked(false);
            // Called by hand because setChecked doesn't emit clicked; it takes the spin box out of
            // its endless state before the real count is set.
            CB_unlimClick();
        }
        // A scenario with 20 repeats gets the usual limit of 99, while one with 150 gets 150, so
        // that its count is shown whole and not cut.
        UD_repeats->setMaximum(scen.Repeats < 100 ? MaxRepeatsShown : scen.Repeats);
        UD_repeats->setValue(scen.Repeats);
        UD_repeats->setEnabled(true);
    }

    // Steps beyond the count are shown in the rows the user may add them in, when they
    // still hold a colour.
    LScenStrGrid->setRowCount(MaxScenSteps);
    for (int r = 1; r <= MaxScenSteps; ++r) {
        const TLightStep &step = scen.Step(r);
        ClearStepRow(r, false);
        if (r <= scen.StepCount || step.H != 0 || step.S != 0 || step.V != 0)
            SetCell(r, ColColor, u"%"_s + HSVToText(step.H, step.S, step.V));
        SetCell(r, ColDuration, QString::number(step.Duration));
        // One row past the last step stays visible as the place to add the next one: with 3 steps,
        // rows 1 to 4 show and the rest are hidden.
        LScenStrGrid->setRowHidden(r - 1, r > scen.StepCount + 1);
    }
    EditStepCount = scen.StepCount;
    LColor->SetColor(0);
    LDuration->clear();
    SelectRow(1);
    // The selection above was silent, so the panel is filled here. EditStepCount must already be
    // set, as ShowStep checks its row against it; 0 turns the panel off for a scenario without
    // steps.
    ShowStep(EditStepCount > 0 ? 1 : 0);
    // ShowStep(0) returns without enabling this button, so a scenario without steps depends on
    // this line to get its first one.
    B_insertscenstep->setEnabled(EditStepCount < MaxScenSteps);
    ShowStepCount();
    LScenStrGrid->viewport()->update();

    // The preview's source looks the scenario up by CurrentScen, so the number is set before
    // Refresh.
    CurrentScen = n;
    Preview->Refresh();
    Preview->Rewind();
    L_name->setText(u"[%1] \"%2\""_s.arg(n).arg(LightScenNames(n)));
    B_prev->setEnabled(n != 1);
    B_next->setEnabled(n != ScenCount);
    return true;
}

bool TFormScenEditor::StoreScen(int n)
{
    if (n < 1 || n > ScenCount)
        return false;
    // Each write counts, whether or not the steps differ. Opening 3, moving to 4, back to 3 and
    // pressing OK leaves 3, 4, 3 in Stored.
    Accepted = true;
    Stored.append(n);
    Store.Light(n) = EditedScen(Store.Light(n));
    return true;
}

TLightScen TFormScenEditor::EditedScen(const TLightScen &base) const
{
    TLightScen scen = base;
    scen.StepCount = quint16(EditStepCount);
    // While "Бесконечно" is checked the spin box holds EndlessRepeats, so the check box needn't be
    // consulted here.
    scen.Repeats = quint16(UD_repeats->value());
    for (int r = 1; r <= EditStepCount; ++r) {
        TLightStep &step = scen.Step(r);
        step.Duration = DurationOf(Cell(r, ColDuration));
        const QString text = Cell(r, ColColor).trimmed();
        try {
            // An HSV text is taken as it stands: through a colour value, a grey step would
            // lose its hue and some steps would move by one.
            const THSV hsv = text.startsWith(u'%') ? HSVTextToHSV(text) : ColorToHSV(ColorTextToColor(text));
            // The conversion is complete before the first assignment, so an exception can't leave
            // a step with channels from two colours.
            step.H = quint16(hsv.H);
            step.S = quint16(hsv.S);
            step.V = quint16(hsv.V);
        } catch (const TConvertError &) {
            // Every step row holds a colour the editor wrote; should one not, the step
            // keeps the colour it had.
        }
    }
    // Rows past the count may still hold colours loaded from the store; blanking these steps keeps
    // such leftovers out of the result.
    for (int r = EditStepCount + 1; r <= MaxScenSteps; ++r)
        scen.Step(r) = TLightStep{};
    return scen;
}

void TFormScenEditor::btnSelectClick()
{
    StoreScen(CurrentScen);
    // StoreScen does nothing when no scenario is shown, yet Accepted may be true from an earlier
    // move; the dialog then still closes as accepted.
    if (Accepted)
        accept();
    else
        reject();
}

void TFormScenEditor::B_prevClick()
{
    // Storing comes first because ShowScen overwrites the grid. With no scenario shown, StoreScen
    // returns false and the move is skipped.
    if (StoreScen(CurrentScen))
        ShowScen(CurrentScen - 1);
}

void TFormScenEditor::B_nextClick()
{
    if (StoreScen(CurrentScen))
        ShowScen(CurrentScen + 1);
}

void TFormScenEditor::CB_unlimClick()
{
    if (CB_unlim->isChecked()) {
        UD_repeats->setEnabled(false);
        UD_repeats->setMaximum(EndlessRepeats);
        UD_repeats->setValue(EndlessRepeats);
    } else {
        // The former count was overwritten when the box was checked, so leaving the endless state
        // starts again from 0.
        UD_repeats->setValue(0);
        UD_repeats->setMaximum(MaxRepeatsShown);
        UD_repeats->setEnabled(true);
    }
}

// ---------------------------------------------------------------- steps

int TFormScenEditor::SelectedRow() const
{
    const int row = LScenStrGrid->currentRow();
    return row >= 0 ? row + 1 : 0;
}

void TFormScenEditor::SelectRow(int row)
{
    // A row out of range leaves the selection alone. Unless the grid's signals are blocked, a new
    // current cell also runs ShowStep.
    if (row >= 1 && row <= LScenStrGrid->rowCount())
        LScenStrGrid->setCurrentCell(row - 1, ColNumber);
}

QString TFormScenEditor::Cell(int r, int column) const
{
    const QTableWidgetItem *item = LScenStrGrid->item(r - 1, column);
    // A row fresh from insertRow has no items yet and reads as empty text.
    return item ? item->text() : QString();
}

void TFormScenEditor::SetCell(int r, int column, const QString &text)
{
    QTableWidgetItem *item = LScenStrGrid->item(r - 1, column);
    if (item) {
        item->setText(text);
    } else {
        // The table takes ownership of the item through setItem. Later writes reuse the same item,
        // so the alignment is set only once.
        item = new QTableWidgetItem(text);
        if (column == ColNumber || column == ColDuration)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        LScenStrGrid->setItem(r - 1, column, item);
    }
    // The swatch is drawn from the colour text: a screen reader reads that text for it.
    if (column == ColColor) {
        // This needs the swatch item to exist already, which is why ClearStepRow writes ColSwatch
        // before ColColor.
        if (QTableWidgetItem *swatch = LScenStrGrid->item(r - 1, ColSwatch))
            swatch->setData(Qt::AccessibleTextRole, text);
    }
}

void TFormScenEditor::ShowStepCount()
{
    L_stepsnum->setText(Str(TStr::ScenStepsCount).arg(EditStepCount).arg(MaxScenSteps));
}

void TFormScenEditor::ClearStepRow(int r, bool withColor)
{
    if (r < 1 || r > LScenStrGrid->rowCount())
        return;
    SetCell(r, ColNumber, QString::number(r));
    SetCell(r, ColSwatch, QString());
    // A new step starts with a real colour, black, while an unused row keeps an empty text.
    SetCell(r, ColColor, withColor ? u"%0,0,0"_s : QString());
    SetCell(r, ColDuration, u"0"_s);
}

void TFormScenEditor::ShowStep(int r)
{
    if (EditStepCount > MaxScenSteps - 1) {
        B_insertscenstep->setEnabled(false);
        B_clonescenstep->setEnabled(false);
    }
    if (EditStepCount <= 0) {
        B_clonescenstep->setEnabled(false);
        B_removescenstep->setEnabled(false);
    }
    // The spare row after the last step ends here too: with 3 steps, choosing row 4 turns off the
    // panel, copy and delete but leaves the insert button as it was, so a step can be added there.
    if (r <= 0 || r > EditStepCount) {
        GBstep->setTitle(Str(TStr::ScenStep) + u"_"_s);
        LColor->SetColor(0);
        for (QWidget *w :
             std::initializer_list<QWidget *>{GBstep, B_stepapply, B_stepcancel, B_clonescenstep, B_removescenstep})
            w->setEnabled(false);
        return;
    }
    GBstep->setTitle(Str(TStr::ScenStep) + Cell(r, ColNumber));
    LDuration->setText(Cell(r, ColDuration));
    try {
        LColor->SetColor(ColorTextToColor(Cell(r, ColColor)));
    } catch (const TConvertError &) {
        LColor->SetColor(0);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{B_removescenstep, GBstep, B_stepapply, B_stepcancel})
        w->setEnabled(true);
    // At the full count only insert and copy stay off, while delete was enabled just above.
    // Removing a step then brings the other two back through this branch.
    if (EditStepCount < MaxScenSteps) {
        for (QWidget *w : std::initializer_list<QWidget *>{B_insertscenstep, B_clonescenstep, B_removescenstep})
            w->setEnabled(true);
    }
}

void TFormScenEditor::B_stepapplyClick()
{
    const int r = SelectedRow();
    if (r < 1)
        return;
    // The duration shows as the reader will get it.
    const QString duration = QString::number(DurationOf(LDuration->text()));
    SetCell(r, ColDuration, duration);
    LDuration->setText(duration);
    SetCell(r, ColColor, u"%"_s + ColorToHSVText(LColor->Color()));
    LScenStrGrid->viewport()->update();
}

void TFormScenEditor::Renumber(int from)
{
    // Rows above the starting one keep their numbers, since an insert or a removal shifts only the
    // rows from there down.
    for (int r = qMax(1, from); r <= LScenStrGrid->rowCount(); ++r)
        SetCell(r, ColNumber, QString::number(r));
}

int TFormScenEditor::InsertStep(int r)
{
    if (EditStepCount > MaxScenSteps - 1)
        return 0;
    // With no step selected the new one is appended: 3 steps and row 4 or nothing selected give r
    // = 4. Otherwise it goes in at row r and pushes the step there down.
    if (r <= 0 || r > EditStepCount)
        r = EditStepCount + 1;
    ++EditStepCount;
    const QSignalBlocker blocker(LScenStrGrid);
    LScenStrGrid->insertRow(qMin(r - 1, LScenStrGrid->rowCount()));
    ClearStepRow(r, true);
    // The insert makes a full grid one row too long. The row dropped lies past the last step,
    // because the count was below MaxScenSteps on entry.
    if (LScenStrGrid->rowCount() > MaxScenSteps)
        LScenStrGrid->removeRow(MaxScenSteps);
    Renumber(r);
    // The selection stays on row r, which now holds the new step.
    SelectRow(r);
    // The last step and the spare row after it must both show. When the steps fill the grid there
    // is no spare row, and the check skips it.
    for (int row : {EditStepCount, EditStepCount + 1})
        if (row <= LScenStrGrid->rowCount())
            LScenStrGrid->setRowHidden(row - 1, false);
    ShowStepCount();
    LScenStrGrid->viewport()->update();
    return r;
}

int TFormScenEditor::CloneStep(int r)
{
    if (EditStepCount > MaxScenSteps - 1 || r <= 0 || r > EditStepCount)
        return 0;
    // The blank step lands in row r and the original moves to r + 1, so the cells are copied back
    // up from there. Cloning step 2 leaves equal steps in rows 2 and 3, with 3 selected.
    InsertStep(r);
    for (int column : {ColSwatch, ColColor, ColDuration})
        SetCell(r, column, Cell(r + 1, column));
    SelectRow(r + 1);
    return r + 1;
}

int TFormScenEditor::RemoveStep(int r)
{
    if (r <= 0 || r > LScenStrGrid->rowCount())
        return 0;
    // Removing a row can move the current cell, which would otherwise run ShowStep against the old
    // step count.
    const QSignalBlocker blocker(LScenStrGrid);
    if (LScenStrGrid->rowCount() == 1) {
        for (int column = 0; column < 4; ++column)
            SetCell(1, column, QString());
        SelectRow(1);
        EditStepCount = 0;
        ShowStepCount();
        return 0;
    }
    LScenStrGrid->removeRow(r - 1);
    // Removing a row past the last step leaves the count alone.
    if (r <= EditStepCount)
        EditStepCount = qMin(EditStepCount - 1, LScenStrGrid->rowCount());
    // The clamp comes before the grid is refilled: removing row MaxScenSteps moves r to the step
    // above it, while removing step 3 of 3 leaves r on row 3, now the spare row.
    r = qMin(r, LScenStrGrid->rowCount());
    while (LScenStrGrid->rowCount() < MaxScenSteps) {
        LScenStrGrid->insertRow(LScenStrGrid->rowCount());
        ClearStepRow(LScenStrGrid->rowCount(), false);
    }
    Renumber(r);
    // Refilled rows arrive visible, so those beyond the spare row are hidden again: going from 3
    // steps to 2 leaves rows 1 to 3 showing.
    for (int row = r; row <= MaxScenSteps; ++row)
        if (row > EditStepCount + 1)
            LScenStrGrid->setRowHidden(row - 1, true);
    SelectRow(r);
    ShowStepCount();
    LScenStrGrid->viewport()->update();
    return r;
}

} // namespace tl
