#pragma once

#include <stdexcept>
#include <type_traits>
#include <utility>

namespace tavelon::ui {

namespace detail {

// Holds one record whose type may be complete only where its owner is defined. The hooks are
// set, per owner class, by create(), which runs in the owner's own source file; copying and
// destroying then work anywhere, inline code of the owner's header included.
template <class T, class Record>
class HiddenRecord {
public:
    HiddenRecord() = default;
    HiddenRecord(const HiddenRecord&) = delete;
    ~HiddenRecord() { reset(); }

    // Applies the copy hook: makes this record equal to the other's.
    HiddenRecord& operator=(const HiddenRecord& other) {
        if (this == &other)
            return *this;
        if (!other.record_) {
            reset();
        } else if (record_) {
            requireHook(copyHook_)(*record_, *other.record_);
        } else {
            record_ = requireHook(cloneHook_)(*other.record_);
        }
        return *this;
    }

    // Allocates a record (releasing any earlier one) and sets the hooks of T. Call it where
    // Record is complete.
    template <class... Args>
    Record& create(Args&&... args) {
        deleteHook_ = [](Record* record) { delete record; };
        if constexpr (std::is_copy_constructible_v<Record>)
            cloneHook_ = [](const Record& from) { return new Record(from); };
        if constexpr (std::is_copy_assignable_v<Record>)
            copyHook_ = [](Record& to, const Record& from) { to = from; };
        reset();
        record_ = new Record(std::forward<Args>(args)...);
        return *record_;
    }

    Record* get() { return record_; }
    const Record* get() const { return record_; }
    Record* operator->() { return record_; }
    const Record* operator->() const { return record_; }
    Record& operator*() { return *record_; }
    const Record& operator*() const { return *record_; }
    explicit operator bool() const { return record_ != nullptr; }

    void reset() {
        if (record_) {
            deleteHook_(record_);
            record_ = nullptr;
        }
    }

protected:
    // A fresh record equal to the other's (the other holds one or nothing).
    void cloneFrom(const HiddenRecord& other) {
        if (other.record_)
            record_ = requireHook(cloneHook_)(*other.record_);
    }

private:
    template <class Hook>
    static Hook requireHook(Hook hook) {
        if (!hook)
            throw std::logic_error(
                "HiddenImplementation: the record of this class is not copyable");
        return hook;
    }

    Record* record_ = nullptr;
    static inline void (*deleteHook_)(Record*) = nullptr;
    static inline Record* (*cloneHook_)(const Record&) = nullptr;
    static inline void (*copyHook_)(Record&, const Record&) = nullptr;
};

} // namespace detail

// The hidden data record of T. The owner declares the record in its header (a private one is
// passed as the second argument; a public T::Implementation is the default) and defines it in its
// source file, where its constructors call create(). A copy of the holder gets a record of its
// own equal to the source's; assignment makes the records equal.
template <class T, class Record = typename T::Implementation>
class HiddenImplementation : public detail::HiddenRecord<T, Record> {
public:
    HiddenImplementation() = default;
    HiddenImplementation(const HiddenImplementation& other)
        : detail::HiddenRecord<T, Record>() {
        this->cloneFrom(other);
    }
    HiddenImplementation& operator=(const HiddenImplementation&) = default;
};

// Base of a polymorphic hidden part that points back at its interface object. Assignment
// copies nothing of the base: each record keeps its own interface object.
template <class T>
class ImplementationWIPBase {
public:
    explicit ImplementationWIPBase(T* interfaceObject)
        : interfaceObject_(interfaceObject) {}
    ImplementationWIPBase(const ImplementationWIPBase&) = delete;
    ImplementationWIPBase& operator=(const ImplementationWIPBase&) { return *this; }
    virtual ~ImplementationWIPBase() = default;

    T* interfaceObject() const { return interfaceObject_; }

private:
    T* interfaceObject_;
};

// The holder of a polymorphic hidden part (by default T::ImplementationWIP), destroyed through
// its virtual destructor. It cannot be copy-constructed, since the new record must point at
// the new owner: a copyable owner makes its record with create(this) and then assigns.
template <class T, class Record = typename T::ImplementationWIP>
class HiddenImplementationWithInterfacePointer : public detail::HiddenRecord<T, Record> {
public:
    HiddenImplementationWithInterfacePointer() = default;
    HiddenImplementationWithInterfacePointer(const HiddenImplementationWithInterfacePointer&) =
        delete;
    HiddenImplementationWithInterfacePointer&
    operator=(const HiddenImplementationWithInterfacePointer&) = default;

    template <class... Args>
    Record& create(Args&&... args) {
        static_assert(std::has_virtual_destructor_v<Record>,
                      "the hidden part is deleted through its virtual destructor");
        return detail::HiddenRecord<T, Record>::create(std::forward<Args>(args)...);
    }
};

} // namespace tavelon::ui
