#include "foundation/print_file.h"

#include "foundation/ansi.h"
#include "foundation/app_state.h"
#include "foundation/dialogs.h"

#include <QFile>

namespace brisca {

bool AppendToPrintFile(const QStringList &lines)
{
    const QString path = appState().PrintFile;
    if (path.isEmpty())
        return true;
    QString text;
    for (const QString &line : lines)
        text += line + LineBreak;
    QByteArray bytes;
    if (!TextToAnsi(text, bytes)) {
        // Dropping or replacing characters would print something other than the mission holds.
        dialogs().message(QStringLiteral("Cannot print: the text holds characters the Print File ") + path +
                              QStringLiteral(" cannot store"),
                          mb::Exclamation | mb::OkOnly, AppTitle);
        return false;
    }
    QFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Append);
    if (ok) {
        ok = file.write(bytes) == bytes.size();
        ok = file.flush() && ok;
        file.close();
        ok = ok && file.error() == QFileDevice::NoError;
    }
    if (!ok)
        dialogs().message(QStringLiteral("Cannot write to Print File ") + path, mb::Exclamation | mb::OkOnly,
                          AppTitle);
    return ok;
}

} // namespace brisca
