// The profile fuzz target's inputs, replayed through its own property checks.
#include "fuzz_replay.h"

#define LLVMFuzzerTestOneInput ProfileFuzzOne
#include "../../fuzz/profile_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

TEST(FuzzReplay, ProfileInputsKeepTheirProperties)
{
    EXPECT_GT(brisca::test::ReplayFuzzInputs(QStringLiteral("profile_fuzz"), &ProfileFuzzOne), 0);
}
