/*
 * Checks signals, which call connected handlers directly, and links, which pass named events from
 * a target's ILinkServ to handlers kept in each ILink. The first part is a table: each row builds
 * its objects, lets Listener write calls into a World journal, and compares the journal with the
 * expected lines. Later tests cover a global link that admits one object at a time, and the log
 * lines written around emissions. Much of the table concerns handlers that disconnect, detach or
 * destroy things while a call is under way.
 */
#include "Kestrel/KestrelBase/ilink.h"
#include "log_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using tavelon::test::messageOf;
using tavelon::test::readFile;
using tavelon::test::splitLines;

namespace {

// The framework's signal, not the C library's function of that name.
using tavelon::kestrel::signal;

using Journal = std::vector<std::string>;

// What the handlers of one case did, and the names of the senders they may get.
struct World {
    Journal journal;
    std::map<const void*, std::string> names;

    // Turns a sender's address into a stable text, since addresses change from run to run. A
    // registered address gives its name, an unregistered one "?", and a null pointer "null", so a
    // wrong sender shows up as a journal difference.
    std::string nameOf(const void* p) const {
        auto it = names.find(p);
        return it != names.end() ? it->second : p ? "?" : "null";
    }
    void note(const std::string& what) { journal.push_back(what); }
};

// Passed by reference through a signal, so that changes made by one handler can be seen by the
// next and by the emitter.
struct UpdaterResult {
    int code = 0;
};

// Writes every call into the journal under its name; onAct runs a step of the case.
class Listener {
public:
    // Keeps a reference to the world, so the world has to outlive the listener; the table's runner
    // creates it before each case.
    Listener(World& world, std::string name)
        : world_(world)
        , name_(std::move(name)) {}

    void onPlain() { note("plain"); }
    void onOther() { note("other"); }
    void onPointer(void* sender) { note("pointer " + world_.nameOf(sender)); }
    // The lookup works on the address of the TObject part. It matches the name registered under &s
    // because TObject is the sole base of Sender and shares its address.
    void onObject(TObject* sender) { note("object " + world_.nameOf(sender)); }
    // Takes a copy, while the next method takes a const reference; connecting both shows that
    // either form fits a text argument.
    void onText(std::string text) { note("text " + text); }
    void onTextByRef(const std::string& text) { note("ref " + text); }
    void onSenderText(void* sender, std::string text) {
        note("sender " + world_.nameOf(sender) + " text " + text);
    }
    // Counts up before noting, so the journal shows whether handlers share one object: 1 then 2
    // means shared, 1 and 1 would mean copies.
    void onResult(UpdaterResult& result) {
        ++result.code;
        note("result " + std::to_string(result.code));
    }
    void onAct() {
        // Noted before the step runs, so the entry is there even when the step throws or destroys
        // the sender.
        note("act");
        // An empty std::function throws when called, so a listener without a step has to skip it.
        if (act)
            act();
    }

    std::function<void()> act;

private:
    // Puts the listener's name in front, giving entries such as "a:plain", which lets several
    // listeners share one journal.
    void note(const std::string& what) { world_.note(name_ + ":" + what); }

    World& world_;
    std::string name_;
};

// A framework object with one signal of each kind: no argument, an argument by value and an
// argument by reference.
class Sender : public TObject {
public:
    signal changed;
    signal_1<std::string> renamed;
    signal_1<UpdaterResult&> finished;
};

// A sender that is no framework object.
struct PlainSender {
    signal changed;
};

// The least a class needs here to serve as a link's target: a linkServ() returning the server that
// keeps its list of links.
class Target {
public:
    ILinkServ<Target>& linkServ() { return server_; }

private:
    ILinkServ<Target> server_;
};

// One row of the table. The name is shown when the row fails, run builds and uses the objects, and
// expected holds the journal lines in exact order.
struct Case {
    const char* name;
    std::function<void(World&)> run;
    Journal expected;
};

const Case cases[] = {
    // Signals.
    {"signal: no-argument, then pointer, then object handlers, each with the sender",
     [](World& w) {
         Sender s;
         w.names[&s] = "S";
         Listener a(w, "a");
         // Connected in the reverse of the expected order, so the result can only come from
         // grouping by handler shape.
         s.changed.connect(&a, &Listener::onObject);
         s.changed.connect(&a, &Listener::onPointer);
         s.changed.connect(&a, &Listener::onPlain);
         s.changed.emit(&s);
     },
     {"a:plain", "a:pointer S", "a:object S"}},
    {"signal: connection order; a handler connected twice is called twice",
     [](World& w) {
         Sender s;
         Listener a(w, "a"), b(w, "b");
         s.changed.connect(&a, &Listener::onPlain);
         s.changed.connect(&b, &Listener::onPlain);
         s.changed.connect(&a, &Listener::onPlain);
         s.changed.emit(&s);
     },
     {"a:plain", "b:plain", "a:plain"}},
    {"signal: disconnect removes every connection of that method and object, nothing else",
     [](World& w) {
         Sender s;
         Listener a(w, "a"), b(w, "b"), c(w, "c");
         s.changed.connect(&a, &Listener::onPlain);
         s.changed.connect(&a, &Listener::onOther);
         s.changed.connect(&b, &Listener::onPlain);
         s.changed.connect(&a, &Listener::onPlain);
         // Takes out both of a's onPlain connections, the first and the fourth. Of four
         // connections two remain, which is the "left 2" below.
         s.changed.disconnect(&a, &Listener::onPlain);
         // c was never connected; disconnecting it must change nothing and raise no error.
         s.changed.disconnect(&c, &Listener::onPlain);
         s.changed.emit(&s);
         w.note("left " + std::to_string(s.changed.size()));
     },
     {"a:other", "b:plain", "left 2"}},
    {"signal: disconnect of pointer and object handlers",
     [](World& w) {
         Sender s;
         w.names[&s] = "S";
         Listener a(w, "a"), b(w, "b");
         s.changed.connect(&a, &Listener::onPointer);
         s.changed.connect(&a, &Listener::onObject);
         s.changed.connect(&b, &Listener::onPointer);
         // Each call removes one handler shape of a. The pointer handler of b has the same method
         // but another object, so it stays.
         s.changed.disconnect(&a, &Listener::onPointer);
         s.changed.disconnect(&a, &Listener::onObject);
         s.changed.emit(&s);
     },
     {"b:pointer S"}},
    {"signal: a sender that is no framework object gives object handlers null",
     [](World& w) {
         // Not derived from TObject: the pointer handler still gets the address, but there is no
         // TObject pointer to hand to the object handler.
         PlainSender p;
         w.names[&p] = "P";
         Listener a(w, "a");
         p.changed.connect(&a, &Listener::onPointer);
         p.changed.connect(&a, &Listener::onObject);
         p.changed.emit(&p);
     },
     {"a:pointer P", "a:object null"}},
    {"signal: a handler disconnecting a later one and connecting another",
     [](World& w) {
         Sender s;
         Listener a(w, "a"), b(w, "b"), c(w, "c");
         // Runs in both emissions. In the first, b is removed before its turn and c is added too
         // late to be called. In the second, c is called once through its first connection,
         // although the step has just connected it again.
         a.act = [&] {
             s.changed.disconnect(&b, &Listener::onPlain);
             s.changed.connect(&c, &Listener::onPlain);
         };
         s.changed.connect(&a, &Listener::onAct);
         s.changed.connect(&b, &Listener::onPlain);
         s.changed.emit(&s);
         // The handler connected during the first emission is called from the second on.
         s.changed.emit(&s);
     },
     {"a:act", "a:act", "c:plain"}},
    {"signal: a handler destroying the signal's owner ends the emission",
     [](World& w) {
         auto owner = std::make_unique<Sender>();
         Listener a(w, "a"), b(w, "b");
         // Destroys the signal while its emit() is still running. After the handler returns,
         // emit() must not touch the signal's members, and neither the next plain handler nor the
         // pointer handler may be called. The step itself lives in the listener, so it survives.
         a.act = [&] { owner.reset(); };
         owner->changed.connect(&a, &Listener::onAct);
         owner->changed.connect(&b, &Listener::onPlain);
         owner->changed.connect(&b, &Listener::onPointer);
         owner->changed.emit(owner.get());
         w.note(owner ? "owner alive" : "owner gone");
     },
     {"a:act", "owner gone"}},
    {"signal: a handler's exception leaves the emission and reaches the emitter's caller",
     [](World& w) {
         Sender s;
         Listener a(w, "a"), b(w, "b");
         // Thrown from the first handler, so b, connected after it, is not reached.
         a.act = [] { throw std::runtime_error("handler failed"); };
         s.changed.connect(&a, &Listener::onAct);
         s.changed.connect(&b, &Listener::onPlain);
         try {
             s.changed.emit(&s);
         } catch (const std::runtime_error& e) {
             w.note(std::string("caught ") + e.what());
         }
     },
     {"a:act", "caught handler failed"}},
    {"signal: destroying a signal calls nothing",
     [](World& w) {
         Listener a(w, "a");
         // Declared after the listener and so destroyed before it. A call made by the signal's
         // destructor would still find a live listener and appear in the journal.
         Sender s;
         s.changed.connect(&a, &Listener::onPlain);
     },
     {}},
    {"signal_1: argument handlers, then sender-and-argument handlers",
     [](World& w) {
         Sender s;
         w.names[&s] = "S";
         Listener a(w, "a"), b(w, "b");
         // Connected first but expected last: handlers taking just the argument go before those
         // that also take the sender.
         s.renamed.connect(&a, &Listener::onSenderText);
         s.renamed.connect(&a, &Listener::onText);
         s.renamed.connect(&b, &Listener::onTextByRef);
         s.renamed.emit(&s, "Kowalski");
     },
     {"a:text Kowalski", "b:ref Kowalski", "a:sender S text Kowalski"}},
    {"signal_1: disconnect of both shapes",
     [](World& w) {
         Sender s;
         Listener a(w, "a"), b(w, "b");
         s.renamed.connect(&a, &Listener::onText);
         s.renamed.connect(&b, &Listener::onText);
         s.renamed.connect(&a, &Listener::onText);
         s.renamed.connect(&a, &Listener::onSenderText);
         // Removes both of a's text connections, around b's. The sender-and-text handler has
         // another shape and needs its own disconnect below.
         s.renamed.disconnect(&a, &Listener::onText);
         s.renamed.disconnect(&a, &Listener::onSenderText);
         s.renamed.emit(&s, "Nowak");
     },
     {"b:text Nowak"}},
    {"signal_1: an argument by reference is shared by all handlers and the emitter",
     [](World& w) {
         Sender s;
         Listener a(w, "a"), b(w, "b");
         s.finished.connect(&a, &Listener::onResult);
         s.finished.connect(&b, &Listener::onResult);
         // Starts at 0; a raises it to 1, b to 2, and the emitter then reads 2 from its own
         // variable.
         UpdaterResult result;
         s.finished.emit(&s, result);
         w.note("emitter sees " + std::to_string(result.code));
     },
     {"a:result 1", "b:result 2", "emitter sees 2"}},

    // Links.
    {"link: an AfterLogin handler is called once per broadcast, another event's never",
     [](World& w) {
         Listener a(w, "a"), b(w, "b");
         ILink<Target> link;
         // Connected before any target is set: handlers belong to the link, and attaching it later
         // is enough for them to be called.
         link.connect("AfterLogin", &a, &Listener::onPlain);
         link.connect("BeforeLogout", &b, &Listener::onPlain);
         Target t;
         link.setTarget(&t);
         t.linkServ().broadcast("AfterLogin");
         t.linkServ().broadcast("AfterLogin");
     },
     {"a:plain", "a:plain"}},
    {"link: event names are whole, case-sensitive texts",
     [](World& w) {
         Listener a(w, "a");
         Target t;
         ILink<Target> link;
         link.setTarget(&t);
         link.connect("AfterLogin", &a, &Listener::onPlain);
         // Differences in case, a trailing space, a prefix and an empty name must all miss. The
         // note after the loop marks the point before which nothing may be journalled.
         for (const char* event : {"afterlogin", "AFTERLOGIN", "AfterLogin ", "After", ""})
             t.linkServ().broadcast(event);
         w.note("then the exact name");
         t.linkServ().broadcast("AfterLogin");
     },
     {"then the exact name", "a:plain"}},
    {"link: text handlers get the argument, empty by default",
     [](World& w) {
         Listener a(w, "a"), b(w, "b");
         Target t;
         ILink<Target> link;
         link.setTarget(&t);
         link.connect("UserChanged", &a, &Listener::onText);
         link.connect("UserChanged", &b, &Listener::onTextByRef);
         t.linkServ().broadcast("UserChanged", "jan");
         // Without an argument the text handlers are still called, with an empty text, hence the
         // entries ending in a space.
         t.linkServ().broadcast("UserChanged");
     },
     {"a:text jan", "b:ref jan", "a:text ", "b:ref "}},
    {"link: disconnect removes only the first entry of the method, whatever its event",
     [](World& w) {
         Listener a(w, "a");
         Target t;
         ILink<Target> link;
         link.setTarget(&t);
         link.connect("BeforeLogout", &a, &Listener::onPlain);
         link.connect("AfterLogin", &a, &Listener::onPlain);
         link.connect("AfterLogin", &a, &Listener::onPlain);
         // Three entries exist and the oldest goes, here the one for BeforeLogout. That event is
         // then silent, while AfterLogin still calls the method twice. The next disconnect leaves
         // one entry. A signal's disconnect, in contrast, removes all matches at once.
         link.disconnect(&a, &Listener::onPlain);
         t.linkServ().broadcast("BeforeLogout");
         t.linkServ().broadcast("AfterLogin");
         link.disconnect(&a, &Listener::onPlain);
         w.note("one left");
         t.linkServ().broadcast("AfterLogin");
         w.note("entries " + std::to_string(link.handlerCount()));
     },
     {"a:plain", "a:plain", "one left", "a:plain", "entries 1"}},
    {"link: a broadcast reaches the links in attachment order",
     [](World& w) {
         Listener a(w, "a"), b(w, "b"), c(w, "c");
         Target t;
         ILink<Target> l1, l2, l3;
         l1.connect("AfterLogin", &a, &Listener::onPlain);
         l2.connect("AfterLogin", &b, &Listener::onPlain);
         l3.connect("AfterLogin", &c, &Listener::onPlain);
         // Attached in the order l2, l1, l3, unlike the order of declaration and of connecting, so
         // "b, a, c" can only follow from attachment.
         l2.setTarget(&t);
         l1.setTarget(&t);
         l3.setTarget(&t);
         t.linkServ().broadcast("AfterLogin");
     },
     {"b:plain", "a:plain", "c:plain"}},
    {"link: a link detaching itself during a broadcast; all links attached at its start are "
     "reached",
     [](World& w) {
         Listener a(w, "a"), b(w, "b"), c(w, "c");
         Target t;
         ILink<Target> l1, l2, l3;
         // Shortens the server's list while the broadcast walks it. The links after l1 must not be
         // passed over, and the second broadcast no longer reaches l1.
         a.act = [&] { l1.setTarget(nullptr); };
         l1.connect("AfterLogin", &a, &Listener::onAct);
         l2.connect("AfterLogin", &b, &Listener::onPlain);
         l3.connect("AfterLogin", &c, &Listener::onPlain);
         for (auto* l : {&l1, &l2, &l3})
             l->setTarget(&t);
         t.linkServ().broadcast("AfterLogin");
         t.linkServ().broadcast("AfterLogin");
     },
     {"a:act", "b:plain", "c:plain", "b:plain", "c:plain"}},
    {"link: a link detached by another during a broadcast still gets it, not the next one",
     [](World& w) {
         Listener a(w, "a"), b(w, "b"), c(w, "c");
         Target t;
         ILink<Target> l1, l2, l3;
         // Detaching does not recall a broadcast already under way: l2 was attached when it began,
         // so b is still called once. In the second broadcast just a and c remain.
         a.act = [&] { l2.setTarget(nullptr); };
         l1.connect("AfterLogin", &a, &Listener::onAct);
         l2.connect("AfterLogin", &b, &Listener::onPlain);
         l3.connect("AfterLogin", &c, &Listener::onPlain);
         for (auto* l : {&l1, &l2, &l3})
             l->setTarget(&t);
         t.linkServ().broadcast("AfterLogin");
         t.linkServ().broadcast("AfterLogin");
     },
     {"a:act", "b:plain", "c:plain", "a:act", "c:plain"}},
    {"link: a link destroyed during a broadcast is skipped",
     [](World& w) {
         Listener a(w, "a"), b(w, "b"), c(w, "c");
         Target t;
         ILink<Target> l1, l3;
         auto l2 = std::make_unique<ILink<Target>>();
         // Unlike a detached link, a destroyed one can't be called any more, so the running
         // broadcast has to notice that l2 is gone. Its removal also leaves the server with two
         // links.
         a.act = [&] { l2.reset(); };
         l1.connect("AfterLogin", &a, &Listener::onAct);
         l2->connect("AfterLogin", &b, &Listener::onPlain);
         l3.connect("AfterLogin", &c, &Listener::onPlain);
         l1.setTarget(&t);
         l2->setTarget(&t);
         l3.setTarget(&t);
         t.linkServ().broadcast("AfterLogin");
         w.note("attached " + std::to_string(t.linkServ().links().size()));
     },
     {"a:act", "c:plain", "attached 2"}},
    {"link: a handler destroying its own link ends that link's handling",
     [](World& w) {
         Listener a(w, "a"), b(w, "b"), c(w, "c");
         Target t;
         auto l1 = std::make_unique<ILink<Target>>();
         ILink<Target> l2;
         // l1 disappears while it is handling the event. Its second entry, b, must not be read
         // afterwards, yet the broadcast goes on to l2, the one link still attached.
         a.act = [&] { l1.reset(); };
         l1->connect("AfterLogin", &a, &Listener::onAct);
         l1->connect("AfterLogin", &b, &Listener::onPlain);
         l2.connect("AfterLogin", &c, &Listener::onPlain);
         l1->setTarget(&t);
         l2.setTarget(&t);
         t.linkServ().broadcast("AfterLogin");
         w.note("attached " + std::to_string(t.linkServ().links().size()));
     },
     {"a:act", "c:plain", "attached 1"}},
    {"link: a handler disconnecting a later handler of the same link",
     [](World& w) {
         Listener a(w, "a"), b(w, "b");
         Target t;
         ILink<Target> link;
         // Within one link the change counts at once: b is disconnected before its turn and is not
         // called. A link detached in mid-broadcast would still have been served.
         a.act = [&] { link.disconnect(&b, &Listener::onPlain); };
         link.connect("AfterLogin", &a, &Listener::onAct);
         link.connect("AfterLogin", &b, &Listener::onPlain);
         link.setTarget(&t);
         t.linkServ().broadcast("AfterLogin");
     },
     {"a:act"}},
    {"link: destroying the target tells every link and leaves them without target",
     [](World& w) {
         Listener a(w, "a");
         ILink<Target> l1, l2;
         // This event is sent by the server as it is destroyed, so ordinary handlers can listen
         // for it. l2 has no handler for it and must lose its target all the same.
         l1.connect("___BeforeDestroyLinkServ", &a, &Listener::onPlain);
         auto t = std::make_unique<Target>();
         l1.setTarget(t.get());
         l2.setTarget(t.get());
         t.reset();
         w.note(!l1.target() && !l2.target() ? "both empty" : "still attached");
     },
     {"a:plain", "both empty"}},
    {"link: handlers registered before a target stay across targets",
     [](World& w) {
         Listener a(w, "a");
         ILink<Target> link;
         link.connect("AfterLogin", &a, &Listener::onPlain);
         {
             Target first;
             // The target ends with this block while the link lives on. Its pointer is cleared but
             // its handler entry stays, ready for the second target.
             link.setTarget(&first);
             first.linkServ().broadcast("AfterLogin");
         }
         w.note(link.target() ? "attached" : "empty");
         Target second;
         link.setTarget(&second);
         second.linkServ().broadcast("AfterLogin");
     },
     {"a:plain", "empty", "a:plain"}},
    {"link: a new target takes the link from the old one",
     [](World& w) {
         Listener a(w, "a");
         Target t1, t2;
         ILink<Target> link;
         link.connect("AfterLogin", &a, &Listener::onPlain);
         link.setTarget(&t1);
         // Setting a new target also has to take the link off the old server's list; otherwise
         // t1's broadcast would still reach a.
         link.setTarget(&t2);
         t1.linkServ().broadcast("AfterLogin");
         w.note("t1 " + std::to_string(t1.linkServ().links().size()) + ", t2 " +
                std::to_string(t2.linkServ().links().size()));
         t2.linkServ().broadcast("AfterLogin");
     },
     {"t1 0, t2 1", "a:plain"}},
    {"link: a destroyed link leaves its target's list",
     [](World& w) {
         Listener a(w, "a");
         Target t;
         {
             // Here the link ends before its target. Its destructor has to leave the server's
             // list, or the broadcast below would go through a dangling pointer.
             ILink<Target> link;
             link.connect("AfterLogin", &a, &Listener::onPlain);
             link.setTarget(&t);
         }
         t.linkServ().broadcast("AfterLogin");
         w.note("attached " + std::to_string(t.linkServ().links().size()));
     },
     {"attached 0"}},
    {"link: handling the farewell event directly lets go of the target",
     [](World& w) {
         Target t;
         ILink<Target> link;
         link.setTarget(&t);
         // No broadcast is running and the server is alive, yet the link must both clear its
         // target and leave the server's list.
         link.handle("___BeforeDestroyLinkServ");
         w.note(std::string(link.target() ? "attached" : "empty") + ", server has " +
                std::to_string(t.linkServ().links().size()));
     },
     {"empty, server has 0"}},
    {"link: AfterCreate calls its handlers, then emits AfterTargetCreate with the link as "
     "sender",
     [](World& w) {
         Listener a(w, "a"), b(w, "b");
         Target t;
         ILink<Target> link;
         // The signal's sender is the link itself and not the target, so the link's address is the
         // one given a name.
         w.names[&link] = "L";
         link.connect("AfterCreate", &a, &Listener::onPlain);
         link.AfterTargetCreate.connect(&b, &Listener::onPointer);
         link.AfterTargetCreate.connect(&b, &Listener::onPlain);
         link.setTarget(&t);
         t.linkServ().broadcast("AfterCreate");
         // Shows that AfterTargetCreate belongs to AfterCreate alone: this event adds nothing to
         // the journal.
         t.linkServ().broadcast("AfterLogin");
     },
     {"a:plain", "b:plain", "b:pointer L"}},
};

TEST(SignalsAndLinks, BehaveAsTheTableSays) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row keeps journals apart. The objects of a case are destroyed
        // before run returns, so calls made by their destructors are compared too.
        World world;
        c.run(world);
        EXPECT_EQ(world.journal, c.expected);
    }
}

// The single-object pattern: one global link, one object at a time.
class ViewManagerStub;
// Defined before the class is complete, which its constructor and destructor need, as they use
// this link.
ILink<ViewManagerStub> ViewManager;

class ViewManagerStub {
public:
    ViewManagerStub() {
        // The check comes before setTarget(), so a refused object never replaces the current one.
        // A destructor does not run for an object whose constructor threw, so the refusal leaves
        // the link with the first object.
        if (ViewManager.target())
            throw std::runtime_error("Only one View Manager can exist.");
        ViewManager.setTarget(this);
    }
    // Runs before the member server_ is destroyed, so the global link leaves a server that still
    // exists. Any other links are let go by the server's own destructor.
    ~ViewManagerStub() { ViewManager.setTarget(nullptr); }
    ILinkServ<ViewManagerStub>& linkServ() { return server_; }

private:
    ILinkServ<ViewManagerStub> server_;
};

TEST(SingleObject, SecondOneIsRefusedAndANewOneFollowsTheFirstOnesEnd) {
    auto first = std::make_unique<ViewManagerStub>();
    EXPECT_EQ(ViewManager.target(), first.get());
    try {
        ViewManagerStub second;
        ADD_FAILURE() << "a second object was made";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Only one View Manager can exist.");
    }
    EXPECT_EQ(ViewManager.target(), first.get());

    // A second, ordinary link to the same object. The stub's destructor does not mention it, so
    // its cleared target below comes from the server's farewell.
    ILink<ViewManagerStub> window;
    window.setTarget(ViewManager.target());
    first.reset();
    EXPECT_EQ(ViewManager.target(), nullptr);
    EXPECT_EQ(window.target(), nullptr);

    ViewManagerStub next;
    EXPECT_EQ(ViewManager.target(), &next);
    // Just the global link is attached. The window link was emptied with the first object and does
    // not move to the new one by itself.
    EXPECT_EQ(next.linkServ().links().size(), 1u);
}

} // namespace

// Emitters in a namespace, as the program's classes are.
namespace kestrel_test_emitters {

using tavelon::kestrel::signal;
using tavelon::kestrel::signal_1;
using tavelon::kestrel::TObject;

// Emits on behalf of derived classes. The tests create an IAccessManager, so the log must show
// that name although the emitting code stands here.
class AccessManagerBase : public TObject {
public:
    signal accessChanged;
    signal_1<std::string> userLoggedIn;

    void announce() { KESTREL_EMIT(accessChanged); }
    void logIn(const std::string& user) { KESTREL_EMIT_1(userLoggedIn, user); }
};

// The run-time class names the emission, not the class that emits.
class IAccessManager : public AccessManagerBase {};

// Not derived from TObject, so the emitting macro has to work in an ordinary class as well.
class Window {
public:
    signal closed;
    void close() { KESTREL_EMIT(closed); }
};

} // namespace kestrel_test_emitters

namespace {

using kestrel_test_emitters::IAccessManager;
using kestrel_test_emitters::Window;

// Reads back what a test added to the global log. That file is shared by the whole process, so the
// size at the start marks where the test's own lines begin.
class EmissionLog : public ::testing::Test {
protected:
    void SetUp() override { start_ = readFile(Logger::global().path()).size(); }
    // Keeps the message part of each line, indent marks included, so expectations need no line
    // heads.
    std::vector<std::string> newMessages() const {
        std::vector<std::string> out;
        for (const auto& line : newLines())
            out.push_back(messageOf(line));
        return out;
    }
    std::vector<std::string> newLines() const {
        return splitLines(readFile(Logger::global().path()).substr(start_));
    }
    std::size_t start_ = 0;
};

// Handlers that log, and one that emits a signal of its own.
class LoggingHandler {
public:
    void onAccess() { KESTREL_LOG("handler"); }
    void onUser(std::string user) { KESTREL_LOG("handler " + user); }
    // Emits from inside a handler, so a second emission starts before the first one has finished.
    void onAccessEmitsClosed() {
        KESTREL_LOG("closing the window");
        window.close();
    }
    void onClosed() { KESTREL_LOG("closed"); }
    void onThrow() {
        KESTREL_LOG("failing");
        throw std::runtime_error("handler failed");
    }
    Window window;
};

TEST_F(EmissionLog, WrapsTheHandlersInTwoLinesOneLevelUp) {
    IAccessManager manager;
    LoggingHandler handler;
    manager.accessChanged.connect(&handler, &LoggingHandler::onAccess);
    manager.userLoggedIn.connect(&handler, &LoggingHandler::onUser);
    manager.announce();
    // Moves the second emission one level in: its two lines get one mark and the handler's line
    // gets two.
    debugIndent();
    manager.logIn("jan");
    debugUnindent();

    const std::vector<std::string> expected = {
        "Emitting signal IAccessManager::accessChanged",
        "--- handler",
        "Finished emitting signal IAccessManager::accessChanged",
        "--- Emitting signal IAccessManager::userLoggedIn",
        "--- --- handler jan",
        "--- Finished emitting signal IAccessManager::userLoggedIn",
    };
    EXPECT_EQ(newMessages(), expected);
    // The emitter's own file is in the head.
    for (const auto& line : newLines())
        EXPECT_NE(line.find(" test_ilink.cpp("), std::string::npos) << line;
}

TEST_F(EmissionLog, NestedEmissionsNestInTheLog) {
    IAccessManager manager;
    LoggingHandler handler;
    manager.accessChanged.connect(&handler, &LoggingHandler::onAccessEmitsClosed);
    // The handler owns the window and also listens to it, so onAccess leads to closed and then
    // back to the same object.
    handler.window.closed.connect(&handler, &LoggingHandler::onClosed);
    manager.announce();

    const std::vector<std::string> expected = {
        "Emitting signal IAccessManager::accessChanged",
        "--- closing the window",
        "--- Emitting signal Window::closed",
        "--- --- closed",
        "--- Finished emitting signal Window::closed",
        "Finished emitting signal IAccessManager::accessChanged",
    };
    EXPECT_EQ(newMessages(), expected);
}

TEST_F(EmissionLog, HandlerExceptionPassesOnAndLeavesTheIndentAsItWas) {
    IAccessManager manager;
    LoggingHandler handler;
    manager.accessChanged.connect(&handler, &LoggingHandler::onThrow);
    // Taken before the call, as the indent is shared by the process and need not be zero here.
    const int depth = Logger::depth();
    EXPECT_THROW(manager.announce(), std::runtime_error);
    EXPECT_EQ(Logger::depth(), depth);
    // Written without a mark if the indent was restored. The expected lines also show that a
    // failed emission gets no "Finished" line.
    KESTREL_LOG("after");

    const std::vector<std::string> expected = {
        "Emitting signal IAccessManager::accessChanged",
        "--- failing",
        "after",
    };
    EXPECT_EQ(newMessages(), expected);
}

// The link's own signal is logged like any other, with the template argument in the class name.
TEST_F(EmissionLog, LinkLogsItsAfterTargetCreateSignal) {
    LoggingHandler handler;
    Target t;
    ILink<Target> link;
    link.AfterTargetCreate.connect(&handler, &LoggingHandler::onAccess);
    link.setTarget(&t);
    t.linkServ().broadcast("AfterCreate");
    // Link broadcasts themselves are not logged.
    t.linkServ().broadcast("AfterLogin");

    const std::vector<std::string> expected = {
        "Emitting signal ILink<Target>::AfterTargetCreate",
        "--- handler",
        "Finished emitting signal ILink<Target>::AfterTargetCreate",
    };
    EXPECT_EQ(newMessages(), expected);
}

} // namespace
