#pragma once

#include "indication/rgbhsv.h"

#include <QStringView>

#include <array>

namespace tl {

// A ready-made colour scheme: the three simple colours as colour texts, and its name.
struct TSimpleLightScheme
{
    QStringView NotAccept; // refusal
    QStringView Accept;
    QStringView Wait;
    QStringView Name;
};

extern const std::array<TSimpleLightScheme, 6> SimpleLightSchemes;

// A scheme with its colours parsed.
struct TSchemRec
{
    QString Name;
    TColor Accept = 0;
    TColor NotAccept = 0;
    TColor Wait = 0;
};

// Every ready-made scheme with its colours (the texts are built in and always parse).
QList<TSchemRec> ColorSchemes();

} // namespace tl
