#pragma once

#include "control/prompter.h"

#include <cstdio>

namespace tl::bench {

// Boxes for a bench: errors on stderr (a bench run with an error box is not a figure to
// trust), everything else answered Yes in silence.
class TQuietPrompter : public TPrompter
{
public:
    void Error(const QString &text) override { std::fprintf(stderr, "error box: %s\n", qPrintable(text)); }
    void Information(const QString &) override {}
    bool Confirm(const QString &) override { return true; }
};

} // namespace tl::bench
