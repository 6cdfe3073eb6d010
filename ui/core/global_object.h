#pragma once

namespace tavelon::ui {

// Base class that makes the first T constructed the process-wide one. Only that object's own
// destruction clears the role; it never passes to another instance, so an object constructed
// while another is global never becomes global.
template <class T>
class GlobalObject {
public:
    static T* get() { return global_ ? static_cast<T*>(global_) : nullptr; }

protected:
    GlobalObject() {
        if (!global_)
            global_ = this;
    }
    // A copy is a new instance: the role stays where it is.
    GlobalObject(const GlobalObject&)
        : GlobalObject() {}
    GlobalObject& operator=(const GlobalObject&) { return *this; }
    ~GlobalObject() {
        if (global_ == this)
            global_ = nullptr;
    }

private:
    static inline GlobalObject* global_ = nullptr;
};

} // namespace tavelon::ui
