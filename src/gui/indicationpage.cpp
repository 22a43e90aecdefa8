/*
 * Shows the light and sound scenarios in a tree, with the selected one beside it and the simple
 * colours and the standard sound below. Data goes from the store to the controls in
 * UpdateOptionsToForm and back in UpdateFormToOptions, both run by controller signals; edits made
 * by the user go into the store at once or set a changed flag on the controller, which the next
 * write uses. SelectedLight holds the light scenario on display, or 0, and feeds the preview and
 * the editor. ShowingStore tells a colour change that merely displays the store from one that must
 * be written into it. Scenario numbers start at 1 throughout, while tree children and table rows
 * start at 0.
 */
#include "indicationpage.h"

#include "colorbutton.h"
#include "coloredits.h"
#include "control/readercontroller.h"
#include "formcolorschemes.h"
#include "formsceneditor.h"
#include "guiprompter.h"
#include "lang/strings.h"
#include "namedwidgets.h"
#include "scenpreview.h"
#include "swatchdelegate.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tl {

namespace {

// The values are also the positions in the texts array of FillScenGrid, so the two must be changed
// together.
enum TGridColumn { ColNumber = 0, ColSwatch = 1, ColColor = 2, ColDuration = 3 };

QLineEdit *ColorEdit(const QString &objectName, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setFixedWidth(96);
    return edit;
}

// Leaves the item alone when its weight is already right, as ShowMarks goes through the whole tree
// each time it runs.
void SetBold(QTreeWidgetItem *item, bool bold)
{
    QFont font = item->font(0);
    if (font.bold() != bold) {
        font.setBold(bold);
        item->setFont(0, font);
    }
}

} // namespace

TIndicationPage::TIndicationPage(TReaderController &controller, TGuiPrompter &prompter, QWidget *parent)
    : QWidget(parent), Ctl(controller), Store(controller.Scens()), Prompter(prompter)
{
    setObjectName(u"pColor"_s);
    // This must exist before CreateControls, because AddColorRow binds the edits of each row to
    // it.
    ColorEdits = new TColorEdits([this](const QString &text) { ReportError(text); }, this);
    CreateControls();
    // Both dialogs are made once and kept for the whole run.
    Schemes = new TFormColorSchemes(this);
    Editor = new TFormScenEditor(Store, Prompter, this);

    connect(&Ctl, &TReaderController::ScenMarksChanged, this, &TIndicationPage::ShowMarks);
    connect(&Ctl, &TReaderController::ModeChanged, this, &TIndicationPage::SetMode);
    // The window's copies between the model and its controls reach this page as well;
    // a write flow goes on right after asking, so these run at once.
    connect(&Ctl, &TReaderController::OptionsToForm, this, &TIndicationPage::UpdateOptionsToForm, Qt::DirectConnection);
    connect(&Ctl, &TReaderController::FormToOptions, this, &TIndicationPage::UpdateFormToOptions, Qt::DirectConnection);

    // The signals report only later changes, so the starting state is set by hand: no selection
    // disables the file buttons, the store fills the colours and the sound, and the current mode
    // sets the reader buttons.
    SelScen->clear();
    ScenTreeSelectionChange();
    UpdateOptionsToForm();
    SetMode(Ctl.StatusMode());
}

// Creates the widgets first and lays them out at the end. JvGroupBox8 has to come before the
// AddColorRow calls, which use it as the parent of their widgets.
void TIndicationPage::CreateControls()
{
    ScenTree = new QTreeWidget(this);
    ScenTree->setObjectName(u"ScenTree"_s);
    ScenTree->setHeaderHidden(true);
    // A narrow indent: the page has little room beside the tree, and every name must fit.
    ScenTree->setIndentation(12);
    ScenTree->setSelectionMode(QAbstractItemView::SingleSelection);
    ScenTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    ScenTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ScenTree->setAccessibleName(u"Сценарии"_s);
    ScenTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ScenTree->header()->setStretchLastSection(false);
    ScenTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scenario n is child n - 1 of its root, for example light scenario 3 is child 2 of LightRoot.
    // SelectedScen, SelectScen, ShowStringTexts and ShowMarks all count on this, so the children
    // must not be sorted or mixed with other items.
    SoundRoot = new QTreeWidgetItem(ScenTree, {u"Звуковые сценарии"_s});
    LightRoot = new QTreeWidgetItem(ScenTree, {u"Световые сценарии"_s});
    for (int n = 1; n <= ScenCount; ++n)
        new QTreeWidgetItem(LightRoot, {LightScenNames(n)});
    for (int n = 1; n <= ScenCount; ++n)
        new QTreeWidgetItem(SoundRoot, {Str(TStr::SoundScenName) + QString::number(n)});
    SoundRoot->setExpanded(true);
    LightRoot->setExpanded(true);
    // The roots are expanded before this call because the column's size hint covers only rows in
    // expanded branches.
    FitScenTree();
    connect(ScenTree, &QTreeWidget::itemSelectionChanged, this, &TIndicationPage::ScenTreeSelectionChange);

    SelScen = new QTextEdit(this);
    SelScen->setObjectName(u"SelScen"_s);
    SelScen->setReadOnly(true);
    SelScen->setAcceptRichText(false);
    SelScen->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    SelScen->setWordWrapMode(QTextOption::WrapAnywhere);
    SelScen->setAccessibleName(u"Выбранный сценарий"_s);

    LScenStrGrid = new QTableWidget(0, 4, this);
    LScenStrGrid->setObjectName(u"LScenStrGrid"_s);
    LScenStrGrid->setHorizontalHeaderLabels({u"N"_s, u"Цвет"_s, u"Цвет"_s, u"Время"_s});
    LScenStrGrid->verticalHeader()->hide();
    LScenStrGrid->verticalHeader()->setDefaultSectionSize(20);
    LScenStrGrid->horizontalHeader()->setHighlightSections(false);
    for (auto [column, width] : {std::pair{ColNumber, 10}, {ColSwatch, 58}, {ColColor, 10}, {ColDuration, 54}})
        LScenStrGrid->setColumnWidth(column, width);
    LScenStrGrid->setColumnHidden(ColNumber, true);
    LScenStrGrid->setColumnHidden(ColColor, true);
    // The delegate is given the hidden colour column, so that column has to be filled although the
    // user never sees it. The grid is its parent because a view does not take ownership of a
    // delegate.
    LScenStrGrid->setItemDelegateForColumn(ColSwatch, new TSwatchDelegate(ColColor, 4, LScenStrGrid));
    // Read, not edited here (the editor does that): drawn as text to read, not greyed.
    LScenStrGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LScenStrGrid->setSelectionMode(QAbstractItemView::NoSelection);
    LScenStrGrid->horizontalHeader()->setSectionResizeMode(ColSwatch, QHeaderView::Stretch);
    LScenStrGrid->hide();
    LScenStrGrid->setAccessibleName(u"Шаги сценария"_s);

    btnEditScheme = NamedButton(u"btnEditScheme"_s, u"Изменить"_s, this);
    btnEditScheme->hide();
    Preview = new TScenPreview(this);
    // The lambda reads SelectedLight and the store anew on each call and returns a copy, so the
    // preview holds no reference into the store. With no light scenario selected it gets an empty
    // one.
    Preview->SetSource([this] { return SelectedLight > 0 ? Store.Light(SelectedLight) : TLightScen{}; });
    Preview->hide();
    LoadLSScen = NamedButton(u"LoadLSScen"_s, u"Загрузить схему из файла"_s, this);
    SaveLSScen = NamedButton(u"SaveLSScen"_s, u"Сохранить схему в файл"_s, this);
    btnLoadScens = NamedButton(u"btnLoadScens"_s, u"Считать схему из считывателя"_s, this);
    // Both reader buttons stay disabled until SetMode is told that the reader is connected.
    btnLoadScens->setEnabled(false);
    btnSaveScens = NamedButton(u"btnSaveScens"_s, u"Записать схему в считыватель"_s, this);
    btnSaveScens->setEnabled(false);
    btnSelectScheme = NamedButton(u"btnSelectScheme"_s, u"Готовые цветовые схемы"_s, this);
    Button1 = NamedButton(u"Button1"_s, u"Схемы по умолчанию"_s, this);
    Button1->hide();
    BrushSetInScens = new QCheckBox(u"Подсвечивать HLS в наборах цветом"_s, this);
    BrushSetInScens->setObjectName(u"BrushSetInScens"_s);
    // The box is hidden but its state still counts: ShowSelectedScen fills the grid and enables
    // btnEditScheme only while it is checked.
    BrushSetInScens->setChecked(true);
    BrushSetInScens->hide();

    connect(LoadLSScen, &QPushButton::clicked, this, &TIndicationPage::LoadScen);
    connect(SaveLSScen, &QPushButton::clicked, this, &TIndicationPage::SaveScen);
    connect(btnLoadScens, &QPushButton::clicked, this, &TIndicationPage::btnLoadScensClick);
    connect(btnSaveScens, &QPushButton::clicked, this, &TIndicationPage::btnSaveScensClick);
    connect(btnSelectScheme, &QPushButton::clicked, this, &TIndicationPage::btnSelectSchemeClick);
    connect(btnEditScheme, &QPushButton::clicked, this, &TIndicationPage::btnEditSchemeClick);
    connect(Button1, &QPushButton::clicked, this, &TIndicationPage::Button1Click);
    connect(BrushSetInScens, &QCheckBox::clicked, this, &TIndicationPage::BrushSetInScensClick);

    // Simple colours and the standard sound.
    JvGroupBox8 = new QGroupBox(u"Простые цвета и звук"_s, this);
    JvGroupBox8->setObjectName(u"JvGroupBox8"_s);
    auto *colors = new QGridLayout;
    colors->setHorizontalSpacing(6);
    colors->setVerticalSpacing(4);
    colors->addWidget(new QLabel(u"RGB"_s, JvGroupBox8), 0, 1, Qt::AlignHCenter);
    colors->addWidget(new QLabel(u"HSV"_s, JvGroupBox8), 0, 2, Qt::AlignHCenter);
    // The colours given here are only starting values; the constructor replaces them with those of
    // the store through UpdateOptionsToForm.
    AddColorRow(colors, 0, u"AcceptColor"_s, u"Цвет \"Разрешение\""_s, 0x008000, TSimpleColor::Accept);
    AddColorRow(colors, 1, u"NotAcceptColor"_s, u"Цвет \"Запрет\""_s, 0x0000FF, TSimpleColor::NotAccept);
    AddColorRow(colors, 2, u"WaitColor"_s, u"Цвет \"Ожидание\""_s, 0x0000FF, TSimpleColor::Wait);
    AddColorRow(colors, 3, u"W_RGColor"_s, u"Цвет \"WIEGAND G+R\""_s, 0x00FFFF, TSimpleColor::WRG);
    VertoAutoColor = new TColorButton(JvGroupBox8);
    VertoAutoColor->setObjectName(u"VertoAutoColor"_s);
    VertoAutoColor->setAccessibleName(u"Цвет автоматической индикации"_s);
    VertoAutoColor->hide();
    // This button is not among Rows, so it writes to the store by its own handler and
    // UpdateFormToOptions copies it separately.
    connect(VertoAutoColor, &TColorButton::ColorChanged, this, [this](TColor color) {
        Store.SetVertoAutoColor(color);
        Ctl.LightScensChanged = true;
    });

    auto *soundLabel = new QLabel(u"Стандартный звук:"_s, JvGroupBox8);
    soundLabel->setObjectName(u"lblStandartSound"_s);
    StandartSound = new QPlainTextEdit(JvGroupBox8);
    StandartSound->setObjectName(u"StandartSound"_s);
    StandartSound->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    StandartSound->setAccessibleName(soundLabel->text());
    soundLabel->setBuddy(StandartSound);
    // Only a change the user makes marks the sound for writing.
    connect(StandartSound, &QPlainTextEdit::textChanged, this, [this] {
        // Setting the whole text from the program leaves the document unmodified, so filling it
        // from the store does not set the flag, while typing does.
        if (StandartSound->document()->isModified())
            Ctl.SoundScenChanged = true;
    });

    auto *sound = new QVBoxLayout;
    sound->addWidget(soundLabel);
    sound->addWidget(StandartSound, 1);
    StandartSound->setMaximumHeight(100);
    // The group takes no more height than it needs, so extra height of the page goes to the tree
    // and the scenario beside it.
    JvGroupBox8->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *groupLayout = new QHBoxLayout(JvGroupBox8);
    groupLayout->addLayout(colors);
    groupLayout->addSpacing(8);
    groupLayout->addLayout(sound, 1);

    // The tree, the selected scenario and the buttons; the simple colours below.
    auto *shown = new QVBoxLayout;
    shown->addWidget(SelScen, 1);
    shown->addWidget(LScenStrGrid, 1);
    shown->addWidget(Preview);
    shown->addWidget(btnEditScheme);
    // The text and the grid take turns in one column and are never shown together; equal widths
    // keep the column from jumping when one replaces the other.
    SelScen->setFixedWidth(124);
    LScenStrGrid->setFixedWidth(124);
    Preview->setFixedWidth(124);
    auto *buttons = new QVBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{LoadLSScen, SaveLSScen, btnLoadScens, btnSaveScens,
                                                       btnSelectScheme, Button1, BrushSetInScens}) {
        // A point smaller, as the settings buttons, so the long captions fit the column.
        QFont font = w->font();
        font.setPointSizeF(font.pointSizeF() - 1);
        w->setFont(font);
        buttons->addWidget(w);
    }
    buttons->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(ScenTree, 1);
    top->addLayout(shown);
    top->addLayout(buttons);
    auto *page = new QVBoxLayout(this);
    page->addLayout(top, 1);
    page->addWidget(JvGroupBox8);
}

// Renames the items in place, which keeps the selection, the bold marks and the child order, then
// fits the width again as the new names may be longer.
void TIndicationPage::ShowStringTexts()
{
    for (int n = 1; n <= ScenCount; ++n) {
        LightRoot->child(n - 1)->setText(0, LightScenNames(n));
        SoundRoot->child(n - 1)->setText(0, Str(TStr::SoundScenName) + QString::number(n));
    }
    FitScenTree();
}

void TIndicationPage::FitScenTree()
{
    // The tree is as wide as its longest name at its depth, with the scroll bar beside:
    // no name is cut and nothing scrolls sideways, whatever the language and the scale.
    const int scrollBar = ScenTree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScenTree);
    // QTreeView narrows the access of this method to protected, so it is called through the base
    // class, where it is public; being virtual, it still runs the tree's own version.
    const int names = static_cast<const QAbstractItemView *>(ScenTree)->sizeHintForColumn(0);
    // With a longest name of 150 pixels, a scroll bar of 16 and a frame of 1, the minimum is 150 +
    // 16 + 2 + 4 = 172.
    ScenTree->setMinimumWidth(names + scrollBar + 2 * ScenTree->frameWidth() + 4);
}

// Builds one colour row and stores it in Rows[index]; the grid row is index + 1 because row 0
// holds the RGB and HSV headings. Object names derive from `name`: "AcceptColor" gives the button
// that name, the edits "AcceptColor1" and "AcceptColor_HSV", and the label "lblAcceptColor".
void TIndicationPage::AddColorRow(QGridLayout *grid, int index, const QString &name, const QString &caption,
                                  TColor color, TSimpleColor binding)
{
    QWidget *parent = JvGroupBox8;
    auto *label = new QLabel(caption, parent);
    label->setObjectName(u"lbl"_s + name);
    TColorRow &row = Rows[size_t(index)];
    row.Rgb = ColorEdit(name + u"1"_s, parent);
    row.Hsv = ColorEdit(name + u"_HSV"_s, parent);
    row.Button = new TColorButton(parent);
    row.Button->setObjectName(name);
    row.Button->SetColor(color);
    row.Button->setAccessibleName(caption);
    row.Rgb->setAccessibleName(caption + u" RGB"_s);
    row.Hsv->setAccessibleName(caption + u" HSV"_s);
    row.Binding = binding;
    label->setBuddy(row.Rgb);
    grid->addWidget(label, index + 1, 0);
    grid->addWidget(row.Rgb, index + 1, 1);
    grid->addWidget(row.Hsv, index + 1, 2);
    grid->addWidget(row.Button, index + 1, 3);
    ColorEdits->Bind(row.Rgb, TColorEdits::Rgb, row.Button);
    ColorEdits->Bind(row.Hsv, TColorEdits::Hsv, row.Button);
    // Connected only after the starting colour was set above, so that colour is not written into
    // the store and does not set LightScensChanged. The lambda keeps the index and looks the row
    // up when it is called.
    connect(row.Button, &TColorButton::ColorChanged, this,
            [this, index](TColor c) { SimpleColorChange(Rows[size_t(index)], c); });
    // The row is hidden but stays in Rows, so its colour is still copied from the store and back
    // with the others.
    if (binding == TSimpleColor::WRG) {
        for (QWidget *w : std::initializer_list<QWidget *>{label, row.Rgb, row.Hsv, row.Button})
            w->hide();
    }
    // The row's widgets are also kept under names of their own, which btnSelectSchemeClick uses to
    // set each colour separately.
    switch (binding) {
    case TSimpleColor::Accept:
        AcceptColor1 = row.Rgb, AcceptColor_HSV = row.Hsv, AcceptColor = row.Button;
        break;
    case TSimpleColor::NotAccept:
        NotAcceptColor1 = row.Rgb, NotAcceptColor_HSV = row.Hsv, NotAcceptColor = row.Button;
        break;
    case TSimpleColor::Wait:
        WaitColor1 = row.Rgb, WaitColor_HSV = row.Hsv, WaitColor = row.Button;
        break;
    case TSimpleColor::WRG:
        W_RGColor1 = row.Rgb, W_RGColor_HSV = row.Hsv, W_RGColor = row.Button;
        break;
    case TSimpleColor::VertoAuto:
        break;
    }
}

// ---------------------------------------------------------------- showing the store

bool TIndicationPage::SelectedScen(TScenKind &kind, int &n) const
{
    // A heading has no parent item and counts as no scenario. In that case and with nothing
    // selected the result is false and neither output is written, so callers may read `kind` only
    // after true.
    const QList<QTreeWidgetItem *> selected = ScenTree->selectedItems();
    if (selected.isEmpty() || !selected.first()->parent())
        return false;
    QTreeWidgetItem *item = selected.first();
    kind = item->parent() == LightRoot ? TScenKind::Light : TScenKind::Sound;
    n = item->parent()->indexOfChild(item) + 1;
    return true;
}

// Number 0 selects the heading itself; other numbers must lie within 1 to ScenCount, as the child
// is looked up without a check. A changed selection brings ScenTreeSelectionChange with it.
void TIndicationPage::SelectScen(TScenKind kind, int n)
{
    QTreeWidgetItem *root = kind == TScenKind::Light ? LightRoot : SoundRoot;
    ScenTree->setCurrentItem(n > 0 ? root->child(n - 1) : root);
}

// Selecting a heading only disables the two file buttons. The scenario shown before stays on
// display and SelectedLight keeps its number, so it can still be edited.
void TIndicationPage::ScenTreeSelectionChange()
{
    TScenKind kind;
    int n = 0;
    const bool scenario = SelectedScen(kind, n);
    LoadLSScen->setEnabled(scenario);
    SaveLSScen->setEnabled(scenario);
    if (scenario)
        ShowSelectedScen();
}

void TIndicationPage::ShowSelectedScen()
{
    // SelectedLight is cleared first so that the returns for no scenario and for a sound leave it
    // at 0. Going from light 3 to a sound and back to light 3 therefore finds 0 here and the
    // preview starts over, while showing light 3 twice in a row lets it play on.
    const int shownBefore = SelectedLight;
    SelectedLight = 0;
    TScenKind kind;
    int n = 0;
    if (!SelectedScen(kind, n)) {
        Preview->Stop();
        Preview->hide();
        return;
    }
    if (kind == TScenKind::Sound) {
        SelScen->setPlainText(Store.GetSoundStr(n, true));
        LScenStrGrid->hide();
        btnEditScheme->hide();
        Preview->Stop();
        Preview->hide();
        SelScen->show();
        return;
    }
    SelectedLight = n;
    // Another scenario plays from its start; the same one, changed, plays on.
    Preview->Refresh();
    if (n != shownBefore)
        Preview->Rewind();
    Preview->show();
    // The text is set although it is about to be hidden, because PaintScenText takes its length
    // from this widget.
    SelScen->setPlainText(Store.GetLightStr(n));
    SelScen->hide();
    LScenStrGrid->show();
    btnEditScheme->show();
    // The button stays disabled until PaintScenText has filled the grid.
    btnEditScheme->setEnabled(false);
    if (BrushSetInScens->isChecked())
        PaintScenText(n);
}

void TIndicationPage::PaintScenText(int n)
{
    // Characters 16k - 12 .. 16k of the hex text are step k's H, S and V words.
    QTextCursor cursor(SelScen->document());
    const int length = int(SelScen->toPlainText().size());
    for (int k = 1; k <= MaxScenSteps; ++k) {
        // Step 1 covers positions 4 to 16 and step 2 covers 20 to 32. A shorter text cuts the
        // range: with 26 characters step 2 is coloured from 20 to 26, and step 3, starting at 36,
        // ends the loop.
        const int from = 16 * k - 12;
        const int to = qMin(16 * k, length);
        if (from >= to)
            break;
        QTextCharFormat format;
        format.setForeground(ToQColor(Store.GetColorScen(n, k)));
        cursor.setPosition(from);
        // Moving the position with the anchor kept selects the range, and merging the format
        // changes just its text colour, leaving the fixed font as it was.
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
    FillScenGrid(n);
    btnEditScheme->setEnabled(true);
}

void TIndicationPage::FillScenGrid(int n)
{
    const TLightScen &scen = Store.Light(n);
    // The count is limited to MaxScenSteps, so a larger StepCount cannot lead past the last step.
    // With a count of 3 the grid gets rows 0 to 2 for steps 1 to 3.
    const int steps = qMin<int>(scen.StepCount, MaxScenSteps);
    LScenStrGrid->setRowCount(steps);
    for (int r = 1; r <= steps; ++r) {
        const TLightStep &step = scen.Step(r);
        const QString texts[] = {QString::number(r), QString(), u"%"_s + HSVToText(step.H, step.S, step.V),
                                 QString::number(step.Duration)};
        for (int column = 0; column < 4; ++column) {
            auto *item = new QTableWidgetItem(texts[column]);
            // The swatch cell has no text of its own, so screen readers are given the colour text
            // from the hidden column.
            if (column == ColSwatch)
                item->setData(Qt::AccessibleTextRole, texts[ColColor]);
            // The table owns the item and deletes the one it replaces, so filling the grid again
            // leaks nothing.
            LScenStrGrid->setItem(r - 1, column, item);
        }
    }
    LScenStrGrid->viewport()->update();
}

// Puts in bold each scenario that is marked or differs from the image read from the reader, and a
// heading when something under it is bold. When no scenario is marked, the display of the selected
// one is also built anew.
void TIndicationPage::ShowMarks()
{
    bool any = false;
    const TReaderImage &read = Ctl.ReadImage();
    for (auto [root, light] : {std::pair{SoundRoot, false}, std::pair{LightRoot, true}}) {
        bool anyHere = false, boldHere = false;
        for (int n = 1; n <= ScenCount; ++n) {
            const bool marked = light ? Ctl.LightMarked(n) : Ctl.SoundMarked(n);
            // A scenario that differs from what was read from the reader is marked as a
            // loaded one is.
            const QString &was = (light ? read.Light : read.Sound)[size_t(n - 1)];
            // An empty text in the image means there is nothing to compare with, so such a
            // scenario is never counted as changed. Only the store's side is put into upper case,
            // so the comparison expects the image's text to be upper case already.
            const bool changed =
                !was.isEmpty() &&
                was != (light ? Ctl.Scens().GetLightStr(n) : Ctl.Scens().GetSoundStr(n, true)).toUpper();
            SetBold(root->child(n - 1), marked || changed);
            // Marks and differences are kept apart: a scenario that only differs makes its heading
            // bold but does not count as marked, so the refresh below still runs.
            anyHere = anyHere || marked;
            boldHere = boldHere || marked || changed;
        }
        SetBold(root, boldHere);
        any = any || anyHere;
    }
    // The marks went with a read, a write or a reset: the store may hold other
    // scenarios now, so the selected one is shown afresh.
    if (!any) {
        // The view is first put back to an empty text box, then the selection handler builds the
        // right view again. With a heading or nothing selected it stays empty.
        LScenStrGrid->hide();
        btnEditScheme->hide();
        Preview->hide();
        SelScen->show();
        SelScen->clear();
        ScenTreeSelectionChange();
    }
}

void TIndicationPage::ClearScenMarks()
{
    Ctl.ClearScenMarks();
}

// ---------------------------------------------------------------- simple colours

void TIndicationPage::SimpleColorChange(const TColorRow &row, TColor color)
{
    // The edits follow the button in either case; only the write into the store below depends on
    // ShowingStore.
    TColorEdits::ShowColor(row.Rgb, row.Hsv, color);
    if (ShowingStore)
        return;
    Store.SetSimpleColor(row.Binding, color);
    Ctl.LightScensChanged = true;
    Preview->Refresh();
}

// With showOnly true the store's colours are merely displayed. With false, each button whose
// colour changes goes through SimpleColorChange, which writes the colour back into the store for
// its binding and sets LightScensChanged.
void TIndicationPage::ColorsFromStore(bool showOnly)
{
    // The earlier value is put back at the end instead of false, so a call made while the flag is
    // already set does not clear it too soon.
    const bool was = ShowingStore;
    ShowingStore = showOnly;
    for (const TColorRow &row : Rows) {
        const TColor color = Store.GetSimpleColor(row.Binding);
        // The button's signal runs SimpleColorChange inside this call, while the flag still holds;
        // a queued connection would arrive after the flag was restored and write to the store.
        row.Button->SetColor(color);
        // A button that already had the colour reports no change: its edits would stay
        // empty (or show a colour typed before) beside it.
        TColorEdits::ShowColor(row.Rgb, row.Hsv, color);
    }
    ShowingStore = was;
}

void TIndicationPage::UpdateOptionsToForm()
{
    StandartSound->setPlainText(Store.GetStandardSoundStr());
    // The colours come from their first steps; writing them back into every bound step
    // would overwrite scenarios just read from the reader (the waiting colour would go
    // into scenario 5 before its own answer was shown).
    ColorsFromStore(true);
}

// Copies the controls into the store without touching the changed flags, so this copy alone does
// not mark anything for writing.
void TIndicationPage::UpdateFormToOptions()
{
    Store.SetStandardSoundStr(StandartSound->toPlainText());
    for (const TColorRow &row : Rows)
        Store.SetSimpleColor(row.Binding, row.Button->Color());
    Store.SetVertoAutoColor(VertoAutoColor->Color());
}

// ---------------------------------------------------------------- buttons

void TIndicationPage::LoadScen()
{
    const QString fileName = Prompter.ChooseFile(Str(TStr::LoadFromTitle), TGuiPrompter::OpenFile);
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    TScenKind kind;
    int n = 0;
    // The selection is read after the file dialog has closed, and without a scenario there is no
    // target to load into, so the file is not opened.
    if (!SelectedScen(kind, n)) {
        Prompter.Error(Str(TStr::BadScenFile));
        return;
    }
    QString error;
    // A file without lines ends quietly and the two failures show a message; in none of these
    // cases is the scenario marked. Only Loaded goes on to the marking and the refresh below.
    switch (LoadScenFile(Store, kind, n, fileName, error)) {
    case TScenFileResult::NoLines:
        return;
    case TScenFileResult::BadFormat:
        Prompter.Error(Str(TStr::BadScenFile));
        return;
    case TScenFileResult::CannotRead:
        Prompter.Error(Str(TStr::FileLoadError).arg(fileName, error));
        return;
    case TScenFileResult::Loaded:
        break;
    }
    if (kind == TScenKind::Light)
        Ctl.MarkLight(n);
    else
        Ctl.MarkSound(n);
    // The read button is enabled only for a connected reader, so copying its state keeps a file
    // loaded while disconnected from enabling the write.
    btnSaveScens->setEnabled(btnLoadScens->isEnabled());
    ScenTree->setFocus();
    ShowSelectedScen();
    StandartSound->setPlainText(Store.GetStandardSoundStr());
    // A file loaded into a scenario that carries a simple colour changes that colour,
    // and with it every other step the colour is written into.
    ColorsFromStore(false);
}

void TIndicationPage::SaveScen()
{
    const QString fileName = Prompter.ChooseFile(Str(TStr::SaveToTitle), TGuiPrompter::SaveFile);
    if (fileName.isEmpty())
        return;
    const QFileInfo file(fileName);
    // An existing file is overwritten only after a Yes; the question gives the absolute path, so
    // the user can see which file is meant even if the name was relative.
    if (file.exists() && !Prompter.Confirm(Str(TStr::FileOverwriteConfirm).arg(file.absoluteFilePath())))
        return;
    TScenKind kind;
    int n = 0;
    if (!SelectedScen(kind, n))
        return;
    QString error;
    if (!SaveScenFile(Store, kind, n, fileName, error))
        Prompter.Error(Str(TStr::FileSaveError).arg(file.absoluteFilePath(), error));
    ScenTree->setFocus();
}

void TIndicationPage::btnLoadScensClick()
{
    Ctl.SetMode(TReaderController::TMode::Exchange);
    // Clearing the marks shows the selected scenario afresh.
    const bool queued = Ctl.ReadScens();
    ScenTree->setFocus();
    if (!queued) {
        // Nothing will answer a read that was not queued whole.
        Prompter.Error(Str(TStr::AnsReadError));
        // On failure the mode set above must be ended here: Idle when the reader is still
        // connected, Disconnected otherwise. On success this method leaves the mode as it is.
        Ctl.SetMode(Ctl.Connected() ? TReaderController::TMode::Idle : TReaderController::TMode::Disconnected);
    }
}

void TIndicationPage::btnSaveScensClick()
{
    // The standard sound goes from its text, as the user sees it.
    if (Ctl.SoundScenChanged && !Store.SetSoundStr(1, StandartSound->toPlainText(), false)) {
        // Invalid text stops the write before the mode changes or anything is queued, and the
        // focus goes to the text to be corrected. A sound the user did not change is not checked.
        Prompter.Error(Str(TStr::StandardSoundInvalid));
        StandartSound->setFocus();
        return;
    }
    // The button is off only for the duration of the WriteScens call and comes back whether or not
    // the write was queued, not when the reader has answered.
    btnSaveScens->setEnabled(false);
    Ctl.SetMode(TReaderController::TMode::Exchange);
    const bool queued = Ctl.WriteScens();
    btnSaveScens->setEnabled(true);
    ScenTree->setFocus();
    if (!queued) {
        Prompter.Error(Str(TStr::AnsWriteError));
        Ctl.SetMode(Ctl.Connected() ? TReaderController::TMode::Idle : TReaderController::TMode::Disconnected);
    }
}

void TIndicationPage::btnSelectSchemeClick()
{
    if (Schemes->exec() != QDialog::Accepted)
        return;
    // The defaults must be loaded before the chosen colours are set, since they would overwrite
    // those colours if they came second.
    Store.LoadDefaultLightScens();
    // Each button writes its colour into its steps only when it changes.
    AcceptColor->SetColor(Schemes->ResultAccept);
    NotAcceptColor->SetColor(Schemes->ResultNotAccept);
    WaitColor->SetColor(Schemes->ResultWait);
    // The hidden WIEGAND row has no result of its own in the dialog and takes the accept colour.
    W_RGColor->SetColor(Schemes->ResultAccept);
    ShowSelectedScen();
}

void TIndicationPage::btnEditSchemeClick()
{
    // The editor works on the scenario on display, and any result but Changed leaves the marks and
    // the view untouched.
    if (Editor->EditScen(SelectedLight) != TFormScenEditor::Changed)
        return;
    Ctl.LightScensChanged = true;
    // What the editor wrote back is marked for the next write, and a simple colour whose
    // step was edited shows its new colour.
    for (int n : Editor->StoredScens())
        Ctl.MarkLight(n);
    // Shown only: writing the colours back here would spread an edited colour into the other steps
    // bound to it, unlike LoadScen, which wants exactly that.
    ColorsFromStore(true);
    ShowSelectedScen();
    ScenTree->setFocus();
}

void TIndicationPage::Button1Click()
{
    Store.LoadDefaultLightScens();
    // The refresh is requested from the controller rather than from this page's method of the same
    // name, so it comes back here through the OptionsToForm signal.
    Ctl.UpdateOptionsToForm();
    ScenTree->viewport()->update();
    ScenTree->setFocus();
}

// With the box unchecked, ShowSelectedScen skips PaintScenText for a light scenario: the grid
// keeps its earlier rows and btnEditScheme stays disabled.
void TIndicationPage::BrushSetInScensClick()
{
    ScenTree->setFocus();
    SelScen->clear();
    ShowSelectedScen();
}

// Only Connected and Disconnected change the reader buttons. During an exchange and when it ends
// in Idle they keep their state, so Connected, Exchange, Idle leaves both enabled throughout.
void TIndicationPage::SetMode(TReaderStates::TMode mode)
{
    if (mode == TReaderController::TMode::Disconnected || mode == TReaderController::TMode::Connected) {
        btnLoadScens->setEnabled(mode == TReaderController::TMode::Connected);
        btnSaveScens->setEnabled(mode == TReaderController::TMode::Connected);
    }
}

void TIndicationPage::ReportError(const QString &text)
{
    Prompter.Error(text);
}

void TIndicationPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The tree takes the focus each time the page appears, so the arrow keys move between
    // scenarios without a click.
    ScenTree->setFocus();
}

} // namespace tl
