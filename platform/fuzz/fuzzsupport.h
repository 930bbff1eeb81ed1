#pragma once

// Shared set-up of the fuzz targets. Each target calls Init() from
// LLVMFuzzerInitialize and then writes every input to a file of its work
// folder, so the loaders read it exactly as they read a user's file.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace scopix::fuzz {

// The application object (a widget application on the offscreen platform when
// gui), a fresh work folder, the settings file inside it, scripted message
// boxes and no log output on the terminal (SCOPIX_FUZZ_VERBOSE=1 keeps it).
void Init(int *argc, char ***argv, bool gui = false);

// The process's own folder, removed at exit.
QString WorkDir();
// The demo project in the source tree.
QString DemoDir();

// Writes data to relPath under WorkDir() (folders made as needed); the full path.
QString WriteFile(const QString &relPath, const QByteArray &data);
// The same for one input.
QString WriteInput(const QString &relPath, const uint8_t *data, size_t size);
// At the end of each input: drops the message boxes it recorded. An input that
// leaves more allocations than it freed makes libFuzzer scan the whole heap
// for leaks, which slows a run down many times.
void EndInput();
// Copies a file of the demo project to the same relative path under WorkDir().
QString CopyDemoFile(const QString &relPath);

// With SCOPIX_FUZZ_WRITE_SEEDS=<folder> set, a target that makes its own
// seeds writes them there and the process ends; the folder, else empty.
QString SeedFolder();

} // namespace scopix::fuzz
