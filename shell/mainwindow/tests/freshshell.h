#pragma once

// The process-wide state the main window reads, as at a fresh start of the
// program, with scripted message boxes: every main-window test begins here.

#include "application.h"
#include "mainform.h"
#include "messages.h"
#include "openproject.h"
#include "settings.h"
#include "startup.h"
#include "testsupport.h"

#include <QFile>

namespace scopix::test {

inline void FreshShell()
{
    MessageScript::enable();
    MessageScript::clear();
    ShellState() = TShellState();
    OpenProject().Reset();
    ChosenProjectState() = ChosenProject();
    Settings() = TSettings();
    Process().firstInstance = true;
    if (!Process().viewSettings)
        CreateSharedObjects();
    QFile::remove(qEnvironmentVariable("SCOPIX_REGISTRY"));
}

// The main window's start step has run.
inline bool WaitForStart()
{
    return WaitFor([] { return ShellState().AppStarted; }, 5000);
}

} // namespace scopix::test
