#pragma once

#include "control/readerstates.h"
#include "indication/scenfile.h"
#include "indication/scenstore.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace tl {

class TColorButton;
class TColorEdits;
class TFormColorSchemes;
class TFormScenEditor;
class TGuiPrompter;
class TReaderController;
class TScenPreview;

// The "Индикация" page: the scenario tree with the selected scenario as hex text or as a
// grid of coloured steps, the simple colours (RGB and HSV text and a colour button each)
// and the standard sound, and the buttons that load and save a scenario file, read and
// write the reader's scenarios and apply a ready-made colour scheme.
//
// The scenarios live in the controller's store; the page shows them and writes the
// user's changes into it, setting the controller's change marks.
class TIndicationPage : public QWidget
{
    Q_OBJECT
public:
    // The owner disconnects the page from the controller before the controller goes.
    TIndicationPage(TReaderController &controller, TGuiPrompter &prompter, QWidget *parent = nullptr);

    // Enables the file buttons for a selected scenario and shows it.
    void ScenTreeSelectionChange();
    // The selected scenario: a sound one as hex text, a light one as its step grid.
    void ShowSelectedScen();
    // Colours the hex text of light scenario n step by step and fills the grid.
    void PaintScenText(int n);
    void FillScenGrid(int n);
    // Clears the write marks; the page then shows the selected scenario afresh.
    void ClearScenMarks();
    // The simple colours and the standard sound from the store into the controls, and back.
    void UpdateOptionsToForm();
    void UpdateFormToOptions();
    // The scenario names from the string table again (a language file replaced them).
    void ShowStringTexts();

    // The buttons.
    void LoadScen();
    void SaveScen();
    void btnLoadScensClick();
    void btnSaveScensClick();
    void btnSelectSchemeClick();
    void btnEditSchemeClick();
    void Button1Click();
    void BrushSetInScensClick();

    // Light scenario shown (1..20), 0 when a sound scenario or nothing is.
    int SelectedLightScen() const { return SelectedLight; }
    // The scenario selected in the tree; false when none (or a root) is.
    bool SelectedScen(TScenKind &kind, int &n) const;
    // Selects scenario n of a kind in the tree (0: the kind's root).
    void SelectScen(TScenKind kind, int n);
    TFormColorSchemes &ColorSchemes() { return *Schemes; }
    TFormScenEditor &ScenEditor() { return *Editor; }

    QTreeWidget *ScenTree = nullptr;
    QTextEdit *SelScen = nullptr;
    QTableWidget *LScenStrGrid = nullptr;
    QPushButton *btnEditScheme = nullptr;
    QPushButton *LoadLSScen = nullptr;
    QPushButton *SaveLSScen = nullptr;
    QPushButton *btnLoadScens = nullptr;
    QPushButton *btnSaveScens = nullptr;
    QPushButton *btnSelectScheme = nullptr;
    QPushButton *Button1 = nullptr;
    QCheckBox *BrushSetInScens = nullptr;
    QGroupBox *JvGroupBox8 = nullptr;
    QLineEdit *AcceptColor1 = nullptr, *AcceptColor_HSV = nullptr;
    QLineEdit *NotAcceptColor1 = nullptr, *NotAcceptColor_HSV = nullptr;
    QLineEdit *WaitColor1 = nullptr, *WaitColor_HSV = nullptr;
    QLineEdit *W_RGColor1 = nullptr, *W_RGColor_HSV = nullptr;
    TColorButton *AcceptColor = nullptr;
    TColorButton *NotAcceptColor = nullptr;
    TColorButton *WaitColor = nullptr;
    TColorButton *W_RGColor = nullptr;
    TColorButton *VertoAutoColor = nullptr;
    QPlainTextEdit *StandartSound = nullptr;
    // Plays the light scenario shown.
    TScenPreview *Preview = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Makes the scenario tree wide enough for its longest name.
    void FitScenTree();
    // One simple colour: its edits, its button and the scenario steps it is written into.
    struct TColorRow
    {
        QLineEdit *Rgb;
        QLineEdit *Hsv;
        TColorButton *Button;
        TSimpleColor Binding;
    };

    void CreateControls();
    // Row `index` of the simple colours: caption, RGB edit, HSV edit and button, named
    // after `name` ("AcceptColor": AcceptColor1, AcceptColor_HSV, AcceptColor).
    void AddColorRow(QGridLayout *grid, int index, const QString &name, const QString &caption, TColor color,
                     TSimpleColor binding);
    void SimpleColorChange(const TColorRow &row, TColor color);
    // The store's simple colours on the buttons; a button whose colour changes writes
    // it into its steps unless `show` only (the colours came from those steps).
    void ColorsFromStore(bool showOnly);
    void ShowMarks();
    void SetMode(tl::TReaderStates::TMode mode);
    void ReportError(const QString &text);

    TReaderController &Ctl;
    TScenStore &Store;
    TGuiPrompter &Prompter;
    TColorEdits *ColorEdits = nullptr;
    TFormColorSchemes *Schemes = nullptr;
    TFormScenEditor *Editor = nullptr;
    std::array<TColorRow, 4> Rows{};
    QTreeWidgetItem *SoundRoot = nullptr;
    QTreeWidgetItem *LightRoot = nullptr;
    int SelectedLight = 0;
    bool ShowingStore = false;
};

} // namespace tl
