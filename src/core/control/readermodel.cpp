/*
 * Fills and clears the shown description, keeps the scenario marks and checks whether a settings
 * write arrived. The description texts and the mark arrays are updated before their signal goes
 * out, so slots read the new values. For the check, NoteWrittenOptions has to run while Options
 * still holds what is being sent; once the read-back has replaced Options, CheckReadBack compares
 * the two.
 */
#include "control/readermodel.h"

#include "settings/modelsetup.h"

using namespace Qt::StringLiterals;

namespace tl {

TReaderModel::TReaderModel(QObject *parent) : QObject(parent)
{
}

void TReaderModel::ShowDeviceInfo()
{
    HwVer = FieldText(DevInfo.HwVer);
    SwVer = FieldText(DevInfo.SwVer);
    Uid = FieldText(DevInfo.Uid);
    Name = NormaliseDeviceType(DevInfo.Name);
    Q_EMIT DescriptionChanged();
}

bool TReaderModel::HasDescription() const
{
    return !Name.isEmpty() || !Uid.isEmpty() || !SwVer.isEmpty() || !HwVer.isEmpty();
}

void TReaderModel::ClearDescription()
{
    Name.clear();
    HwVer.clear();
    SwVer.clear();
    Uid.clear();
    Q_EMIT DescriptionChanged();
}

void TReaderModel::MarkLight(int n, bool on)
{
    // Scenario numbers start at 1 and the array at 0; n has to be 1..ScenCount, as operator[]
    // checks no range.
    LightMarks[size_t(n - 1)] = on;
    Q_EMIT ScenMarksChanged();
}

void TReaderModel::MarkSound(int n, bool on)
{
    SoundMarks[size_t(n - 1)] = on;
    Q_EMIT ScenMarksChanged();
}

void TReaderModel::ClearScenMarks()
{
    LightMarks.fill(false);
    SoundMarks.fill(false);
    Q_EMIT ScenMarksChanged();
}

void TReaderModel::ClearAllMarks()
{
    ClearScenMarks();
    LightScensChanged = false;
    SoundScenChanged = false;
}

void TReaderModel::NoteWrittenOptions()
{
    WrittenOptions = Options.GetOptionsStr();
    Mismatches.clear();
}

void TReaderModel::CheckReadBack()
{
    Mismatches.clear();
    const QString readBack = Options.GetOptionsStr();
    if (readBack == WrittenOptions)
        return;
    // Decoded into a second table, so that the two blocks can be compared option by option at the
    // same position.
    TOptionTable written;
    written.SetOptionsStr(WrittenOptions);
    for (int i = 0; i < Options.Count(); ++i) {
        const TOptRecord &now = Options.At(i);
        const TOptRecord &sent = written.At(i);
        if (now.Value != sent.Value)
            Mismatches << u"%1 (%2): %3 -> %4"_s.arg(now.Caption, now.Name).arg(sent.IntValue()).arg(now.IntValue());
    }
}

} // namespace tl
