#pragma once

#include "lang/qttranslations.h"

#include <QList>

#include <memory>

class QWidget;

namespace tl {

class TbsCorePolyglot;
class TbsPolyglotTranslator;
class TNLSM;
class TMainWindow;
class TPrompter;

// The languages of one run of the configurator. Made before the main window: Qt's own
// texts in Russian and the translation core. AttachMainWindow then makes the NLS module,
// attaches the window's translator (and one for each dialog the window holds, those of
// pages built later too), and reads
// "Velmora.lng" from the current directory or beside the program if one is there: the
// window, its dialogs and the string table's texts follow the file, and Qt's texts
// follow its "[Qt] Language=" value (English without one). A file that cannot be read
// is reported through the prompter and the window stays Russian.
class TProgramLanguage
{
public:
    TProgramLanguage();
    ~TProgramLanguage();

    // `programDir` empty: the executable's folder.
    void AttachMainWindow(TMainWindow &window, TPrompter &prompter, const QString &programDir = {});
    // Translates a form made after the start (its section is its LngClassName).
    void TranslateForm(QWidget &form);

    TbsCorePolyglot &Core() { return *Polyglot; }
    TNLSM *Module() { return Nlsm.get(); }
    const TQtTranslations &QtTexts() const { return QtTranslations; }

private:
    // Gives each dialog of the window that has none its translator; the new ones.
    QList<TbsPolyglotTranslator *> AttachDialogs(TMainWindow &window);
    static void Translate(TbsPolyglotTranslator &translator);

    TQtTranslations QtTranslations;
    std::unique_ptr<TbsCorePolyglot> Polyglot;
    std::unique_ptr<TNLSM> Nlsm;
};

} // namespace tl
