// The largest missions through the real Units window, offscreen: opening the window, browsing
// records with the index box, editing Points with key presses and saving. Each case runs in
// its own process so its peak memory is its own. Prints one line per case.
#include "store/mission_document.h"
#include "editors/record_editors.h"
#include "base/app_state.h"
#include "measure/process_measure.h"
#include "store/profile_cache.h"
#include "store/profile_store.h"
#include "editors/mission_editors.h"
#include "ui/window_links.h"
#include "ui/window_registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

using namespace brisca;

namespace {

// `make` builds the whole file. Each must hold a [unit.1] section with the line points=25, which
// runCase edits and then looks for.
struct Case
{
    const char *name;
    QByteArray (*make)();
};

const QByteArray kHead = "[mission]\r\ntitle=Limits\r\n";

QByteArray mission100MB()
{
    QByteArray b = kHead;
    // One megabyte over the target, so the last record fits without the array growing and being
    // copied.
    b.reserve(101 << 20);
    for (int i = 0; b.size() < (100 << 20); ++i)
        b += "[unit." + QByteArray::number(i) + "]\r\nid=" + QByteArray::number(1000 + i) +
             "\r\nname=Heinkel\r\nposition_lat=N50 59.000\r\nposition_lon=E1 2.500\r\npoints=25\r\n";
    return b;
}

// The long line has no equals sign and stands before [unit.1], so the edit has to leave it whole.
QByteArray line50MB()
{
    return kHead + QByteArray(50 << 20, 'x') + "\r\n[unit.1]\r\npoints=25\r\n";
}

// Points comes after the 100,000 other keys, at the far end of its section.
QByteArray keys100k()
{
    QByteArray b = kHead + "[unit.1]\r\n";
    for (int i = 0; i < 100000; ++i)
        b += "k" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    return b + "points=25\r\n";
}

QByteArray value1MB()
{
    return kHead + "[unit.1]\r\nname=" + QByteArray(1 << 20, 'N') + "\r\npoints=25\r\n";
}

QByteArray sections10k()
{
    QByteArray b = kHead;
    for (int i = 0; i < 10000; ++i)
        b += "[unit." + QByteArray::number(i) + "]\r\npoints=25\r\n";
    return b;
}

const Case kCases[] = {
    {"100 MB mission", mission100MB}, {"50 MB line", line50MB},        {"100000 keys", keys100k},
    {"1 MB value", value1MB},         {"10000 sections", sections10k},
};

// Sends a press and a release for each character. Digits only: the key code is counted from Key_0,
// so '7' gives Key_0 + 7, which is Key_7. With `replace`, a line edit's text is selected first and
// the first digit takes its place.
void type(QWidget *w, const QString &text, bool replace)
{
    w->setFocus();
    if (replace)
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->selectAll();
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Returns the time since the last call and starts again, so the steps follow without a gap and
// whatever runs between two calls counts in the later one.
double ms(QElapsedTimer &t)
{
    const double v = t.nsecsElapsed() / 1e6;
    t.restart();
    return v;
}

// Returns 0 when the saved file matches the expected bytes exactly, otherwise 1; main reads this
// as the child's exit code.
int runCase(const Case &c, int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.mis"));
    const QByteArray bytes = c.make();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
    }
    WindowRegistry::instance().setDocument(MissionDocument::open(path));
    // Settings go to an empty file in the temporary folder, so a run does not depend on the user's
    // own.
    appState().SettingsFile = dir.filePath(QStringLiteral("Brisca.ini"));
    QFile(appState().SettingsFile).open(QIODevice::WriteOnly);
    // The editors are registered before show() asks for the Units window by name.
    RegisterRecordEditors();
    RegisterMissionEditors();

    QElapsedTimer t;
    t.start();
    QWidget *w = WindowRegistry::instance().show(windows::Unit);
    const double open = ms(t);
    auto *ix = w->findChild<QLineEdit *>(QStringLiteral("UnitIx"));
    // The last index must be 1, as the edit below is checked in [unit.1]. Some cases have that
    // unit alone, so there 2 and 9999 name records that do not exist.
    for (const char *n : {"2", "9999", "1"}) {
        BeginAction();
        type(ix, QString::fromLatin1(n), true);
    }
    const double browse = ms(t);
    auto *points = w->findChild<QLineEdit *>(QStringLiteral("Points"));
    BeginAction();
    type(points, QStringLiteral("7"), true);
    w->findChild<QPushButton *>(QStringLiteral("cSave"))->click();
    const double save = ms(t);

    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray after = f.readAll();
    QByteArray expected = bytes;
    // The search starts at the [unit.1] header, because in the files of many units the first
    // points=25 belongs to unit.0. The line end in the pattern keeps the match exact, and 9 is the
    // length of points=25, so the expected file is one byte shorter.
    expected.replace(expected.indexOf("points=25", expected.indexOf("[unit.1]\r\n")), 9, "points=7");
    std::printf("%-16s %7.1f MB  open %8.1f ms  browse %8.1f ms  edit+save %8.1f ms  peak RSS %6ld MB  %s\n",
                c.name, bytes.size() / 1048576.0, open, browse, save,
                long(measure::peakResidentBytes() / (1024 * 1024)),
                after == expected ? "saved only the edited line" : "WRONG BYTES");
    std::fflush(stdout);
    return after == expected ? 0 : 1;
}

// The option that makes this program one case's child process: its index follows.
constexpr char kCaseOption[] = "--case";

} // namespace

int main(int argc, char **argv)
{
    // Set only when empty, so a caller can still choose another platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    constexpr int caseCount = int(std::size(kCases));
    // This comes before the QCoreApplication below because a child makes its own QApplication, and
    // a process may hold only one application object.
    if (argc == 3 && std::strcmp(argv[1], kCaseOption) == 0) {
        const int i = std::atoi(argv[2]);
        return i >= 0 && i < caseCount ? runCase(kCases[i], argc, argv) : 2;
    }
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    int failed = 0;
    for (int i = 0; i < caseCount; ++i) {
        const Case &c = kCases[i];
        // The child writes to the same output, so anything still buffered here has to go out first
        // to keep the lines in order.
        std::fflush(stdout);
        // The child's line goes straight to this program's output.
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(self, {QString::fromLatin1(kCaseOption), QString::number(i)});
        // -1 waits without a time limit. The result is also false when the child could not be
        // started.
        const bool ended = child.waitForFinished(-1);
        if (!ended || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::printf("%-16s FAILED\n", c.name);
            // The remaining cases still run; one failure is enough to make the exit code 1.
            failed = 1;
        }
    }
    return failed;
}
