#include "programlanguage.h"

#include "control/prompter.h"
#include "lang/lngtext.h"
#include "lang/nlsm.h"
#include "lang/polyglot.h"
#include "lang/polyglotmanager.h"
#include "lngwidgets.h"
#include "log/logging.h"
#include "mainwindow.h"

#include <QDialog>

using namespace Qt::StringLiterals;

namespace tl {

TProgramLanguage::TProgramLanguage()
{
    QtTranslations.SetLanguage(u"ru"_s);
    Polyglot = std::make_unique<TbsCorePolyglot>();
}

// The module goes first: its collection gives the string table its own texts back.
TProgramLanguage::~TProgramLanguage()
{
    Nlsm.reset();
    Polyglot.reset();
}

void TProgramLanguage::AttachMainWindow(TMainWindow &window, TPrompter &prompter, const QString &programDir)
{
    Nlsm = std::make_unique<TNLSM>();
    if (!programDir.isEmpty())
        Nlsm->ProgramDir = programDir;
    Nlsm->OnError = [&prompter](const QString &text) { prompter.Error(text); };
    window.Translator().SetManager(Nlsm->bsPolyglotManager);
    // The dialogs the window holds are translated with it, each by its own section.
    AttachDialogs(window);
    // Pages built after the window came up join it: their dialogs get translators, and
    // the window is translated again, the new controls with it.
    QObject::connect(&window, &TMainWindow::HiddenPagesBuilt, &window, [this, &window] {
        for (TbsPolyglotTranslator *translator : AttachDialogs(window))
            Translate(*translator);
        Translate(window.Translator());
    });
    QObject::connect(Nlsm.get(), &TNLSM::StringsLinked, &window, &TMainWindow::ShowStringTexts);
    Nlsm->NLSMCreate();
    if (!Nlsm->LngFileName.isEmpty() && Polyglot->HasLanguageFile())
        QtTranslations.SetLanguage(Polyglot->LanguageValue(u"Qt"_s, u"Language"_s));
}

QList<TbsPolyglotTranslator *> TProgramLanguage::AttachDialogs(TMainWindow &window)
{
    QList<TbsPolyglotTranslator *> attached;
    for (QDialog *dialog : window.findChildren<QDialog *>()) {
        if (dialog->findChild<TbsPolyglotTranslator *>(QString(), Qt::FindDirectChildrenOnly))
            continue;
        auto *translator = new TbsPolyglotTranslator(dialog, &WidgetPropertyAccess());
        translator->SetManager(Nlsm->bsPolyglotManager);
        attached << translator;
    }
    return attached;
}

void TProgramLanguage::Translate(TbsPolyglotTranslator &translator)
{
    try {
        translator.Translate();
    } catch (const TLngError &e) {
        // The user saw this when the file was first applied; the form keeps what was set.
        Log(2, e.Text());
    }
}

void TProgramLanguage::TranslateForm(QWidget &form)
{
    if (!Nlsm)
        return;
    auto *translator = new TbsPolyglotTranslator(&form, &WidgetPropertyAccess());
    translator->SetManager(Nlsm->bsPolyglotManager);
    Translate(*translator);
}

} // namespace tl
