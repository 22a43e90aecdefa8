#pragma once

#include "guiprompter.h"

#include <cstdio>

namespace tl::bench {

// The window's boxes for a bench: errors on stderr (a modal box would hold the run, and
// a run with an error box is not a figure to trust), everything else answered in silence.
class TQuietGuiPrompter : public TGuiPrompter
{
public:
    void Error(const QString &text) override { std::fprintf(stderr, "error box: %s\n", qPrintable(text)); }
    void Information(const QString &) override {}
    bool Confirm(const QString &) override { return true; }
    QString ChooseFile(const QString &, TFileUse) override { return QString(); }
};

} // namespace tl::bench
