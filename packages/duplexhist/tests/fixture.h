#pragma once

// A duplex histogram driven the way a mnemo drives it, against the packages'
// fake host with a passport scale and alarm colours of its own, over a
// real 24-byte value record.

#include "duplexhistservices.h"
#include "fakehost.h"
#include "jqhistogram.h"
#include "sxdatetime.h"

#include "qtgtest.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

class DuplexHost : public FakeHost
{
public:
    using FakeHost::FakeHost;

    // The scale GetPasspInfo answers; none: the passport is unknown.
    std::optional<std::pair<float, float>> scale; // down, up
    QString typeName, cipher, name;
    bool GetPasspInfo(const TPasspHead &, TPasspInfo *Info) override
    {
        if (!scale || !Info)
            return false;
        Info->DownBorder = scale->first;
        Info->UpBorder = scale->second;
        Info->PasspTypeName = typeName;
        Info->Cipher = cipher;
        Info->PasspName = name;
        return true;
    }
    // A colour of its own for every state.
    static TColor AlarmColor(std::uint8_t state) { return 0x101010u * state + 0x000020u; }
    TColor GetAlarmColor(std::uint8_t Status) override { return AlarmColor(Status); }
};

class HistogramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(duplexhist::QueryHostServices(&host));
        hist.setPassport(head);
        record.Head = head;
        record.State = PasspStateNotPolled;
    }
    void TearDown() override { duplexhist::HostServices() = {}; }

    // Run mode as the mnemo enters it: register, then the mode switch.
    void run(bool refused = false)
    {
        hist.AddAllPasspsToGroups([this, refused](const TPasspHead &h, TPasGroup g) -> TPassp * {
            asked = h;
            group = g;
            return refused ? nullptr : &record;
        });
        hist.SetWorkMode();
    }
    void set(float value, std::uint8_t state = PasspStateNormal)
    {
        record.State = state;
        record.ValueKind = 1;
        record.setAnalogValue(value);
    }
    void poll()
    {
        hist.PasspsChanged(0, nullptr, [](const TPassp *p) {
            return QStringLiteral("state %1").arg(p ? p->State : -1);
        });
    }
    static TFileTime LocalStamp(int y, int mo, int d, int h, int mi, int s)
    {
        return DateTimeToFileTime(
            sx::QDateTimeToDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s))));
    }

    const TPasspHead head = TPasspHead::make(0, PasspTypeAnalog, 2, 7);
    DuplexHost host;
    TJQHistogram hist;
    TPassp record{};
    TPasspHead asked{};
    TPasGroup group = 99;
};
