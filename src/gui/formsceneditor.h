#pragma once

#include "indication/scenstore.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace tl {

class TColorButton;
class TColorEdits;
class TGuiPrompter;
class TScenPreview;

// The light scenario editor: the steps of one scenario of the store in a grid, the
// selected step's colour and duration, the repeat count, and "<" / ">" to the neighbour
// scenarios. The steps stay in the grid until the scenario is left by moving or by OK;
// then they are written back into the store.
class TFormScenEditor : public QDialog
{
    Q_OBJECT
public:
    TFormScenEditor(TScenStore &store, TGuiPrompter &prompter, QWidget *parent = nullptr);

    enum TEditResult { Changed = 1, Unchanged = 2 };
    // Opens the editor on light scenario n; Changed when anything was written back into
    // the store while it was open (OK, or moving to a neighbour), Unchanged otherwise
    // and when the scenario could not be shown.
    int EditScen(int n);
    // The scenarios written back during the last opening, in the order written.
    const QList<int> &StoredScens() const { return Stored; }

    // Shows scenario n (offering to repair one the editor cannot show); false when none
    // is shown.
    bool ShowScen(int n);
    // Writes the grid back into scenario n; false for no scenario.
    bool StoreScen(int n);
    // The scenario as the grid holds it now, over `base` (a step whose colour text is
    // no colour keeps base's).
    TLightScen EditedScen(const TLightScen &base) const;
    int CurrentScenario() const { return CurrentScen; }
    int StepCount() const { return EditStepCount; }
    // The grid row selected, 1..15 (0 for none).
    int SelectedRow() const;
    void SelectRow(int row);

    QLabel *Label1 = nullptr;
    QLabel *L_name = nullptr;
    QToolButton *B_prev = nullptr;
    QToolButton *B_next = nullptr;
    QLabel *Label2 = nullptr;
    QSpinBox *UD_repeats = nullptr; // its text field is E_repeats, read-only
    QLineEdit *E_repeats = nullptr;
    QCheckBox *CB_unlim = nullptr;
    QTableWidget *LScenStrGrid = nullptr;
    QLabel *L_stepsnum = nullptr;
    QPushButton *B_insertscenstep = nullptr;
    QPushButton *B_clonescenstep = nullptr;
    QPushButton *B_removescenstep = nullptr;
    QGroupBox *GBstep = nullptr;
    QLineEdit *LColorRGB = nullptr;
    QLineEdit *LColorHSV = nullptr;
    TColorButton *LColor = nullptr;
    QLineEdit *LDuration = nullptr;
    QPushButton *B_stepapply = nullptr;
    QPushButton *B_stepcancel = nullptr;
    QPushButton *btnSelect = nullptr;
    QPushButton *btnCancel = nullptr;
    TScenPreview *Preview = nullptr;

private:
    void CreateControls();
    void btnSelectClick();
    void B_prevClick();
    void B_nextClick();
    void CB_unlimClick();
    void B_stepapplyClick();
    void ShowStep(int r);
    void ShowStepCount();
    void ClearStepRow(int r, bool withColor);
    int InsertStep(int r);
    int CloneStep(int r);
    int RemoveStep(int r);
    void Renumber(int from);
    QString Cell(int r, int column) const;
    void SetCell(int r, int column, const QString &text);

    TScenStore &Store;
    TGuiPrompter &Prompter;
    TColorEdits *ColorEdits = nullptr;
    int CurrentScen = -1;
    int EditStepCount = 0;
    bool Accepted = false;
    bool PreviewPending = false;
    QList<int> Stored;
};

} // namespace tl
