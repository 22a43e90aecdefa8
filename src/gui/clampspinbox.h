#pragma once

#include <QSpinBox>

namespace tl {

// A spin box that takes any whole number typed into it and clamps it to its range when
// the field is left or its value is read (after interpretText), instead of refusing the
// keystroke that would pass the range: 70000 typed with a maximum of 65535 gives 65535.
class TClampSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit TClampSpinBox(QWidget *parent = nullptr);

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    void fixup(QString &input) const override;

private:
    // The typed number without prefix and suffix, if the text is a whole number.
    bool TypedNumber(const QString &text, qint64 &value) const;
};

} // namespace tl
