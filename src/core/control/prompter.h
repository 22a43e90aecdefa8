#pragma once

#include <QString>

namespace tl {

// How the controller asks the user: modal boxes in the window, the terminal in tlctl,
// a script in tests. A box holds the caller (and so the worker) until it is answered.
class TPrompter
{
public:
    virtual ~TPrompter() = default;
    virtual void Error(const QString &text) = 0;
    virtual void Information(const QString &text) = 0;
    // Yes/No; true for Yes.
    virtual bool Confirm(const QString &text) = 0;
};

} // namespace tl
