// The outline fuzz target's inputs, replayed through its own property checks.
#include "fuzz_replay.h"

#define LLVMFuzzerTestOneInput OutlineFuzzOne
#include "../../fuzz/outline_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

TEST(FuzzReplay, OutlineInputsKeepTheirProperties)
{
    EXPECT_GT(brisca::test::ReplayFuzzInputs(QStringLiteral("outline_fuzz"), &OutlineFuzzOne), 0);
}
