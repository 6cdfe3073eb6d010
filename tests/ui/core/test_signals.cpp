/*
 * Exercises the argument-less signal and the one-argument signal_1 by having handlers append to a
 * Log that the test owns, then comparing the whole log with the expected sequence. Because the
 * comparison covers order and number of entries, a handler that runs twice, too early or not at
 * all fails the test. The first tests connect and emit, the middle ones disconnect by target and
 * member, and the last ones change, destroy or copy a signal that has connections. Each log is
 * declared before the listeners that write to it, since they keep only a reference or pointer.
 */
#include "ui/core/signals.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

// ::signal of the C library hides a class of that name brought in by a using-declaration.
namespace ui = tavelon::ui;
using ui::signal_1;

namespace {

using Log = std::vector<std::string>;

// A listener that writes its name and the member that ran into a shared log.
class Listener {
public:
    // Keeps a reference to the log, so the log must outlive the listener. Two listeners on one log
    // record how their calls interleave.
    Listener(std::string name, Log& log)
        : name_(std::move(name))
        , log_(log) {}
    virtual ~Listener() = default;

    void first() { log_.push_back(name_ + ".first"); }
    void second() { log_.push_back(name_ + ".second"); }
    virtual void overridable() { log_.push_back(name_ + ".base"); }

    // Reads only source->name, so it fits any source type with such a member. The logged name
    // proves which source pointer was stored with the connection.
    template <class Source>
    void fromSource(Source* source) {
        log_.push_back(name_ + ".from(" + source->name + ")");
    }
    void text(const wxString& value) {
        log_.push_back(name_ + ".text(" + value.utf8_string() + ")");
    }
    template <class Source>
    void sourceText(Source* source, const wxString& value) {
        log_.push_back(name_ + ".text(" + source->name + "," + value.utf8_string() + ")");
    }

protected:
    std::string name_;
    Log& log_;
};

class Derived : public Listener {
public:
    using Listener::Listener;
    void overridable() override { log_.push_back(name_ + ".derived"); }
};

// An aggregate, so tests write Owner{"src", {}, {}} with the two signals empty. Reordering or
// adding members affects those initialisers.
struct Owner {
    std::string name;
    ui::signal changed;
    signal_1<const wxString&> named;
};

TEST(Signal, HandlersRunInConnectionOrderAndTwiceWhenConnectedTwice) {
    Log log;
    Listener a("a", log), b("b", log);
    Owner source{"src", {}, {}};
    source.changed.connect(&b, &Listener::second);
    source.changed.connect(&a, &Listener::first);
    // The three-argument form stores a source that is handed to the member at emission; emit()
    // itself supplies nothing.
    source.changed.connect(&source, &a, &Listener::fromSource<Owner>);
    source.changed.connect(&b, &Listener::second);

    source.changed.emit();
    EXPECT_EQ(log, (Log{"b.second", "a.first", "a.from(src)", "b.second"}));
    EXPECT_EQ(source.changed.size(), 4u);
}

TEST(Signal, EmittingWithoutHandlersDoesNothing) {
    ui::signal empty;
    EXPECT_TRUE(empty.empty());
    empty.emit();
    signal_1<int> emptyWithArgument;
    emptyWithArgument.emit(5);
    EXPECT_TRUE(emptyWithArgument.empty());
}

TEST(Signal, VirtualMemberReachesTheTargetsOverride) {
    Log log;
    Derived d("d", log);
    Listener plain("p", log);
    ui::signal s;
    // The explicit template argument stores d as a Listener target, yet the pointer to a virtual
    // member still dispatches on the object, so "d.derived" is logged and not "d.base".
    s.connect<Listener>(&d, &Listener::overridable);
    s.connect(&plain, &Listener::overridable);
    // A member declared in a base class connects on a derived target.
    s.connect(&d, &Derived::first);
    s.emit();
    EXPECT_EQ(log, (Log{"d.derived", "p.base", "d.first"}));
}

TEST(Signal1, EveryHandlerGetsTheSameArgumentAndSourceHandlersTheirSource) {
    Log log;
    Listener a("a", log), b("b", log);
    Owner one{"one", {}, {}}, two{"two", {}, {}};
    one.named.connect(&a, &Listener::text);
    one.named.connect(&one, &b, &Listener::sourceText<Owner>);
    // The source need not own the signal: two is passed along although the signal belongs to one.
    one.named.connect(&two, &b, &Listener::sourceText<Owner>);
    one.named.emit(wxString::FromUTF8("Łódź"));
    EXPECT_EQ(log, (Log{"a.text(Łódź)", "b.text(one,Łódź)", "b.text(two,Łódź)"}));
}

TEST(Signal1, PointerArgumentsPassUnchanged) {
    struct Target {
        std::vector<const Owner*> seen;
        void take(const Owner* o) { seen.push_back(o); }
    } target;
    Owner owner{"o", {}, {}};
    signal_1<const Owner*> s;
    s.connect(&target, &Target::take);
    s.connect(&target, &Target::take);
    s.emit(&owner);
    s.emit(nullptr);
    // The entries are grouped by emission, not by connection: both handlers see &owner before
    // either sees nullptr. A null argument is delivered like any other value.
    EXPECT_EQ(target.seen, (std::vector<const Owner*>{&owner, &owner, nullptr, nullptr}));
}

// Each case connects a fixed list, disconnects once and checks what still runs.
struct DisconnectCase {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; everything they act
    // on comes in as parameters.
    void (*disconnect)(ui::signal&, Listener& a, Listener& b, Owner& source);
    Log remaining;
};

TEST(Signal, DisconnectRemovesOnlyTheFirstMatchingRecordOfItsKind) {
    // Before the disconnect the list is a.first, b.first, a.from(src), a.first, a.second. The
    // duplicate a.first at both ends of the middle part shows which copy goes: if the later one
    // were removed, the first case would start with a.first instead of b.first.
    const std::vector<DisconnectCase> cases = {
        {"first of two identical records",
         [](ui::signal& s, Listener& a, Listener&, Owner&) { s.disconnect(&a, &Listener::first); },
         {"b.first", "a.from(src)", "a.first", "a.second"}},
        {"member never connected changes nothing",
         [](ui::signal& s, Listener&, Listener& b, Owner&) { s.disconnect(&b, &Listener::second); },
         {"a.first", "b.first", "a.from(src)", "a.first", "a.second"}},
        {"other target with the same member",
         [](ui::signal& s, Listener&, Listener& b, Owner&) { s.disconnect(&b, &Listener::first); },
         {"a.first", "a.from(src)", "a.first", "a.second"}},
        {"record with a source",
         [](ui::signal& s, Listener& a, Listener&, Owner&) {
             // Disconnecting names the target and member but not the source, so the source plays
             // no part in this lookup.
             s.disconnect(&a, &Listener::fromSource<Owner>);
         },
         {"a.first", "b.first", "a.first", "a.second"}},
        {"same target, other member",
         [](ui::signal& s, Listener& a, Listener&, Owner&) { s.disconnect(&a, &Listener::second); },
         {"a.first", "b.first", "a.from(src)", "a.first"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Signal, listeners and log are rebuilt for each case, so one disconnect cannot influence
        // the next expectation.
        Log log;
        Listener a("a", log), b("b", log);
        Owner source{"src", {}, {}};
        ui::signal s;
        s.connect(&a, &Listener::first);
        s.connect(&b, &Listener::first);
        s.connect(&source, &a, &Listener::fromSource<Owner>);
        s.connect(&a, &Listener::first);
        s.connect(&a, &Listener::second);
        c.disconnect(s, a, b, source);
        s.emit();
        EXPECT_EQ(log, c.remaining);
    }
}

TEST(Signal, DisconnectTellsTheKindsApartByTheirTargetClass) {
    Log log;
    Derived d("d", log);
    ui::signal s;
    s.connect<Listener>(&d, &Listener::first); // record for a Listener target
    s.connect<Derived>(&d, &Listener::first);  // record for a Derived target
    s.disconnect<Derived>(&d, &Listener::first);
    ASSERT_EQ(s.size(), 1u);
    // No Derived record is left by now, so this call must leave the Listener record alone even
    // though object and member are the same.
    s.disconnect<Derived>(&d, &Listener::first);
    EXPECT_EQ(s.size(), 1u) << "a Listener record is not a Derived record";
    s.disconnect<Listener>(&d, &Listener::first);
    EXPECT_TRUE(s.empty());
}

TEST(Signal1, DisconnectRemovesTheFirstOfEachKind) {
    Log log;
    Listener a("a", log);
    Owner source{"src", {}, {}};
    signal_1<const wxString&> s;
    s.connect(&a, &Listener::text);
    s.connect(&source, &a, &Listener::sourceText<Owner>);
    s.connect(&a, &Listener::text);
    s.connect(&source, &a, &Listener::sourceText<Owner>);
    // Removes the second of the four records and the next call the first. The third and fourth
    // stay in their order, which is why the plain text entry comes first in the log.
    s.disconnect(&a, &Listener::sourceText<Owner>);
    s.disconnect(&a, &Listener::text);
    s.emit("x");
    EXPECT_EQ(log, (Log{"a.text(x)", "a.text(src,x)"}));
}

// Handlers that change the signal calling them.
struct Reentrant {
    // All pointers default to null, and a test fills in just those its handlers use: the owner
    // test leaves s null, the others leave owner null.
    ui::signal* s = nullptr;
    Log* log = nullptr;
    std::unique_ptr<Owner>* owner = nullptr;
    void disconnectSelf() {
        log->push_back("self");
        s->disconnect(this, &Reentrant::disconnectSelf);
    }
    void disconnectLater() {
        log->push_back("disconnects later");
        s->disconnect(this, &Reentrant::later);
    }
    void later() { log->push_back("later"); }
    void connectMore() {
        log->push_back("connects");
        s->connect(this, &Reentrant::later);
    }
    // Resetting the pointer destroys the Owner together with the signal that is running this
    // handler. The Reentrant lives outside the Owner, so it still exists when the call returns.
    void destroyOwner() {
        log->push_back("destroys");
        owner->reset();
    }
};

TEST(Signal, HandlersMayChangeTheSignalThatCallsThem) {
    Log log;
    ui::signal s;
    Reentrant r{&s, &log, nullptr};

    s.connect(&r, &Reentrant::disconnectSelf);
    s.emit();
    // The handler removed itself during the first emission, so this one finds an empty list and
    // the log keeps its single entry.
    s.emit();
    EXPECT_EQ(log, (Log{"self"}));

    log.clear();
    s.connect(&r, &Reentrant::disconnectLater);
    s.connect(&r, &Reentrant::later);
    s.emit();
    EXPECT_EQ(log, (Log{"disconnects later"})) << "a record unlinked during emission is skipped";

    ui::signal grow;
    Reentrant g{&grow, &log, nullptr};
    log.clear();
    grow.connect(&g, &Reentrant::connectMore);
    grow.emit();
    EXPECT_EQ(log, (Log{"connects"})) << "a record linked during emission waits for the next";
    log.clear();
    // Runs connectMore and the one later() linked by the previous emission. It also links another
    // later(), giving 1 + 1 + 1 = 3 records.
    grow.emit();
    EXPECT_EQ(log, (Log{"connects", "later"}));
    EXPECT_EQ(grow.size(), 3u);
}

TEST(Signal, DestroyingTheOwnerDuringEmissionStopsTheWalk) {
    Log log;
    auto owner = std::make_unique<Owner>(Owner{"o", {}, {}});
    Reentrant r{nullptr, &log, &owner};
    Listener after("after", log);
    // Connected after the Owner has reached its place on the heap, so the records belong to the
    // signal that reset() will destroy.
    owner->changed.connect(&r, &Reentrant::destroyOwner);
    owner->changed.connect(&after, &Listener::first);
    owner->changed.emit();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(log, (Log{"destroys"}));
}

TEST(Signal, CopiesCarryTheConnectionsButDisconnectSeparately) {
    Log log;
    Listener a("a", log), b("b", log);
    ui::signal original;
    original.connect(&a, &Listener::first);
    original.connect(&b, &Listener::first);

    ui::signal copy(original);
    copy.disconnect(&a, &Listener::first);
    original.emit();
    EXPECT_EQ(log, (Log{"a.first", "b.first"}));

    log.clear();
    copy.emit();
    EXPECT_EQ(log, (Log{"b.first"}));

    log.clear();
    // The copy holds only b.first here. Assignment has to replace that list; appending to it would
    // log b.first, a.first, b.first.
    copy = original;
    copy.emit();
    EXPECT_EQ(log, (Log{"a.first", "b.first"}));
}

} // namespace
