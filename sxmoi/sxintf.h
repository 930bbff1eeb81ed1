#pragma once

// Interfaces across module borders: abstract classes queried by GUID, without
// reference counting. Every interface derives from IInterface; QueryInterface
// answers 0 and the interface pointer, or a nonzero code and nullptr.
// _AddRef and _Release count nothing: nobody frees an object through them.
//
// A mnemo-object control is a QWidget that also inherits TMOControlBase and the
// IMO* interfaces it implements, and answers QueryInterface from its own list:
//
//   class TMyGauge : public QWidget, public TMOControlBase, public IMOAdjust, public IMOPassp
//   {
//       Q_OBJECT
//   public:
//       Q_INVOKABLE explicit TMyGauge(QWidget *parent = nullptr);
//       int QueryInterface(const QUuid &iid, void **obj) override
//       {
//           return sx::AnswerInterfaces<IMOAdjust, IMOPassp>(this, iid, obj);
//       }
//       ...
//   };
//
// The host reaches the root of a control with MOControlOf(widget) and asks it
// with queryInterface<IMOAdjust>(root).

#include "sxmoiglobal.h"

#include <QUuid>

#include <array>
#include <cstdint>

class QMetaObject;
class QWidget;

namespace sx {

// Result codes of QueryInterface.
constexpr int S_OK = 0;
constexpr int E_NOINTERFACE = static_cast<int>(0x80004002u);

namespace detail {
consteval unsigned HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    throw "not a hex digit"; // makes the constant expression ill-formed
}
consteval std::uint32_t HexField(const char *s, int pos, int len)
{
    std::uint32_t v = 0;
    for (int i = 0; i < len; ++i)
        v = (v << 4) | HexDigit(s[pos + i]);
    return v;
}
} // namespace detail

// A GUID constant from its braced text, checked at compile time:
// Guid("{A5B9288F-2396-4BAE-8679-E3B30F700C39}").
consteval QUuid Guid(const char (&s)[39])
{
    if (s[0] != '{' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-' || s[37] != '}')
        throw "not a braced GUID";
    using detail::HexField;
    return QUuid(HexField(s, 1, 8), static_cast<ushort>(HexField(s, 10, 4)),
                 static_cast<ushort>(HexField(s, 15, 4)), static_cast<uchar>(HexField(s, 20, 2)),
                 static_cast<uchar>(HexField(s, 22, 2)), static_cast<uchar>(HexField(s, 25, 2)),
                 static_cast<uchar>(HexField(s, 27, 2)), static_cast<uchar>(HexField(s, 29, 2)),
                 static_cast<uchar>(HexField(s, 31, 2)), static_cast<uchar>(HexField(s, 33, 2)),
                 static_cast<uchar>(HexField(s, 35, 2)));
}

} // namespace sx

// Root of every interface (slots 0-2).
class IInterface
{
public:
    virtual int QueryInterface(const QUuid &iid, void **obj) = 0;
    virtual int _AddRef() { return -1; }
    virtual int _Release() { return -1; }

protected:
    IInterface() = default;
    IInterface(const IInterface &) = default;
    IInterface &operator=(const IInterface &) = default;
    ~IInterface() = default;
};

namespace sx {

// True when T is named by iid: its own GUID or, for a grown host service, any
// older GUID of its chain (T::IIDs, oldest first).
template <class T> constexpr bool InterfaceMatches(const QUuid &iid)
{
    if constexpr (requires { T::IIDs; }) {
        for (const QUuid &g : T::IIDs)
            if (g == iid)
                return true;
        return false;
    } else {
        return T::IID == iid;
    }
}

// Answers iid from the listed interfaces of self; for QueryInterface overrides.
template <class... Intfs, class Self> int AnswerInterfaces(Self *self, const QUuid &iid, void **obj)
{
    if (!obj)
        return E_NOINTERFACE;
    void *found = nullptr;
    ((found == nullptr && InterfaceMatches<Intfs>(iid)
          ? void(found = static_cast<void *>(static_cast<Intfs *>(self)))
          : void()),
     ...);
    *obj = found;
    return found ? S_OK : E_NOINTERFACE;
}

} // namespace sx

// Asks obj for T by T's GUID (the newest of its chain); nullptr when it has none.
template <class T> T *queryInterface(IInterface *obj)
{
    void *p = nullptr;
    if (!obj || obj->QueryInterface(T::IID, &p) != sx::S_OK)
        return nullptr;
    return static_cast<T *>(p);
}

// Sets into to obj's T (nullptr when it has none); true when it has one.
template <class T> bool queryInterface(IInterface *obj, T *&into)
{
    into = queryInterface<T>(obj);
    return into != nullptr;
}

// Mixin of mnemo-object controls: the root through which the host asks a control
// for its IMO* interfaces. A control without interfaces still inherits it and
// answers nothing (the default below).
class SXMOI_EXPORT TMOControlBase : public IInterface
{
public:
    TMOControlBase() = default;
    virtual ~TMOControlBase();
    int QueryInterface(const QUuid &iid, void **obj) override;
};

// The root of a control, nullptr for a widget that is no mnemo-object control.
SXMOI_EXPORT IInterface *MOControlOf(QWidget *control);

template <class T> T *queryInterface(QWidget *control)
{
    return queryInterface<T>(MOControlOf(control));
}

// The class reference of a mnemo-object class is its QMetaObject; the class
// must have a Q_INVOKABLE constructor taking (QWidget *parent).
using TMOClassRef = const QMetaObject *;

// True when the class is a QWidget class that can be created from its reference.
SXMOI_EXPORT bool IsMOControlClass(TMOClassRef cls);
// A new control of the class, or nullptr when it cannot be created.
SXMOI_EXPORT QWidget *CreateMOControl(TMOClassRef cls, QWidget *parent);
