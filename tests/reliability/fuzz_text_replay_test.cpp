// The text fuzz target's inputs, replayed through its own property checks.
#include "fuzz_replay.h"

#define LLVMFuzzerTestOneInput TextFuzzOne
#include "../../fuzz/text_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

TEST(FuzzReplay, TextInputsKeepTheirProperties)
{
    EXPECT_GT(brisca::test::ReplayFuzzInputs(QStringLiteral("text_fuzz"), &TextFuzzOne), 0);
}
