#pragma once

// The passport store: every passport group of the open project with its analog
// and discrete passports. One program-wide instance (PasspStore()); tests make
// their own. Main thread only, no lock.

#include "passprecords.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace scopix {

// Passport kinds as the store's operations take them (same numbers as PasspType).
enum : int {
    PasspKindAnalog = 1,
    PasspKindDigit = 2,
};

// Heads carry the group in one byte, so only these groups can be addressed.
constexpr int MinGroupID = 1;
constexpr int MaxGroupID = 255;

class TParentPassp
{
public:
    std::uint16_t ID = 0;
    QString PasspCipher; // at most 16 characters
    QString PasspName;   // at most 250
    QString TagName;     // OPC item id, at most 250
    // Run time, set by the OPC client.
    bool ServerWriteAccess = false;
    bool ServerReadAccess = false;
    TFileTime Timestamp = 0;
    std::uint8_t State = 0;
    std::int32_t ClientHandle = 0;
    std::uint32_t ServerHandle = 0;
};

struct TPasspBorder
{
    bool IsUse = false;
    float UpBorder = 0;
    float DownBorder = 0;
};

struct TAnalogRequestServer
{
    // Rights and raw range are asked of the server instead of the fields below.
    bool IsUse = false;
    bool WriteAccess = false;
    bool ReadAccess = false; // shown only
    float TagUpBorder = 0;
    float TagDownBorder = 0;
};

// Conversion of raw values.
enum : std::uint8_t {
    ProcessTypeNone = 0,
    ProcessTypeLinear = 1,
    ProcessTypeQuadratic = 2,
};

class TAnalogParamInfo : public TParentPassp
{
public:
    QString Measure; // at most 8 characters
    float UpBorder = 0;
    float DownBorder = 0;
    TPasspBorder PreCrashBorder;
    TPasspBorder CrashBorder;
    std::uint8_t ProcessType = ProcessTypeNone;
    TAnalogRequestServer RequestServer;
    // Run time: raw range reported by the server.
    bool ServerRangeValid = false;
    float ServerEUHigh = 0;
    float ServerEULow = 0;
    float Value = 0; // run time, engineering units
};

class TDigitParamInfo : public TParentPassp
{
public:
    bool InvertsOuts = false;
    std::uint8_t ValueInError = 0;  // 0 state 41, 1 False with state 0, 2 True with state 0
    std::uint8_t RequestServer = 0; // 0 ask server, 1 read, 2 write, 3 read and write
    std::uint8_t Value = 0;         // run time: 0 False, any other byte True
};

using TAnalogPasspList = std::vector<std::unique_ptr<TAnalogParamInfo>>;
using TDigitPasspList = std::vector<std::unique_ptr<TDigitParamInfo>>;

// The server text of a group whose passports are only written and read locally.
inline const QString LocalGroupServer = QStringLiteral("Нет");

struct TConnectInfo
{
    std::int32_t Id = 0;
    QString Name; // decorated: name, two blanks, "[<period> ms]"
    std::int32_t Period = 0;
    QString OPCServer;                    // ProgID, "{host}ProgID" or "Нет"
    TAnalogPasspList AnalogPassportsList; // ascending ID
    TDigitPasspList DigitPassportsList;   // ascending ID
    // Run time, set by the OPC client.
    std::int32_t ServerIndex = 0;
    std::int32_t GroupNo = 0;
    bool Connected = false;
    std::uint32_t RevisedUpdateRate = 0;
};

enum class TFindDirection { Up, Down };

class TPasspStore
{
public:
    TPasspStore() = default;
    TPasspStore(const TPasspStore &) = delete;
    TPasspStore &operator=(const TPasspStore &) = delete;

    // A new, empty group list and MeasureList (replaces whatever was there).
    void InitPasspStore();
    // Deletes every group; afterwards the store does not exist until the next init.
    void FreePasspStore();
    bool exists() const { return m_exists; }

    // Appends the group; its list index, or -1 when the store does not exist, the
    // Id is outside MinGroupID..MaxGroupID or already used (the record is freed).
    int AddConnectInfo(std::unique_ptr<TConnectInfo> group);
    // Takes the group out of the list before destroying it, so no failure can
    // leave a half-destroyed group reachable.
    bool DeleteConnectInfo(int index);

    int ConnectInfoCount() const;
    TConnectInfo *GetConnectInfo(int index) const;
    TConnectInfo *GetConnectInfoByID(int id) const;
    int IndexOfConnectInfo(int id) const;
    int NextFreeGroupID() const;

    TAnalogParamInfo *GetAnalogPassp(int groupId, int passpId) const;
    TDigitParamInfo *GetDigitPassp(int groupId, int passpId) const;
    TAnalogParamInfo *GetAnalogPasspByIndex(int groupId, int index) const;
    TDigitParamInfo *GetDigitPasspByIndex(int groupId, int index) const;
    // Copies the passport into the object stored at that index, which stays where
    // it is (others may hold its address).
    static bool SetAnalogPasspByIndex(TConnectInfo *group, int index,
                                      const TAnalogParamInfo &passp);
    static bool SetDigitPasspByIndex(TConnectInfo *group, int index, const TDigitParamInfo &passp);

    bool PasspExists(int groupId, int passpId, int kind) const;
    int IndexOfPassp(int groupIndex, int passpId, int kind) const;
    // The smallest ID above start that the list of that kind does not use.
    std::optional<int> NextFreePasspID(int groupId, int start, int kind) const;
    // The unused ID next to currentId in that direction (the editors' spin buttons).
    std::optional<int> FindFreePasspID(int groupId, int currentId, int kind,
                                       TFindDirection direction) const;
    // Moves the passport at index to its sorted place after its ID changed from
    // oldID to newID. False when passp is not the one at index.
    static bool ResortAnalogPassp(TConnectInfo *group, int index, int oldID,
                                  TAnalogParamInfo *passp, int newID);
    static bool ResortDigitPassp(TConnectInfo *group, int index, int oldID, TDigitParamInfo *passp,
                                 int newID);

    // Puts the passport at its sorted place; its index, or -1 when the list
    // already holds its ID (the passport is freed).
    static int InsertAnalogPassp(TConnectInfo *group, std::unique_ptr<TAnalogParamInfo> passp);
    static int InsertDigitPassp(TConnectInfo *group, std::unique_ptr<TDigitParamInfo> passp);
    // Frees the passport with that ID; false when there is none.
    static bool DeleteAnalogPassp(TConnectInfo *group, int passpId);
    static bool DeleteDigitPassp(TConnectInfo *group, int passpId);

    // Units offered by the analog editor.
    QStringList &MeasureList() { return m_measureList; }
    const QStringList &MeasureList() const { return m_measureList; }
    // Adds the unit unless the list holds it already.
    void AddMeasure(const QString &measure);

    const std::vector<std::unique_ptr<TConnectInfo>> &groups() const { return m_groups; }

    // Moves on at every change that can free, move or renumber a passport (init,
    // free, group add and delete, passport insert and delete, copy by index, resort). Whoever keeps
    // passport pointers resolves them again when it differs. One counter for every store, as the
    // copy and resort calls do not know theirs.
    static std::uint64_t Generation();

private:
    bool m_exists = false;
    std::vector<std::unique_ptr<TConnectInfo>> m_groups;
    QStringList m_measureList;
};

// The program's one store.
TPasspStore &PasspStore();

} // namespace scopix
