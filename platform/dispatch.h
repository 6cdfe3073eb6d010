#pragma once

// Work off the window thread, with its result posted back to it:
//
//     task_ = dispatch::async(work).then_on_main(done);
//     task_ = dispatch::async(work).then_on_main(done, failed);
//
// work runs on a thread of its own; done(result) runs later on the window thread, through the
// window thread's poster, and only while the task is kept: a task destroyed first (its owner
// gone) drops it. failed(std::exception_ptr) takes the work's exception there in place of done;
// without it the exception is reported (dispatch::reportFailure), never raised into the event
// loop. A window's continuation is bound to it (platform/wx/window_bound.h), so
// that a window closed meanwhile is never called. Destroying a task waits for its work to end. The
// poster is a process service that the window layer installs (platform/wx/main_thread.h) as it
// installs the prompter, or a test installs to pump itself.

#include "platform/installed_service.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

namespace tavelon::platform {

// Where steps for the window thread go.
class MainThread {
public:
    virtual ~MainThread() = default;
    // Any thread: the step runs later on the window thread, steps in posting order.
    virtual void post(std::function<void()> step) = 0;

    // The poster installed last, else one that drops every step and says so on standard error.
    static MainThread& current();
};

// Installs a poster for its life and puts the previous one back afterwards.
using ScopedMainThread = InstalledService<MainThread>::Scope;

namespace dispatch {

namespace detail {

// What the task, its thread and the steps it posted share.
struct Shared {
    explicit Shared(MainThread& poster)
        : main(poster) {}

    MainThread& main;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    // Posted when the work ends.
    std::function<void()> continuation;
    // False once the task is gone: its steps are dropped. Read on the window thread, where the
    // task is destroyed.
    std::atomic<bool> kept{true};
};

// Posts a step that runs only while the task is kept.
inline void postWhileKept(const std::shared_ptr<Shared>& shared, std::function<void()> step) {
    shared->main.post([shared, step = std::move(step)] {
        if (shared->kept.load())
            step();
    });
}

} // namespace detail

// What becomes of a work's exception when its owner gave no failed continuation: the user is
// told through the installed prompter, as an error with the exception's text below (the
// prompter keeps it in the log), and the program goes on.
void reportFailure(std::exception_ptr error);

// What a work may post to the window thread before it ends, in order with its result; dropped
// once the task is gone.
class ToMain {
public:
    void post(std::function<void()> step) const { detail::postWhileKept(shared_, std::move(step)); }

private:
    template <class T>
    friend class Task;
    explicit ToMain(std::shared_ptr<detail::Shared> shared)
        : shared_(std::move(shared)) {}
    std::shared_ptr<detail::Shared> shared_;
};

// Work running on a thread of its own, and its result. Move only; owned by whoever waits for
// the result.
template <class T>
class Task {
    // A void work gives an empty value.
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

public:
    Task() = default;
    Task(Task&& other) noexcept = default;
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            reset();
            state_ = std::move(other.state_);
            thread_ = std::move(other.thread_);
        }
        return *this;
    }
    // Waits for the work; no step of it runs from now on.
    ~Task() { reset(); }

    // A task with a work whose result has not been taken; what follows asks for one.
    bool valid() const { return state_ != nullptr; }
    // The work has ended.
    bool ready() const {
        std::lock_guard guard(state_->shared->lock);
        return state_->shared->done;
    }
    void wait() const {
        std::unique_lock guard(state_->shared->lock);
        state_->shared->ended.wait(guard, [this] { return state_->shared->done; });
    }
    // False when the work has not ended within that time.
    bool waitFor(std::chrono::milliseconds patience) const {
        std::unique_lock guard(state_->shared->lock);
        return state_->shared->ended.wait_for(guard, patience,
                                              [this] { return state_->shared->done; });
    }

    // Waits for the work's end and takes its result, or raises its exception; the task is then
    // no longer valid.
    T get() {
        wait();
        join();
        const std::shared_ptr<State> state = std::exchange(state_, nullptr);
        state->shared->kept = false;
        if (state->error)
            std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*state->value);
    }

    // done(result) runs on the window thread once the work has ended, while the task is kept;
    // an exception of the work is reported there instead (reportFailure). Called once, by the
    // task's owner, before the result is taken otherwise.
    template <class Done>
    Task&& then_on_main(Done done) && {
        return std::move(*this).then_on_main(std::move(done), &reportFailure);
    }

    // As above, with the work's exception going to failed(std::exception_ptr) on the window
    // thread instead.
    template <class Done, class Failed>
    Task&& then_on_main(Done done, Failed failed) && {
        const std::shared_ptr<State> state = state_;
        std::function<void()> step = [state, done = std::move(done),
                                      failed = std::move(failed)]() mutable {
            if (state->error) {
                failed(state->error);
                return;
            }
            if constexpr (std::is_void_v<T>)
                done();
            else
                done(std::move(*state->value));
        };
        bool now = false;
        {
            std::lock_guard guard(state->shared->lock);
            now = state->shared->done;
            if (!now)
                state->shared->continuation = std::move(step);
        }
        if (now)
            detail::postWhileKept(state->shared, std::move(step));
        return std::move(*this);
    }

    // Waits for the work's end; its result and its steps not yet run are dropped.
    void reset() {
        if (!state_)
            return;
        state_->shared->kept = false;
        join();
        state_.reset();
    }

    // Made by dispatch::async.
    template <class Work>
    static Task launch(Work work, MainThread& main) {
        auto state = std::make_shared<State>();
        state->shared = std::make_shared<detail::Shared>(main);
        Task task;
        task.thread_ = std::thread([state, work = std::move(work)]() mutable { run(state, work); });
        task.state_ = std::move(state);
        return task;
    }

private:
    struct State {
        std::shared_ptr<detail::Shared> shared;
        std::optional<Value> value;
        std::exception_ptr error;
    };

    void join() {
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
            thread_.join();
    }

    template <class Work>
    static void run(const std::shared_ptr<State>& state, Work& work) {
        try {
            if constexpr (std::is_invocable_v<Work&, const ToMain&>) {
                const ToMain main(state->shared);
                if constexpr (std::is_void_v<T>) {
                    work(main);
                    state->value.emplace();
                } else {
                    state->value.emplace(work(main));
                }
            } else if constexpr (std::is_void_v<T>) {
                work();
                state->value.emplace();
            } else {
                state->value.emplace(work());
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        std::function<void()> continuation;
        {
            std::lock_guard guard(state->shared->lock);
            state->shared->done = true;
            continuation = std::move(state->shared->continuation);
        }
        state->shared->ended.notify_all();
        if (continuation)
            detail::postWhileKept(state->shared, std::move(continuation));
    }

    std::shared_ptr<State> state_;
    std::thread thread_;
};

namespace detail {

template <class Work>
struct ResultOf {
    using type = std::invoke_result_t<Work&>;
};

template <class Work>
requires std::is_invocable_v<Work&, const ToMain&>
struct ResultOf<Work> {
    using type = std::invoke_result_t<Work&, const ToMain&>;
};

} // namespace detail

// Runs work on a thread of its own: work() or work(const ToMain&), whose steps and result reach
// main. A thread that cannot be had raises std::system_error here.
template <class Work>
auto async(Work work, MainThread& main = MainThread::current()) {
    return Task<typename detail::ResultOf<Work>::type>::launch(std::move(work), main);
}

} // namespace dispatch

} // namespace tavelon::platform
