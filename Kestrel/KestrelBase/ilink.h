#pragma once

// Signals (lists of bound methods that an object emits) and links (named events from a single
// object that may not exist yet).

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/tobject.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace tavelon::kestrel {

namespace detail {

// A method together with its object. Two closures are equal when both are. The object is not
// owned.
template <class... Args>
class Closure {
public:
    Closure() = default;

    template <class C, class Obj, class... Params>
    Closure(Obj* object, void (C::*method)(Params...))
        : object_(static_cast<C*>(object))
        , type_(&typeid(method))
        , call_(&invoke<C, void (C::*)(Params...)>) {
        static_assert(sizeof(method) <= sizeof(method_));
        std::memcpy(method_, &method, sizeof(method));
    }

    void operator()(Args... args) const { call_(object_, method_, args...); }

    bool operator==(const Closure& other) const {
        return object_ == other.object_ && *type_ == *other.type_ &&
               std::memcmp(method_, other.method_, sizeof(method_)) == 0;
    }

private:
    template <class C, class Method>
    static void invoke(void* object, const unsigned char* bytes, Args... args) {
        Method method;
        std::memcpy(&method, bytes, sizeof(Method));
        (static_cast<C*>(object)->*method)(args...);
    }

    void* object_ = nullptr;
    const std::type_info* type_ = &typeid(void);
    void (*call_)(void*, const unsigned char*, Args...) = nullptr;
    unsigned char method_[2 * sizeof(void*)] = {};
};

// An ordered list of handlers that may change while it is being called: a call walks a
// snapshot taken when it starts and skips the entries removed since, so a handler can
// disconnect others (or itself) or destroy the whole list without harm. Entries added during
// a call are called from the next call on.
template <class Entry>
class HandlerList {
public:
    struct Slot {
        Entry entry;
        bool connected = true;
    };
    using Snapshot = std::vector<std::shared_ptr<Slot>>;

    HandlerList() = default;
    HandlerList(const HandlerList&) = delete;
    HandlerList& operator=(const HandlerList&) = delete;
    ~HandlerList() {
        for (auto& slot : slots_)
            slot->connected = false;
    }

    void append(Entry entry) {
        slots_.push_back(std::make_shared<Slot>(Slot{std::move(entry), true}));
    }

    template <class Pred>
    void removeAll(Pred matches) {
        std::erase_if(slots_, [&](const std::shared_ptr<Slot>& slot) {
            if (!matches(slot->entry))
                return false;
            slot->connected = false;
            return true;
        });
    }

    template <class Pred>
    void removeFirst(Pred matches) {
        for (auto it = slots_.begin(); it != slots_.end(); ++it) {
            if (matches((*it)->entry)) {
                (*it)->connected = false;
                slots_.erase(it);
                return;
            }
        }
    }

    Snapshot snapshot() const { return slots_; }
    std::size_t size() const { return slots_.size(); }

private:
    Snapshot slots_;
};

// The sender as a framework object, when it is one.
template <class Sender>
TObject* asObject(Sender* sender) {
    if constexpr (std::is_convertible_v<Sender*, TObject*>)
        return sender;
    else if constexpr (std::is_polymorphic_v<Sender>)
        return dynamic_cast<TObject*>(sender);
    else
        return nullptr;
}

} // namespace detail

// The class name of a run-time type without namespaces ("ILink<TASUserManager>").
std::string className(const std::type_info& type);

// A signal without argument. Handlers are methods of three shapes, each kept in its own list:
// taking nothing, taking the sender as an untyped pointer, taking the sender as a TObject.
// emit() calls the first list, then the second, then the third, each in connection order.
class signal {
public:
    signal() = default;
    signal(const signal&) = delete;
    signal& operator=(const signal&) = delete;

    template <class C, class Obj>
    void connect(Obj* object, void (C::*method)()) {
        plain_.append(detail::Closure<>(object, method));
    }
    template <class C, class Obj>
    void connect(Obj* object, void (C::*method)(void*)) {
        pointer_.append(detail::Closure<void*>(object, method));
    }
    template <class C, class Obj>
    void connect(Obj* object, void (C::*method)(TObject*)) {
        object_.append(detail::Closure<TObject*>(object, method));
    }

    // Removes every connection of the method with that object from the list of its shape.
    template <class C, class Obj>
    void disconnect(Obj* object, void (C::*method)()) {
        plain_.removeAll(equalTo(detail::Closure<>(object, method)));
    }
    template <class C, class Obj>
    void disconnect(Obj* object, void (C::*method)(void*)) {
        pointer_.removeAll(equalTo(detail::Closure<void*>(object, method)));
    }
    template <class C, class Obj>
    void disconnect(Obj* object, void (C::*method)(TObject*)) {
        object_.removeAll(equalTo(detail::Closure<TObject*>(object, method)));
    }

    // Object-shaped handlers get the sender when it is a TObject, else null.
    template <class Sender>
    void emit(Sender* sender) {
        emitTo(const_cast<void*>(static_cast<const void*>(sender)), detail::asObject(sender));
    }
    void emit(std::nullptr_t) { emitTo(nullptr, nullptr); }

    // Connected handlers of all shapes.
    std::size_t size() const { return plain_.size() + pointer_.size() + object_.size(); }

private:
    template <class Closure>
    static auto equalTo(Closure wanted) {
        return [wanted](const Closure& entry) { return entry == wanted; };
    }

    void emitTo(void* sender, TObject* object);

    detail::HandlerList<detail::Closure<>> plain_;
    detail::HandlerList<detail::Closure<void*>> pointer_;
    detail::HandlerList<detail::Closure<TObject*>> object_;
};

// A signal with one argument. Handlers take the argument, or the sender as an untyped pointer
// and the argument; emit() calls the first list, then the second, each in connection order.
template <class T>
class signal_1 {
public:
    signal_1() = default;
    signal_1(const signal_1&) = delete;
    signal_1& operator=(const signal_1&) = delete;

    template <class C, class Obj, class P>
    void connect(Obj* object, void (C::*method)(P)) {
        plain_.append(detail::Closure<T>(object, method));
    }
    template <class C, class Obj, class P>
    void connect(Obj* object, void (C::*method)(void*, P)) {
        withSender_.append(detail::Closure<void*, T>(object, method));
    }

    template <class C, class Obj, class P>
    void disconnect(Obj* object, void (C::*method)(P)) {
        const detail::Closure<T> wanted(object, method);
        plain_.removeAll([&](const detail::Closure<T>& entry) { return entry == wanted; });
    }
    template <class C, class Obj, class P>
    void disconnect(Obj* object, void (C::*method)(void*, P)) {
        const detail::Closure<void*, T> wanted(object, method);
        withSender_.removeAll(
            [&](const detail::Closure<void*, T>& entry) { return entry == wanted; });
    }

    template <class Sender>
    void emit(Sender* sender, T argument) {
        void* untyped = const_cast<void*>(static_cast<const void*>(sender));
        // Both lists as they were when the emission started.
        auto first = plain_.snapshot();
        auto second = withSender_.snapshot();
        for (const auto& slot : first)
            if (slot->connected)
                slot->entry(argument);
        for (const auto& slot : second)
            if (slot->connected)
                slot->entry(untyped, argument);
    }

    std::size_t size() const { return plain_.size() + withSender_.size(); }

private:
    detail::HandlerList<detail::Closure<T>> plain_;
    detail::HandlerList<detail::Closure<void*, T>> withSender_;
};

// Emits a signal the way every emitter of the main program does: "Emitting signal
// <run-time class of the sender>::<name>", the handlers one level deeper, then "Finished
// emitting signal ...". A handler's exception passes on; the depth is restored all the same.
template <class Sender>
void emitSignal(std::string_view sourceFile, int line, Sender* sender, std::string_view name,
                signal& which) {
    const std::string what = className(typeid(*sender)) + "::" + std::string(name);
    debugLog(sourceFile, line, "Emitting signal " + what);
    {
        DebugIndent nested;
        which.emit(sender);
    }
    debugLog(sourceFile, line, "Finished emitting signal " + what);
}

template <class Sender, class T, class A>
void emitSignal(std::string_view sourceFile, int line, Sender* sender, std::string_view name,
                signal_1<T>& which, A&& argument) {
    const std::string what = className(typeid(*sender)) + "::" + std::string(name);
    debugLog(sourceFile, line, "Emitting signal " + what);
    {
        DebugIndent nested;
        which.emit(sender, std::forward<A>(argument));
    }
    debugLog(sourceFile, line, "Finished emitting signal " + what);
}

template <class T>
class ILink;

// The link server of a single object T: the links attached to it, in attachment order.
template <class T>
class ILinkServ {
public:
    ILinkServ() = default;
    ILinkServ(const ILinkServ&) = delete;
    ILinkServ& operator=(const ILinkServ&) = delete;

    // Tells the links that the object goes; each of them lets go of it.
    ~ILinkServ() {
        broadcast(beforeDestroyEvent());
        // Links attached while saying goodbye must not keep a dangling target either.
        for (ILink<T>* link : links_)
            link->forget(this);
    }

    // Hands the event to every link attached when the broadcast starts, in attachment order,
    // even one that is detached meanwhile; a link destroyed meanwhile is skipped.
    void broadcast(const std::string& event, const std::string& argument = std::string()) {
        struct Receiver {
            ILink<T>* link;
            std::weak_ptr<const int> life;
        };
        std::vector<Receiver> receivers;
        receivers.reserve(links_.size());
        for (ILink<T>* link : links_)
            receivers.push_back({link, link->life_});
        for (const Receiver& r : receivers)
            if (!r.life.expired())
                r.link->receive(this, event, argument);
    }

    const std::vector<ILink<T>*>& links() const { return links_; }

    static const std::string& beforeDestroyEvent() {
        static const std::string name = "___BeforeDestroyLinkServ";
        return name;
    }

private:
    friend class ILink<T>;

    void attach(ILink<T>* link) { links_.push_back(link); }
    void detach(ILink<T>* link) { std::erase(links_, link); }

    std::vector<ILink<T>*> links_;
};

// A link to the single object T (which has `ILinkServ<T>& linkServ()`): named event handlers
// that stay registered whether or not the object exists.
template <class T>
class ILink {
public:
    struct THandler {
        std::string event;
        bool takesArgument = false;
        detail::Closure<> handler;
        detail::Closure<const std::string&> textHandler;
    };

    ILink() = default;
    ILink(const ILink&) = delete;
    ILink& operator=(const ILink&) = delete;

    ~ILink() {
        if (server_)
            server_->detach(this);
    }

    // The object, or null when there is none: test it before use.
    T* target() const { return target_; }

    void setTarget(T* target) {
        if (server_)
            server_->detach(this);
        server_ = nullptr;
        target_ = target;
        if (target_) {
            server_ = &target_->linkServ();
            server_->attach(this);
        }
    }

    template <class C, class Obj>
    void connect(const std::string& event, Obj* object, void (C::*method)()) {
        handlers_.append(THandler{event, false, detail::Closure<>(object, method), {}});
    }
    template <class C, class Obj, class P>
    void connect(const std::string& event, Obj* object, void (C::*method)(P)) {
        handlers_.append(
            THandler{event, true, {}, detail::Closure<const std::string&>(object, method)});
    }

    // Removes the first handler without argument that is this method of this object, whatever
    // its event.
    template <class C, class Obj>
    void disconnect(Obj* object, void (C::*method)()) {
        const detail::Closure<> wanted(object, method);
        handlers_.removeFirst(
            [&](const THandler& h) { return !h.takesArgument && h.handler == wanted; });
    }

    // Calls the handlers registered for the event (whole name, case-sensitive) in order.
    // "AfterCreate" then emits AfterTargetCreate; "___BeforeDestroyLinkServ" lets go of the
    // target.
    void handle(const std::string& event, const std::string& argument = std::string()) {
        receive(server_, event, argument);
    }

    std::size_t handlerCount() const { return handlers_.size(); }

    signal AfterTargetCreate;

private:
    friend class ILinkServ<T>;

    void receive(ILinkServ<T>* from, const std::string& event, const std::string& argument) {
        // A handler may destroy this link; nothing of it is touched after that.
        const std::weak_ptr<const int> life = life_;
        for (const auto& slot : handlers_.snapshot()) {
            if (!slot->connected || slot->entry.event != event)
                continue;
            if (slot->entry.takesArgument)
                slot->entry.textHandler(argument);
            else
                slot->entry.handler();
            if (life.expired())
                return;
        }
        if (event == "AfterCreate") {
            emitSignal(__FILE__, __LINE__, this, "AfterTargetCreate", AfterTargetCreate);
            if (life.expired())
                return;
        }
        // Only the server this link is attached to can take it away.
        if (event == ILinkServ<T>::beforeDestroyEvent() && from == server_) {
            if (server_)
                server_->detach(this);
            server_ = nullptr;
            target_ = nullptr;
        }
    }

    void forget(ILinkServ<T>* server) {
        if (server_ != server)
            return;
        server_ = nullptr;
        target_ = nullptr;
    }

    T* target_ = nullptr;
    ILinkServ<T>* server_ = nullptr;
    detail::HandlerList<THandler> handlers_;
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

} // namespace tavelon::kestrel

// Emits a signal member of `this` with the logging convention.
#define KESTREL_EMIT(sig) ::tavelon::kestrel::emitSignal(__FILE__, __LINE__, this, #sig, sig)
#define KESTREL_EMIT_1(sig, argument)                                                              \
    ::tavelon::kestrel::emitSignal(__FILE__, __LINE__, this, #sig, sig, argument)
