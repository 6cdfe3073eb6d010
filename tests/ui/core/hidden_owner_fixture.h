#pragma once

#include "ui/core/hidden_implementation.h"

#include <string>

// Owners whose records are complete only in hidden_owner_fixture.cpp: this header and the
// tests that include it see pointers alone, yet copy and destroy the owners.
namespace tavelon::test::hidden {

// Live record counts, to show that every record is freed.
int liveRecords();
int liveWipRecords();

class Plain {
public:
    explicit Plain(const std::string& text = "default", bool failAfterRecord = false);
    Plain(const Plain&) = default;
    Plain& operator=(const Plain&) = default;

    std::string text() const;
    void setText(const std::string& text);
    int number() const;
    void setNumber(int number);

private:
    struct Implementation;
    tavelon::ui::HiddenImplementation<Plain, Implementation> d_;
};

// An owner whose record cannot be copied.
class Unique {
public:
    Unique();
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique& other) = default; // a programming error when used

private:
    struct Implementation;
    tavelon::ui::HiddenImplementation<Unique, Implementation> d_;
};

// An owner with a polymorphic hidden part pointing back at it.
class Window {
public:
    Window();
    Window(const Window& other);
    Window& operator=(const Window&) = default;

    const Window* interfaceObject() const;
    std::string title() const;
    void setTitle(const std::string& title);

private:
    class ImplementationWIP;
    tavelon::ui::HiddenImplementationWithInterfacePointer<Window, ImplementationWIP> d_;
};

} // namespace tavelon::test::hidden
