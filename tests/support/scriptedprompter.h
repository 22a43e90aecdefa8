#pragma once

#include "control/prompter.h"

#include <QStringList>

namespace tl::test {

// Answers the boxes as a user would, from a script, and keeps what was shown and asked.
// `Base` is the prompter the code under test takes: the controller's or the window's.
template <typename Base> class TScriptedPrompterOf : public Base
{
public:
    QStringList Errors, Infos, Questions;
    bool Answer = true; // what every question is answered
    void Error(const QString &text) override { Errors << text; }
    void Information(const QString &text) override { Infos << text; }
    bool Confirm(const QString &text) override
    {
        Questions << text;
        return Answer;
    }
};

using TScriptedPrompter = TScriptedPrompterOf<TPrompter>;

} // namespace tl::test
