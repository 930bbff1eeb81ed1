#pragma once

// Whole-file saves that never leave a half-written file: the content goes to a
// temporary file beside the target, which then replaces it by a rename. On any
// failure (a full disk included) the previous file stays as it was.

#include <QByteArray>
#include <QString>

namespace scopix {

// True when the file exists and its mode bits forbid writing it: no write bit
// at all, or no owner write bit on a file of ours. Checked by the saves
// themselves, because a rename would replace the file even so, and root may
// write whatever the bits say.
bool IsReadOnlyFile(const QString &fileName);

// Replaces fileName with content. A replaced file keeps its mode bits; a
// read-only one (see above) is left alone. False with the reason in *error.
bool SaveFileAtomically(const QString &fileName, const QByteArray &content,
                        QString *error = nullptr);

// Copies source over target the same way: a failed copy leaves the old target.
bool CopyFileAtomically(const QString &source, const QString &target, QString *error = nullptr);

} // namespace scopix
