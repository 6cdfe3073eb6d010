/*
 * Checks that an owner and its hidden record behave as one value: copying and assigning duplicate
 * the record, and destruction or a failed constructor frees it. Leaks are found by comparing the
 * fixture's counters of live records with their values at the start of the test, so records alive
 * elsewhere do not matter.
 */
#include "hidden_owner_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using tavelon::test::hidden::Plain;
using tavelon::test::hidden::Unique;
using tavelon::test::hidden::Window;

namespace {

TEST(HiddenImplementation, CopyGetsAnIndependentRecord) {
    Plain original("first");
    original.setNumber(3);
    Plain copy(original);
    EXPECT_EQ(copy.text(), "first");
    EXPECT_EQ(copy.number(), 3);

    copy.setText("changed");
    copy.setNumber(4);
    EXPECT_EQ(original.text(), "first");
    EXPECT_EQ(original.number(), 3);

    Plain assigned("other");
    assigned = original;
    EXPECT_EQ(assigned.text(), "first");
    assigned.setText("again");
    EXPECT_EQ(original.text(), "first");
}

TEST(HiddenImplementation, EveryRecordIsFreedWithItsOwner) {
    const int before = tavelon::test::hidden::liveRecords();
    {
        std::vector<Plain> owners;
        for (int i = 0; i < 20; ++i)
            owners.emplace_back("item"); // reallocations copy the owners
        Plain extra(owners.front());
        extra = owners.back();
        // Twenty owners in the vector and extra make 21. Neither the copies dropped as the vector
        // grew nor the record extra held before the assignment may still be counted.
        EXPECT_EQ(tavelon::test::hidden::liveRecords(), before + 21);
    }
    EXPECT_EQ(tavelon::test::hidden::liveRecords(), before);
}

TEST(HiddenImplementation, ConstructorFailingAfterTheRecordReleasesIt) {
    const int before = tavelon::test::hidden::liveRecords();
    // No destructor of Plain runs when its constructor throws, so the record must be released by
    // the cleanup of the parts already built.
    EXPECT_THROW(Plain("x", true), std::runtime_error);
    EXPECT_EQ(tavelon::test::hidden::liveRecords(), before);
}

TEST(HiddenImplementation, AssigningAnUncopyableRecordIsRefused) {
    Unique a, b;
    EXPECT_THROW(a = b, std::logic_error);
}

TEST(HiddenImplementationWithInterfacePointer, PartPointsBackAtItsOwnOwner) {
    const int before = tavelon::test::hidden::liveWipRecords();
    {
        Window window;
        window.setTitle("Okno");
        EXPECT_EQ(window.interfaceObject(), &window);

        Window copy(window);
        EXPECT_EQ(copy.title(), "Okno");
        EXPECT_EQ(copy.interfaceObject(), &copy);

        Window assigned;
        // The title is copied but the pointer to the owner is not: taken over too, it would name
        // window instead of assigned.
        assigned = window;
        EXPECT_EQ(assigned.title(), "Okno");
        EXPECT_EQ(assigned.interfaceObject(), &assigned) << "assignment keeps the back pointer";

        assigned.setTitle("Inne");
        EXPECT_EQ(window.title(), "Okno");
        EXPECT_EQ(tavelon::test::hidden::liveWipRecords(), before + 3);
    }
    EXPECT_EQ(tavelon::test::hidden::liveWipRecords(), before)
        << "deleted through the virtual destructor";
}

} // namespace
