// Undoes and redoes a mission's history over and over until it is killed. The mission and its
// steps come from a seed: the padded mission is written, the steps are applied through the
// store, and then every step is undone and redone again, round after round. Used by the test
// that kills it and checks the file is always one whole state of the loop.
//
// undo_loop MISSION SEED PADDING_LINES MAX_STEPS
#include "../../fuzz/fuzz_mission_gen.h"
#include "store/profile_store.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

namespace {

int fail(const char *what, const QString &why)
{
    std::fprintf(stderr, "undo_loop: %s: %s\n", what, why.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5) {
        std::fputs("usage: undo_loop MISSION SEED PADDING_LINES MAX_STEPS\n", stderr);
        return 2;
    }
    const QString mission = QString::fromLocal8Bit(argv[1]);
    bool seedOk = false, paddingOk = false, stepsOk = false;
    const uint32_t seed = QByteArray(argv[2]).toUInt(&seedOk);
    const int padding = QByteArray(argv[3]).toInt(&paddingOk);
    const int maxSteps = QByteArray(argv[4]).toInt(&stepsOk);
    if (!seedOk || !paddingOk || !stepsOk)
        return 2;

    using namespace brisca::fuzzgen;
    FuzzInput in = FuzzInput::fromSeed(seed);
    GeneratedMission generated = GenerateMission(in);
    AddPadding(generated, padding);
    const std::vector<StoreStep> steps = GenerateSteps(in, generated, maxSteps);
    if (ApplySteps(mission, generated, steps).empty())
        return fail("cannot write the mission", mission);
    if (!brisca::CanUndoProfile(mission))
        return fail("no step to undo", mission);

    // The history is in place and the file holds the last step's result: from here on every
    // write is an undo or a redo.
    std::puts("started");
    std::fflush(stdout);
    for (;;) {
        while (brisca::CanUndoProfile(mission)) {
            brisca::BeginAction();
            if (const brisca::Result<> done = brisca::UndoProfile(mission); !done)
                return fail("undo failed", done.reason());
        }
        while (brisca::CanRedoProfile(mission)) {
            brisca::BeginAction();
            if (const brisca::Result<> done = brisca::RedoProfile(mission); !done)
                return fail("redo failed", done.reason());
        }
    }
}
