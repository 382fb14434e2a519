// The route fuzz target's inputs, replayed through its own property checks.
#include "fuzz_replay.h"

#define LLVMFuzzerTestOneInput RouteFuzzOne
#include "../../fuzz/route_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

TEST(FuzzReplay, RouteInputsKeepTheirProperties)
{
    EXPECT_GT(brisca::test::ReplayFuzzInputs(QStringLiteral("route_fuzz"), &RouteFuzzOne), 0);
}
