#pragma once

#include "indication/colorschemes.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tl {

// The ready-made colour schemes: a grid of schemes with their accept, refusal and
// waiting colours. The row chosen is framed in red; "Выбрать" closes with its colours,
// "Отмена" (or "Выбрать" with no row chosen) closes without.
class TFormColorSchemes : public QDialog
{
    Q_OBJECT
public:
    explicit TFormColorSchemes(QWidget *parent = nullptr);

    // Entry 0 stands for the header row; 1..6 are the schemes.
    const QList<TSchemRec> &Schemes() const { return SchemeList; }
    // The scheme row chosen, 0 for none.
    int SelectedRow() const { return Selected; }
    void SelectRow(int row);

    // The chosen colours, valid after the dialog closed with OK.
    TColor ResultAccept = 0;
    TColor ResultNotAccept = 0;
    TColor ResultWait = 0;

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QTableWidget *ShemGrid = nullptr;
    QPushButton *btnSelect = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void btnSelectClick();
    void btnCancelClick();

    QList<TSchemRec> SchemeList;
    int Selected = 0;
};

} // namespace tl
