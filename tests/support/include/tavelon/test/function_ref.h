#pragma once

// A callable passed down for the length of one call, never kept: a pointer to the caller's
// callable and a function that calls it. A parameter of std::function makes each lambda passed
// to it emit a manager and a handler in every test that passes one; this makes one small thunk.

#include <memory>
#include <type_traits>
#include <utility>

namespace tavelon::test {

template <class Signature>
class FunctionRef;

template <class Result, class... Arguments>
class FunctionRef<Result(Arguments...)> {
public:
    // Not explicit: it stands where a lambda is passed. The callable must outlive the call.
    template <class Callable>
    requires(!std::is_same_v<std::remove_cvref_t<Callable>, FunctionRef> &&
             std::is_object_v<std::remove_reference_t<Callable>> &&
             std::is_invocable_r_v<Result, Callable&, Arguments...>)
        FunctionRef(Callable&& callable)
    noexcept
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(callable))))
        , call_([](void* object, Arguments... arguments) -> Result {
            return (*static_cast<std::add_pointer_t<Callable>>(object))(
                std::forward<Arguments>(arguments)...);
        }) {}

    Result operator()(Arguments... arguments) const {
        return call_(object_, std::forward<Arguments>(arguments)...);
    }

private:
    void* object_;
    Result (*call_)(void*, Arguments...);
};

} // namespace tavelon::test
