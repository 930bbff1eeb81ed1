// demogen: writes the demo project with the program's own writers.
//
//   demogen <project folder> [<package folder>]
//
// The package folder (default: Scopix beside demogen) must hold PhaseHist.bpl,
// DuplexHist.bpl, SchemeWrap.bpl, SolidFig.bpl and the scheme viewer.
// Run by hand after a change of the demo; the output is committed.

#include "demoproject.h"
#include "demosolid.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

using namespace scopix;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: demogen <project folder> [<package folder>]\n");
        return 2;
    }
    const QString packages =
        args.size() == 3 ? args.at(2)
                         : QDir(app.applicationDirPath()).filePath(QStringLiteral("Scopix"));
    QString error;
    if (!demo::LoadPhaseHistClass(packages, &error) ||
        !demo::LoadDuplexHistClass(packages, &error) ||
        !demo::LoadSchemeWrapClass(packages, &error) ||
        !demo::LoadSolidFigClasses(packages, &error) ||
        !demo::WriteDemoProject(args.at(1), &error)) {
        std::fprintf(stderr, "demogen: %s\n", qPrintable(error));
        return 1;
    }
    for (const QString &f : demo::DemoFiles())
        std::printf("%s\n", qPrintable(QDir(args.at(1)).filePath(f)));
    return 0;
}
