/*
 * Builds the main window, sets up the project tree it already holds and adds two empty tool
 * windows, returning all four together.
 */
#include "shellwindows.h"

#include "mainform.h"
#include "projecttreeform.h"

namespace scopix {

MainWindows CreateShellWindows(Registry &registry)
{
    // Static, so the subsystems handed to the form outlive this call.
    static TProgramSubsystems subsystems;
    auto *main = new TMainForm(registry, subsystems);
    main->endsProgramOnClose = true;
    TProjectTreeForm *tree = main->TreeForm();
    tree->resize(255, 500);
    tree->FormCreate(registry);
    main->SetTreeForm(tree);
    const auto tool = [main](const QString &title) {
        // Parented to the main window, which therefore deletes it.
        auto *w = new QWidget(main, Qt::Tool);
        w->setWindowTitle(title);
        w->resize(240, 400);
        return w;
    };
    MainWindows windows;
    windows.main = main;
    windows.projectTree = tree;
    windows.objectPalette = tool(QStringLiteral("Палитра объектов"));
    windows.objectsTree = tool(QStringLiteral("Объекты"));
    return windows;
}

} // namespace scopix
