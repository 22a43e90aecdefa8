#pragma once

#include "indication/scenstore.h"
#include "settings/deviceinfo.h"
#include "settings/optiontable.h"

#include <QObject>
#include <QStringList>

#include <array>

namespace tl {

// What the program knows of the reader: its options, its scenarios, its identity, the
// scenarios marked for the next write and what the last settings write sent, to compare
// with what is read back after the restart. Lives on the user-interface thread.
class TReaderModel : public QObject
{
    Q_OBJECT
public:
    explicit TReaderModel(QObject *parent = nullptr);

    TOptionTable Options;
    TScenStore Scens;
    TDeviceInfo DevInfo;

    // The description of the connected reader, as shown.
    QString Name, Uid, SwVer, HwVer;
    // Takes the description from the identity answer stored in DevInfo.
    void ShowDeviceInfo();
    // No reader, no description.
    void ClearDescription();
    bool HasDescription() const;

    // Scenario marks: what the next scenario write sends. The change marks stand for
    // every simple colour (light) and the standard sound (sound 1).
    bool LightScensChanged = false;
    bool SoundScenChanged = false;
    bool LightMarked(int n) const { return LightMarks[size_t(n - 1)]; }
    bool SoundMarked(int n) const { return SoundMarks[size_t(n - 1)]; }
    void MarkLight(int n, bool on = true);
    void MarkSound(int n, bool on = true);
    void ClearScenMarks();
    // Marks and change marks cleared: the reader holds what the model holds.
    void ClearAllMarks();

    // Read-back check. The options a settings write sent (empty when none is pending).
    QString WrittenOptions;
    void NoteWrittenOptions();
    // Compares the options now in the model with WrittenOptions; the mismatches stay in
    // Mismatches, one line per option ("caption (name): written -> read").
    void CheckReadBack();
    QStringList Mismatches;

Q_SIGNALS:
    void DescriptionChanged();
    void ScenMarksChanged();

private:
    std::array<bool, ScenCount> LightMarks{};
    std::array<bool, ScenCount> SoundMarks{};
};

} // namespace tl
