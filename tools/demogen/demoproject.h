#pragma once

// The demo project: what it holds, and the writer that makes its files with the
// program's own writers (project file, passport file, mnemo files, mnemo list).

#include "demoduplex.h"
#include "demoscheme.h"
#include "passprecords.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QUuid>

#include <array>

class TSXControl;

namespace scopix {
class TMOClass;
class TMnemoObject;
class TMnemoObjectsHost;
} // namespace scopix

namespace scopix::demo {

inline const QString ProjectFileName = QStringLiteral("Demo.sop");
inline const QString ProjectName = QStringLiteral("Демонстрационный проект");
inline const QString SimulationProgID = QStringLiteral("Scopix.Simulation.1");
inline constexpr int PollingPeriodMs = 500;

// Passport groups.
inline constexpr std::uint8_t BoilerGroup = 1;
inline constexpr std::uint8_t PumpGroup = 2;
inline constexpr std::uint8_t LocalGroup = 3;

struct AnalogPassp
{
    std::uint8_t group;
    std::uint16_t id;
    QString cipher;
    QString name;
    QString measure;
    QString tag;
    float down, up;
    bool crash;
    float crashDown, crashUp;
    bool preCrash;
    float preDown, preUp;
    bool write;
};

struct DigitPassp
{
    std::uint8_t group;
    std::uint16_t id;
    QString cipher;
    QString name;
    QString tag;
    bool write;
};

struct Group
{
    std::uint8_t id;
    QString name; // undecorated
    QString server;
    int period;
};

// One multiphase histogram on a mnemo.
struct Hist
{
    QUuid id;
    QString name;
    int left, top, width, height;
    double maxValue;
    QList<TPasspHead> heads;   // 1 to 4, stacked from the bottom
    std::array<int, 4> colors; // Windows colour numbers
    bool showAlarms;
};

struct Mnemo
{
    QUuid id;
    QString name;
    QString comments;
    QString branch;
    bool autoLoad;
    QList<Hist> hists;
    QList<Viewer> viewers;
    QList<Duplex> duplexes;
};

QList<Group> Groups();
QList<AnalogPassp> AnalogPassps();
QList<DigitPassp> DigitPassps();
// In tree order; the first one is the start mnemo of a fresh installation.
QList<Mnemo> Mnemos();
// The branches of the mnemo list, in tree order.
QStringList Branches();

TPasspHead AnalogHead(std::uint8_t group, std::uint16_t id);

// A class of a plug-in package as the working class list holds it.
struct PackageClass
{
    QUuid id;
    QString className, name, comments, package;
};

// Puts the class into the working class list with its package loaded from
// packageFolder, registered against host (nullptr: none). False with error set.
bool LoadPackageClass(const QString &packageFolder, const PackageClass &cls, TSXControl *host,
                      QString *error);

// A new object of cls on host, with its identity and bounds at scale 1.
scopix::TMnemoObject &PlaceObject(scopix::TMnemoObjectsHost &host, scopix::TMOClass &cls,
                                  const QUuid &id, const QString &name, const QRect &bounds);

// Puts the PhaseHist class into the working class list with its package
// loaded from packageFolder. False with error set when the package fails.
bool LoadPhaseHistClass(const QString &packageFolder, QString *error);

// Writes every file of the demo into folder (created when missing), except the
// OPC simulation config under opc/. The PhaseHist, DuplexHist and SchemeWrap classes must
// be in the working class list with their packages loadable. False with error set on failure.
bool WriteDemoProject(const QString &folder, QString *error);

// The files WriteDemoProject writes, relative to the folder.
QStringList DemoFiles();

} // namespace scopix::demo
