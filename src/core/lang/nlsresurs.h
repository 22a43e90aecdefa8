#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tl {

// One string table entry replaced by a language file's text. Making it saves the entry's
// identity; destroying it gives that back.
class TNLSRSItem
{
public:
    TNLSRSItem(int entry, const QString &name);
    ~TNLSRSItem();
    TNLSRSItem(const TNLSRSItem &) = delete;
    TNLSRSItem &operator=(const TNLSRSItem &) = delete;

    // #13, #10 and #9 become CR, LF and tab; the entry then refers to the result.
    void SetReplacement(const QString &value);
    void Restore();
    void Apply();

    const int Entry;
    const std::optional<QString> Saved;
    const QString Name;
    QString Text;
};

// Fills `entry` with the string table entry of RSN_Names[index], or leaves it empty.
using TLinkProc = std::function<void(std::optional<int> &entry, int index)>;

// Replaces string table texts by a language file's "ResourceStrings" lines, for the
// names OnLink links to entries. A line is "NNNNN_Module_Name=value" (five characters of
// number, then "_"). Without OnLink nothing is replaced and RSC_LngList keeps its lines.
class TNLSResursStringCollection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList RSC_LngList READ RSC_LngList WRITE SetRSC_LngList)
    Q_PROPERTY(QStringList RSN_Names READ RSN_Names WRITE SetRSN_Names)
    Q_PROPERTY(QStringList RSS__List READ RSS__List WRITE SetRSS__List)
    Q_PROPERTY(QStringList RSC_Names READ RSC_Names)
    Q_PROPERTY(QString RSC_Moduls READ RSC_Moduls)
    Q_PROPERTY(QStringList RSC_QLinks READ RSC_QLinks)
    Q_PROPERTY(QStringList RSS__Sours READ RSS__Sours)
    Q_PROPERTY(QString RSS_FindStr READ RSS_FindStr WRITE SetRSS_FindStr)
    Q_PROPERTY(int RSS_FindIdx READ RSS_FindIdx)
    Q_PROPERTY(QString RSS_SrcStr0 READ RSS_SrcStr0)
    Q_PROPERTY(QString RSS_SrcStr1 READ RSS_SrcStr1)
public:
    explicit TNLSResursStringCollection(QObject *parent = nullptr);
    // Items go last first, so every entry gets its own identity back.
    ~TNLSResursStringCollection() override;

    QStringList RSC_LngList() const { return LngList; }
    void SetRSC_LngList(const QStringList &lines) { LngList = lines; }
    QStringList RSN_Names() const { return Names; }
    void SetRSN_Names(const QStringList &names) { Names = names; }
    QStringList RSS__List() const { return SList; }
    void SetRSS__List(const QStringList &list) { SList = list; }

    // Computed from RSC_LngList.
    QStringList RSC_Names() const;
    QString RSC_Moduls() const;
    QStringList RSC_QLinks() const;
    QStringList RSS__Sours() const;

    QString RSS_FindStr() const { return FindStr; }
    void SetRSS_FindStr(const QString &text);
    int RSS_FindIdx() const { return FindIdx; }
    QString RSS_SrcStr0() const { return SrcStr0; }
    QString RSS_SrcStr1() const { return SrcStr1; }

    void RestoreLinks();
    // Links the well-formed lines with a value whose names OnLink knows, then empties
    // RSC_LngList; does nothing without OnLink, names or lines.
    void LinkStrings();
    void ApplyLinks();
    std::optional<int> FindLinkedEntry(const QString &name) const;
    const std::vector<std::unique_ptr<TNLSRSItem>> &Items() const { return ItemList; }

    TLinkProc OnLink;

    // A line's parts when it is well formed: the first "_" is its sixth character and a
    // second follows. Name and value are empty without an "=" after the second "_".
    struct TLine
    {
        QString Module;
        QString Name;
        QString Value;
    };
    static std::optional<TLine> ParseLine(const QString &line);

private:
    QStringList LngList;
    QStringList Names;
    QStringList SList;
    QString FindStr;
    int FindIdx = -1;
    QString SrcStr0;
    QString SrcStr1;
    std::vector<std::unique_ptr<TNLSRSItem>> ItemList;
};

} // namespace tl
