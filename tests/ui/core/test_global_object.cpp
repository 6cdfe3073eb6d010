/*
 * Checks which instance GlobalObject<T>::get() returns. The first object of a class made while
 * there is no global takes the role and holds it until it is destroyed; nothing hands it on to an
 * instance that is still alive. The role is kept per class and outlasts a test body, so each test
 * keeps its objects local and leaves the role empty for the next.
 */
#include "ui/core/global_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using tavelon::ui::GlobalObject;

namespace {

struct Connection : GlobalObject<Connection> {
    int id = 0;
    explicit Connection(int i)
        : id(i) {}
};

struct Manager : GlobalObject<Manager> {};

// Fails after its GlobalObject base was made.
struct Failing : GlobalObject<Failing> {
    explicit Failing(bool fail) {
        if (fail)
            throw std::runtime_error("construction failed");
    }
};

TEST(GlobalObject, FirstInstanceIsGlobalAndOnlyItsDestructionClearsIt) {
    ASSERT_EQ(GlobalObject<Connection>::get(), nullptr);
    auto first = std::make_unique<Connection>(1);
    EXPECT_EQ(GlobalObject<Connection>::get(), first.get());

    auto second = std::make_unique<Connection>(2);
    EXPECT_EQ(GlobalObject<Connection>::get(), first.get()) << "a second object is never global";

    auto third = std::make_unique<Connection>(3);
    third.reset();
    EXPECT_EQ(GlobalObject<Connection>::get(), first.get())
        << "destroying another instance leaves the global alone";

    first.reset();
    EXPECT_EQ(GlobalObject<Connection>::get(), nullptr)
        << "the role does not pass to the instance that still exists";
    EXPECT_NE(second, nullptr);

    auto later = std::make_unique<Connection>(4);
    EXPECT_EQ(GlobalObject<Connection>::get(), later.get())
        << "one made while there is no global becomes it";
    // This one was made while first held the role and never had it, so its end must not clear what
    // later holds.
    second.reset();
    EXPECT_EQ(GlobalObject<Connection>::get(), later.get());
}

TEST(GlobalObject, EachClassHasItsOwnGlobal) {
    Connection connection(1);
    EXPECT_EQ(GlobalObject<Manager>::get(), nullptr);
    {
        Manager manager;
        EXPECT_EQ(GlobalObject<Manager>::get(), &manager);
        EXPECT_EQ(GlobalObject<Connection>::get(), &connection);
    }
    EXPECT_EQ(GlobalObject<Manager>::get(), nullptr);
    EXPECT_EQ(GlobalObject<Connection>::get(), &connection);
}

TEST(GlobalObject, FailedConstructionClearsTheGlobal) {
    // The base is complete when the body throws, so the language runs the base's destructor,
    // though not that of Failing. The role has to be cleared there, or ok below could not take it.
    EXPECT_THROW(Failing(true), std::runtime_error);
    EXPECT_EQ(GlobalObject<Failing>::get(), nullptr);
    Failing ok(false);
    EXPECT_EQ(GlobalObject<Failing>::get(), &ok);
}

TEST(GlobalObject, CopyOfTheGlobalIsNotGlobal) {
    auto original = std::make_unique<Connection>(1);
    // A copy takes over the data, here id 1, but not the role, even after the original is gone.
    auto copy = std::make_unique<Connection>(*original);
    Connection assigned(2);
    assigned = *original;
    EXPECT_EQ(GlobalObject<Connection>::get(), original.get());
    original.reset();
    EXPECT_EQ(GlobalObject<Connection>::get(), nullptr);
    EXPECT_EQ(copy->id, 1);
}

} // namespace
