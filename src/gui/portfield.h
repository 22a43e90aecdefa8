#pragma once

#include <QLineEdit>

namespace tl {

// The port list's text field. A port name longer than the field (a /dev/serial/by-id
// path) is shown with its middle elided while the user is not editing it, so that both
// its start and its end are seen; the text itself, what is connected and what a screen
// reader reads, stays whole. Once a key or the mouse is used in the field it shows the
// text as an ordinary field does, until the focus leaves.
class TPortField : public QLineEdit
{
    Q_OBJECT
public:
    explicit TPortField(QWidget *parent = nullptr);

    // The text as drawn now: the whole text, or the elided one.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    // Where the text is drawn, as QLineEdit places it.
    QRect TextRect() const;
    void StartEditing();

    bool Editing = false;
};

} // namespace tl
