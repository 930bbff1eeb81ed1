/*
 * Builds a ready store of two connection groups for tests and keeps raw pointers to the passports
 * it made. The helpers create a passport, hand its ownership to a group's list and return a
 * borrowed pointer, through which the constructor sets the fields that differ from the defaults.
 * The groups are filled first and moved into the store at the end, so a test starts from complete
 * data and can reach a passport directly.
 */
#pragma once

// A small passport store: two groups, analog passports with and without the
// server's rights, discrete passports of every server mode.

#include "passpstore.h"

#include <memory>

using namespace scopix;

inline TAnalogParamInfo *AddAnalog(TConnectInfo &g, int id, const QString &cipher,
                                   const QString &name)
{
    auto p = std::make_unique<TAnalogParamInfo>();
    p->ID = static_cast<std::uint16_t>(id);
    p->PasspCipher = cipher;
    p->PasspName = name;
    p->TagName = QStringLiteral("Tags.") + cipher;
    g.AnalogPassportsList.push_back(std::move(p));
    // The pointer is read back from the list because p is empty after the move. It stays good
    // while the list grows, since the list holds owning pointers and growth moves those, not the
    // passport itself.
    return g.AnalogPassportsList.back().get();
}

inline TDigitParamInfo *AddDigit(TConnectInfo &g, int id, const QString &cipher,
                                 const QString &name, std::uint8_t mode)
{
    auto p = std::make_unique<TDigitParamInfo>();
    p->ID = static_cast<std::uint16_t>(id);
    p->PasspCipher = cipher;
    p->PasspName = name;
    p->TagName = QStringLiteral("Tags.") + cipher;
    p->RequestServer = mode;
    g.DigitPassportsList.push_back(std::move(p));
    return g.DigitPassportsList.back().get();
}

struct StoreFixture
{
    TPasspStore store;
    TAnalogParamInfo *auto1 = nullptr;   // group 1, ID 1: asks the server
    TAnalogParamInfo *manual2 = nullptr; // group 1, ID 2: configured rights
    TAnalogParamInfo *analog5 = nullptr; // group 2, ID 5
    TDigitParamInfo *digit[4] = {};      // modes 0..3: group 1 IDs 1, 2; group 2 IDs 3, 4

    StoreFixture()
    {
        store.InitPasspStore();
        auto g1 = std::make_unique<TConnectInfo>();
        g1->Id = 1;
        g1->Name = QStringLiteral("Котельная  [1000 ms]");
        g1->OPCServer = QStringLiteral("Scopix.Simulation.1");
        auto g2 = std::make_unique<TConnectInfo>();
        g2->Id = 2;
        g2->Name = QStringLiteral("Насосная  [500 ms]");
        g2->OPCServer = QStringLiteral("Нет");

        auto1 = AddAnalog(*g1, 1, QStringLiteral("T1"), QStringLiteral("Температура воды"));
        auto1->Measure = QStringLiteral("°C");
        auto1->UpBorder = 150;
        auto1->DownBorder = 0;
        auto1->CrashBorder = {true, 120, 10};
        auto1->PreCrashBorder = {true, 110.5f, 20};
        auto1->RequestServer.IsUse = true;
        auto1->ServerReadAccess = true;
        auto1->ServerWriteAccess = false;
        auto1->ServerRangeValid = true;
        auto1->ServerEUHigh = 4095;
        auto1->ServerEULow = 0;

        manual2 = AddAnalog(*g1, 2, QStringLiteral("P2"), QStringLiteral("Давление"));
        manual2->Measure = QStringLiteral("МПа");
        manual2->UpBorder = 1.6f;
        manual2->DownBorder = -0.25f;
        manual2->RequestServer = {false, true, true, 100, 0};

        analog5 = AddAnalog(*g2, 5, QStringLiteral("L5"), QStringLiteral("Уровень"));
        analog5->UpBorder = 100;

        // Discrete IDs 1 and 2 repeat the analog IDs of the same group, so a group and an ID name
        // one passport only together with its kind. The index in digit equals the mode passed
        // last.
        digit[0] = AddDigit(*g1, 1, QStringLiteral("D1"), QStringLiteral("Насос 1"), 0);
        digit[0]->ServerWriteAccess = true; // the server granted writing only
        digit[1] = AddDigit(*g1, 2, QStringLiteral("D2"), QStringLiteral("Насос 2"), 1);
        digit[1]->ValueInError = 1;
        digit[1]->InvertsOuts = true;
        digit[2] = AddDigit(*g2, 3, QStringLiteral("D3"), QStringLiteral("Задвижка"), 2);
        digit[2]->ValueInError = 2;
        digit[3] = AddDigit(*g2, 4, QStringLiteral("D4"), QStringLiteral("Клапан"), 3);

        // Ownership leaves g1 and g2 here, so all filling through *g1 and *g2 has to stay above
        // this point.
        store.AddConnectInfo(std::move(g1));
        store.AddConnectInfo(std::move(g2));
    }
};
