// Linked into a test program that owns its cluster: the cluster is made before the first test,
// so that every connection of the program, the suites' databases among them, is made to it.
#include "tavelon/test/own_cluster.h"

#include <gtest/gtest.h>

namespace {

class OwnClusterFirst : public ::testing::Environment {
public:
    void SetUp() override { tavelon::test::ownCluster(); }
};

[[maybe_unused]] ::testing::Environment* const ownClusterMadeFirst =
    ::testing::AddGlobalTestEnvironment(new OwnClusterFirst);

} // namespace
