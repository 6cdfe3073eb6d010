/*
 * Gives the fixture owners their hidden records and counts the live Plain and Window ones, so that
 * a record left behind shows up as a count above zero. The constructors written here create the
 * record before anything reads through d_. The counts are plain ints shared by the whole process.
 */
#include "hidden_owner_fixture.h"

#include <memory>
#include <stdexcept>

namespace tavelon::test::hidden {

namespace {
int plainRecords = 0;
int wipRecords = 0;
} // namespace

int liveRecords() {
    return plainRecords;
}

int liveWipRecords() {
    return wipRecords;
}

struct Plain::Implementation {
    Implementation() { ++plainRecords; }
    // A generated copy constructor would skip the increment while the destructor still decrements,
    // leaving the count too low.
    Implementation(const Implementation& other)
        : text(other.text)
        , number(other.number) {
        ++plainRecords;
    }
    Implementation& operator=(const Implementation&) = default;
    ~Implementation() { --plainRecords; }

    std::string text;
    int number = 7;
};

Plain::Plain(const std::string& text, bool failAfterRecord) {
    // A throw after this line skips ~Plain, so only the destruction of d_ can free the record.
    d_.create().text = text;
    if (failAfterRecord)
        throw std::runtime_error("failed after the record was made");
}

std::string Plain::text() const {
    return d_->text;
}

void Plain::setText(const std::string& text) {
    d_->text = text;
}

int Plain::number() const {
    return d_->number;
}

void Plain::setNumber(int number) {
    d_->number = number;
}

struct Unique::Implementation {
    std::unique_ptr<int> value = std::make_unique<int>(1);
};

Unique::Unique() {
    d_.create();
}

class Window::ImplementationWIP : public tavelon::ui::ImplementationWIPBase<Window> {
public:
    explicit ImplementationWIP(Window* window)
        : ImplementationWIPBase(window) {
        ++wipRecords;
    }
    ImplementationWIP& operator=(const ImplementationWIP&) = default;
    ~ImplementationWIP() override { --wipRecords; }

    std::string title;
};

Window::Window() {
    d_.create(this);
}

Window::Window(const Window& other) {
    // Created before the assignment, so the record's constructor receives this window's address,
    // not other's.
    d_.create(this);
    d_ = other.d_;
}

const Window* Window::interfaceObject() const {
    return d_->interfaceObject();
}

std::string Window::title() const {
    return d_->title;
}

void Window::setTitle(const std::string& title) {
    d_->title = title;
}

} // namespace tavelon::test::hidden
