#pragma once

#include <QList>
#include <QString>

namespace tl {

class TReaderModel;
class TScenStore;

// What a write puts into the reader, from the model's marks: the option block (when
// asked for) and each marked scenario once, in the order they go out. Shared by the
// window and tlctl.
struct TWritePlan
{
    bool Options = false;
    QList<int> Sound; // scenario numbers, sound area
    QList<int> Light; // scenario numbers, light area

    // A change mark writes its scenarios (every simple colour's, the standard sound);
    // the scenarios marked one by one (a loaded file, an edit) go as well, so nothing
    // the user changed is left out of a write that reports success.
    static TWritePlan FromModel(const TReaderModel &model, bool withOptions);
    // Why the first light scenario of the plan that the reader would show wrong cannot
    // go as `store` holds it; empty when every one can.
    QString UnfitReason(const TScenStore &store) const;
};

// The name a block is journalled and reported under ("options", "sound 1", "light 3"),
// from its address in the reader's memory.
QString WriteBlockName(int address);
// The name of `count` bytes of a sample upload from `address` on ("samples 1000..10FF",
// the addresses in hex as the sound page shows them).
QString UploadBlockName(quint32 address, qint64 count);

} // namespace tl
