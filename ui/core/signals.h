#pragma once

#include <list>
#include <memory>
#include <type_traits>
#include <vector>

namespace tavelon::ui {

namespace detail {

// The handler list shared by both signal kinds. Records are immutable and may be shared by
// copies of a signal; each list keeps its own entries, so disconnecting from one copy leaves
// the other alone. Emission walks a snapshot of the entries and skips those unlinked in the
// meantime, so a handler may connect, disconnect or even destroy the signal that calls it.
template <class Handler>
class HandlerList {
public:
    HandlerList() = default;
    HandlerList(const HandlerList& other) { copyFrom(other); }
    HandlerList& operator=(const HandlerList& other) {
        if (this != &other) {
            unlinkAll();
            copyFrom(other);
        }
        return *this;
    }
    ~HandlerList() { unlinkAll(); }

    void append(std::shared_ptr<Handler> handler) {
        entries_.push_back(std::make_shared<Entry>(std::move(handler)));
    }

    // Unlinks the first record that satisfies the test; later ones stay.
    template <class Test>
    void unlinkFirst(Test test) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (test(*(*it)->handler)) {
                (*it)->linked = false;
                entries_.erase(it);
                return;
            }
        }
    }

    template <class Call>
    void forEach(Call call) const {
        if (entries_.empty())
            return;
        const std::vector<std::shared_ptr<Entry>> snapshot(entries_.begin(), entries_.end());
        for (const auto& entry : snapshot)
            if (entry->linked)
                call(*entry->handler);
    }

    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        explicit Entry(std::shared_ptr<Handler> h)
            : handler(std::move(h)) {}
        std::shared_ptr<Handler> handler;
        bool linked = true;
    };

    void copyFrom(const HandlerList& other) {
        for (const auto& entry : other.entries_)
            append(entry->handler);
    }
    void unlinkAll() {
        for (auto& entry : entries_)
            entry->linked = false;
        entries_.clear();
    }

    std::list<std::shared_ptr<Entry>> entries_;
};

} // namespace detail

// A signal without argument. Handlers run in connection order; one connected twice runs twice.
// Outside this namespace write ui::signal: the C library's ::signal hides a class of that name
// brought in by a using-declaration.
class signal {
public:
    class SignalHandlerBase {
    public:
        virtual void call() const = 0;

    protected:
        SignalHandlerBase() = default;
        SignalHandlerBase(const SignalHandlerBase&) = default;
        SignalHandlerBase& operator=(const SignalHandlerBase&) = default;
        // Records are owned through shared pointers made for their own class.
        ~SignalHandlerBase() = default;
    };

    // Calls (target->*member)().
    template <class Target>
    class SignalHandlerVoid final : public SignalHandlerBase {
    public:
        using Member = void (Target::*)();
        SignalHandlerVoid(Target* target, Member member)
            : target_(target)
            , member_(member) {}
        void call() const override { (target_->*member_)(); }
        bool matches(const Target* target, Member member) const {
            return target_ == target && member_ == member;
        }

    private:
        Target* target_;
        Member member_;
    };

    // Calls (target->*member)(source): one member function can serve the signals of many
    // sources.
    template <class Source, class Target>
    class SignalHandler final : public SignalHandlerBase {
    public:
        using Member = void (Target::*)(Source*);
        SignalHandler(Source* source, Target* target, Member member)
            : source_(source)
            , target_(target)
            , member_(member) {}
        void call() const override { (target_->*member_)(source_); }
        bool matches(const Target* target, Member member) const {
            return target_ == target && member_ == member;
        }

    private:
        Source* source_;
        Target* target_;
        Member member_;
    };

    template <class Target>
    void connect(Target* target, std::type_identity_t<void (Target::*)()> member) {
        handlers_.append(std::make_shared<SignalHandlerVoid<Target>>(target, member));
    }

    template <class Source, class Target>
    void connect(Source* source, Target* target,
                 std::type_identity_t<void (Target::*)(Source*)> member) {
        handlers_.append(std::make_shared<SignalHandler<Source, Target>>(source, target, member));
    }

    // Removes the first record of this kind with this target and member function, if any.
    template <class Target>
    void disconnect(Target* target, std::type_identity_t<void (Target::*)()> member) {
        handlers_.unlinkFirst([&](const SignalHandlerBase& handler) {
            auto* record = dynamic_cast<const SignalHandlerVoid<Target>*>(&handler);
            return record && record->matches(target, member);
        });
    }

    template <class Target, class Source, class Owner>
    void disconnect(Target* target, void (Owner::*member)(Source*)) {
        using Record = SignalHandler<Source, Target>;
        const typename Record::Member wanted = member;
        handlers_.unlinkFirst([&](const SignalHandlerBase& handler) {
            auto* record = dynamic_cast<const Record*>(&handler);
            return record && record->matches(target, wanted);
        });
    }

    void emit() const {
        handlers_.forEach([](const SignalHandlerBase& handler) { handler.call(); });
    }

    std::size_t size() const { return handlers_.size(); }
    bool empty() const { return handlers_.size() == 0; }

private:
    detail::HandlerList<const SignalHandlerBase> handlers_;
};

// A signal with one argument (a value, pointer or const reference); every handler gets the
// same argument.
template <class Arg>
class signal_1 {
public:
    class SignalHandlerBase {
    public:
        virtual void call(Arg argument) const = 0;

    protected:
        SignalHandlerBase() = default;
        SignalHandlerBase(const SignalHandlerBase&) = default;
        SignalHandlerBase& operator=(const SignalHandlerBase&) = default;
        ~SignalHandlerBase() = default;
    };

    // Calls (target->*member)(argument).
    template <class Target>
    class SignalHandlerVoid final : public SignalHandlerBase {
    public:
        using Member = void (Target::*)(Arg);
        SignalHandlerVoid(Target* target, Member member)
            : target_(target)
            , member_(member) {}
        void call(Arg argument) const override { (target_->*member_)(argument); }
        bool matches(const Target* target, Member member) const {
            return target_ == target && member_ == member;
        }

    private:
        Target* target_;
        Member member_;
    };

    // Calls (target->*member)(source, argument).
    template <class Source, class Target>
    class SignalHandler final : public SignalHandlerBase {
    public:
        using Member = void (Target::*)(Source*, Arg);
        SignalHandler(Source* source, Target* target, Member member)
            : source_(source)
            , target_(target)
            , member_(member) {}
        void call(Arg argument) const override { (target_->*member_)(source_, argument); }
        bool matches(const Target* target, Member member) const {
            return target_ == target && member_ == member;
        }

    private:
        Source* source_;
        Target* target_;
        Member member_;
    };

    template <class Target>
    void connect(Target* target, std::type_identity_t<void (Target::*)(Arg)> member) {
        handlers_.append(std::make_shared<SignalHandlerVoid<Target>>(target, member));
    }

    template <class Source, class Target>
    void connect(Source* source, Target* target,
                 std::type_identity_t<void (Target::*)(Source*, Arg)> member) {
        handlers_.append(std::make_shared<SignalHandler<Source, Target>>(source, target, member));
    }

    template <class Target>
    void disconnect(Target* target, std::type_identity_t<void (Target::*)(Arg)> member) {
        handlers_.unlinkFirst([&](const SignalHandlerBase& handler) {
            auto* record = dynamic_cast<const SignalHandlerVoid<Target>*>(&handler);
            return record && record->matches(target, member);
        });
    }

    template <class Target, class Source, class Owner>
    void disconnect(Target* target, void (Owner::*member)(Source*, Arg)) {
        using Record = SignalHandler<Source, Target>;
        const typename Record::Member wanted = member;
        handlers_.unlinkFirst([&](const SignalHandlerBase& handler) {
            auto* record = dynamic_cast<const Record*>(&handler);
            return record && record->matches(target, wanted);
        });
    }

    void emit(Arg argument) const {
        handlers_.forEach([&](const SignalHandlerBase& handler) { handler.call(argument); });
    }

    std::size_t size() const { return handlers_.size(); }
    bool empty() const { return handlers_.size() == 0; }

private:
    detail::HandlerList<const SignalHandlerBase> handlers_;
};

} // namespace tavelon::ui
