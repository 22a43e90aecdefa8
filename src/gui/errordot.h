#pragma once

#include <QWidget>

namespace tl {

// The small red dot at the bottom left that flashes while exchanges with the reader fail.
class TErrorDot : public QWidget
{
    Q_OBJECT
public:
    explicit TErrorDot(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tl
