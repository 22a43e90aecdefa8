#pragma once

#include "indication/rgbhsv.h"

#include <QHash>
#include <QObject>

#include <functional>

class QLineEdit;

namespace tl {

class TColorButton;

// The text edits beside colour buttons. While the user types, an edit whose text is no
// colour turns light orange. Escape puts back the text the edit held when it was entered.
// Leaving an edit gives its button the colour typed; when that text is no colour, the text
// held on entering comes back and the button gets its colour instead. The button then
// rewrites its edits in their plain form, but only when its colour really changed.
//
// One entered text is shared by every edit bound to the same object, as the user can
// only be in one edit at a time.
class TColorEdits : public QObject
{
    Q_OBJECT
public:
    enum TForm { Rgb, Hsv };
    // Reports a text that could not be taken back either (the error's text).
    using TErrorReport = std::function<void(const QString &)>;

    explicit TColorEdits(TErrorReport report, QObject *parent = nullptr);

    void Bind(QLineEdit *edit, TForm form, TColorButton *button);
    QString EnteredText() const { return Entered; }

    // The colour in each form's plain text: "#00FF00" and "120,100,100".
    static void ShowColor(QLineEdit *rgb, QLineEdit *hsv, TColor color);
    // The colour a text of the form stands for; throws TConvertError.
    static TColor Parse(TForm form, const QString &text);
    // Light orange when the text is no colour of the form, the edit's usual background else.
    static void CheckColor(QLineEdit *edit, TForm form);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Leave(QLineEdit *edit);

    struct TBinding
    {
        TForm Form;
        TColorButton *Button;
    };
    QHash<QLineEdit *, TBinding> Bindings;
    QString Entered;
    TErrorReport Report;
};

} // namespace tl
