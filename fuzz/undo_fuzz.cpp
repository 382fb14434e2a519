// Fuzzes undo and redo as properties of the store: a random valid mission receives a random
// sequence of steps (key writes, deletions of keys and sections, batches, new sections, refused
// writes), each through the store as one user action. Then:
//  - undoing every step one by one gives, after each undo, the bytes the file had after the step
//    before it, and in the end the original bytes (or no file, when the first step made it);
//  - redoing every step gives the same states forward, ending on the final bytes;
//  - any walk of undos and redos after that gives the state its position names;
//  - a refused undo or redo (nothing left to undo or redo) changes nothing.
// A step that did not change the bytes (a refused write, a value written as it was) is no step.
#include "store/profile_store.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_mission_gen.h"
#include "fuzz_temp_dir.h"

using namespace brisca;
using namespace brisca::fuzzgen;

namespace {

// The file's bytes, or nothing when there is no file.
using FileState = std::optional<QByteArray>;

FileState readState(const QString &path)
{
    QFile f(path);
    if (!f.exists())
        return std::nullopt;
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("\x01unreadable");
    return f.readAll();
}

// Puts the file on the disk as another program would, after bytes no history of this run can
// have left, so whatever history the store kept for the path is dropped.
void placeFromOutside(const QString &path, const FileState &state)
{
    {
        static const QByteArray reset("\x01reset");
        QFile f(path);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(reset) == reset.size(),
              "the fuzz folder can be written");
    }
    CheckProfileFile(path);
    if (state) {
        QFile f(path);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(*state) == state->size(),
              "the fuzz folder can be written");
    } else {
        QFile::remove(path);
    }
    CheckProfileFile(path);
    BeginAction();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const GeneratedMission mission = GenerateMission(in);
    // Now and then there is no file yet: the first step that writes creates it.
    const bool absent = in.chance(8);
    const std::vector<StoreStep> steps = GenerateSteps(in, mission, 12);

    static const QString path = fuzzTempDir().path() + QStringLiteral("/undo.ini");
    placeFromOutside(path, absent ? FileState() : FileState(mission.bytes));
    check(!CanUndoProfile(path) && !CanRedoProfile(path), "a file from outside has no history");

    // The states undo and redo walk through: the start, then each step that changed the bytes.
    std::vector<FileState> states{readState(path)};
    for (const StoreStep &step : steps) {
        const QByteArray before = states.back().value_or(QByteArray());
        const AppliedStep applied = ApplyStep(path, step, before);
        const FileState now = readState(path);
        if (now != states.back())
            states.push_back(now);
        if (step.kind == StoreStep::Kind::Refused)
            check(now == states.back() && !applied.accepted, "a refused write is refused");
    }
    const size_t last = states.size() - 1;
    check(CanUndoProfile(path) == (last > 0), "there is something to undo after each change");
    check(!CanRedoProfile(path), "nothing to redo after a change");

    for (size_t i = last; i > 0; --i) {
        check(UndoProfile(path).ok(), "an undo of a step is done");
        check(readState(path) == states[i - 1], "an undo gives the bytes before its step");
    }
    {
        const Result<> refused = UndoProfile(path);
        check(!refused && !refused.reason().isEmpty(), "nothing is left to undo");
        check(readState(path) == states.front(), "a refused undo changes nothing");
    }
    for (size_t i = 1; i <= last; ++i) {
        check(RedoProfile(path).ok(), "a redo of an undone step is done");
        check(readState(path) == states[i], "a redo gives the bytes after its step");
    }
    {
        const Result<> refused = RedoProfile(path);
        check(!refused && !refused.reason().isEmpty(), "nothing is left to redo");
        check(readState(path) == states.back(), "a refused redo changes nothing");
    }

    // A walk of undos and redos from what is left of the input.
    size_t at = last;
    for (int move = 0; move < 24 && !in.exhausted(); ++move) {
        const bool back = in.chance(2);
        const bool possible = back ? at > 0 : at < last;
        const bool done = (back ? UndoProfile(path) : RedoProfile(path)).ok();
        check(done == possible, "undo and redo are done exactly when there is a step");
        if (done)
            at = back ? at - 1 : at + 1;
        check(readState(path) == states[at], "a walk of undos and redos gives the state it names");
    }
    return 0;
}
