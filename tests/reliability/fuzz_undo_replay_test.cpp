// The undo fuzz target's inputs, replayed through its own property checks, and the same
// properties over a run of seeded cases that cover every shape of file the store must keep.
#include "fuzz_replay.h"

#define LLVMFuzzerTestOneInput UndoFuzzOne
#include "../../fuzz/undo_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

#include <random>
#include <set>

TEST(FuzzReplay, UndoInputsKeepTheirProperties)
{
    EXPECT_GT(brisca::test::ReplayFuzzInputs(QStringLiteral("undo_fuzz"), &UndoFuzzOne), 0);
}

TEST(FuzzReplay, UndoAndRedoGiveEveryStateOfSeededCases)
{
    std::set<int> lineEnds;
    bool noFinalBreak = false, byteOrderMark = false, duplicateSection = false;
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        std::mt19937 rng(seed);
        QByteArray bytes(1024, '\0');
        for (char &c : bytes)
            c = char(rng() & 0xFF);
        FuzzInput shapeOf(bytes);
        const MissionShape shape = GenerateMission(shapeOf).shape;
        lineEnds.insert(int(shape.lineEnds));
        noFinalBreak |= !shape.finalBreak;
        byteOrderMark |= shape.byteOrderMark;
        duplicateSection |= shape.duplicateSection;
        try {
            UndoFuzzOne(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        } catch (const std::exception &e) {
            ADD_FAILURE() << "seed " << seed << ": property failed: " << e.what();
        }
    }
    // The cases cover CR LF, LF, CR-only and mixed line ends, files without a final line
    // break, with a byte-order mark and with a section twice.
    EXPECT_EQ(lineEnds.size(), 4u);
    EXPECT_TRUE(noFinalBreak);
    EXPECT_TRUE(byteOrderMark);
    EXPECT_TRUE(duplicateSection);
}
