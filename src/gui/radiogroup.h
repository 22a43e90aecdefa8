#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace tl {

// A group of mutually exclusive choices whose value is the index of the chosen item.
// Setting an index beyond the last item chooses the last one; a negative index chooses
// none. Clicked fires whenever the index changes, by the user or by the program.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TRadioGroup(const QString &caption, const QStringList &items, int columns = 1, QWidget *parent = nullptr);

    int ItemIndex() const { return Index; }
    void SetItemIndex(int index);
    int Count() const { return int(ItemTexts.size()); }
    const QStringList &Items() const { return ItemTexts; }
    // New texts for the items there are (a language file); the choice stays.
    void SetItems(const QStringList &items);

Q_SIGNALS:
    void Clicked(int index);

private:
    void Take(int index);

    QStringList ItemTexts;
    QButtonGroup *Buttons = nullptr;
    int Index = -1;
};

} // namespace tl
