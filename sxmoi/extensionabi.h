#pragma once

// What an extension package exports and what the program hands it. Extension
// packages are shared libraries "<Name>.bpl" in the package folder, listed in
// AutoLoadedBplList.xml, exporting unmangled:
//
//   bool INITAUTOLOADEDBPL(TSXControl *Control, QMenu *PlugInsMenu,
//                          QMenu *AdjustPlugInsMenu, TSXShortString *Description);
//   void NOTIFYAUTOLOADEDBPL(int Code);          // optional
//   void DEINITAUTOLOADEDBPL();                  // optional
//
// an alarm provider also
//
//   bool INITALARMCBPROC(TSXAlarmCallback Callback);
//   void GETALLALARMSINITIATION();
//   const std::uint8_t *GETALARMBYPASSPORT(const TPasspHead *Head); // nullptr: none
//   int SWITCHCHECKBACKPASSPORT(const TPasspHead *Head);
//   int CHECKBACKPASSPORT(const TPasspHead *Head, int Value);
//
// and a trend viewer
//
//   void SHOWTREND(const TPasspHead *Heads, int Count, int A, int B, int C);
//
// While the list is rebuilt Control and both menus are nullptr. No exception
// may leave an export: wrap each body in sx::Guarded.

#include "passprecords.h"

#include <QString>

#include <cstdint>
#include <cstring>

class QMenu;
class TSXControl;

// A length byte, then at most 255 bytes of UTF-8 text.
struct TSXShortString
{
    std::uint8_t Bytes[256];

    QString text() const
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(Bytes + 1), Bytes[0]);
    }
    // Cut to whole characters that fit.
    void setText(const QString &value)
    {
        QByteArray utf8 = value.toUtf8();
        while (utf8.size() > 255) {
            utf8.chop(1);
            while (!utf8.isEmpty() && (std::uint8_t(utf8.back()) & 0xC0) == 0x80)
                utf8.chop(1);
            if (!utf8.isEmpty() && std::uint8_t(utf8.back()) >= 0xC0)
                utf8.chop(1);
        }
        Bytes[0] = std::uint8_t(utf8.size());
        std::memcpy(Bytes + 1, utf8.constData(), size_t(utf8.size()));
    }
};
static_assert(sizeof(TSXShortString) == 256);

// Notification codes.
enum : int {
    ExtNotifyRunMode = 0,
    ExtNotifyAdjustMode = 1,
    ExtNotifyTransparency = 2,
    ExtNotifyCurrentMnemo = 3,
    ExtNotifyAlarms = 4,
    ExtNotifyHostPoll = 7,
};

// Offsets in the provider's alarm record.
constexpr int AlarmRecordAckedByte = 161;
constexpr int AlarmRecordActiveByte = 162;

using TSXAlarmCallback = void (*)(std::int32_t Arg);

using TInitAutoLoadedBPLProc = bool (*)(TSXControl *Control, QMenu *PlugInsMenu,
                                        QMenu *AdjustPlugInsMenu, TSXShortString *Description);
using TNotifyAutoLoadedBPLProc = void (*)(int Code);
using TDeinitAutoLoadedBPLProc = void (*)();
using TInitAlarmCBProc = bool (*)(TSXAlarmCallback Callback);
using TGetAllAlarmsInitiationProc = void (*)();
using TGetAlarmByPassportProc = const std::uint8_t *(*)(const TPasspHead *Head);
using TSwitchCheckBackPassportProc = int (*)(const TPasspHead *Head);
using TCheckBackPassportProc = int (*)(const TPasspHead *Head, int Value);
using TShowTrendProc = void (*)(const TPasspHead *Heads, int Count, int A, int B, int C);

inline constexpr char InitAutoLoadedBPLExport[] = "INITAUTOLOADEDBPL";
inline constexpr char NotifyAutoLoadedBPLExport[] = "NOTIFYAUTOLOADEDBPL";
inline constexpr char DeinitAutoLoadedBPLExport[] = "DEINITAUTOLOADEDBPL";
inline constexpr char InitAlarmCBProcExport[] = "INITALARMCBPROC";
inline constexpr char GetAllAlarmsInitiationExport[] = "GETALLALARMSINITIATION";
inline constexpr char GetAlarmByPassportExport[] = "GETALARMBYPASSPORT";
inline constexpr char SwitchCheckBackPassportExport[] = "SWITCHCHECKBACKPASSPORT";
inline constexpr char CheckBackPassportExport[] = "CHECKBACKPASSPORT";
inline constexpr char ShowTrendExport[] = "SHOWTREND";
