#pragma once

// Binary interface of the alarm-client library AlertLink.so. The program looks
// the five required entries up by name at run time; all must be exported. The
// arguments are 32-bit values that the host passes through from its callers.

#include <cstdint>

namespace scopix {

extern "C" {

// The record handed to ACKALARM.
struct TAlertLinkAlarm
{
    std::int32_t Code;
    const char *Text1; // zero-terminated
    const char *Text2; // zero-terminated
};

// Optional: the library calls it, possibly from a thread of its own, for every
// alarm notification of a subscription.
using TAlertLinkNotify = void (*)(void *user, std::int32_t subscription, std::int32_t code);

using TAlertLinkInitialize = std::int32_t (*)();
using TAlertLinkSubscribe = std::int32_t (*)(std::int32_t a, std::int32_t b, std::int32_t c,
                                             std::int32_t d);
using TAlertLinkAckAlarm = std::int32_t (*)(std::int32_t a, const TAlertLinkAlarm *alarm);
using TAlertLinkUnsubscribe = std::int32_t (*)(std::int32_t a, std::int32_t b);
using TAlertLinkDeinitialize = std::int32_t (*)();
using TAlertLinkSetNotify = std::int32_t (*)(TAlertLinkNotify notify, void *user);
}

// The library's file name beside the program.
inline constexpr const char *AlertLinkFileName = "AlertLink.so";

inline constexpr const char *AlertLinkEntryInitialize = "INITIALIZE";
inline constexpr const char *AlertLinkEntrySubscribe = "SUBSCRIBE";
inline constexpr const char *AlertLinkEntryAckAlarm = "ACKALARM";
inline constexpr const char *AlertLinkEntryUnsubscribe = "UNSUBSCRIBE";
inline constexpr const char *AlertLinkEntryDeinitialize = "DEINITIALIZE";
inline constexpr const char *AlertLinkEntrySetNotify = "SETNOTIFY";

} // namespace scopix
