#pragma once

// The check and choice functions of outside libraries that column descriptions name: plain C
// functions, each in a library of the program folder that is loaded for one call and unloaded
// afterwards.
//
//   check:  void f(char* answer, const char* values)  - answer (1024 bytes) empty to accept,
//                                                       else the message that rejects
//   choice: int f(double* number, char* text)         - number and text (1024 bytes) in and
//                                                       out; 0 when nothing is to change

#include "platform/dynamic_library.h"

#include <wx/string.h>

#include <cstddef>

namespace tavelon::ui {

class OutsideFunction {
public:
    // The size of the text buffers the functions get, terminator included.
    static constexpr std::size_t bufferSize = 1024;

    // Loads the library from the program folder and looks the function up; a failure is
    // logged as an error naming the library.
    OutsideFunction(const wxString& file, const wxString& function);
    ~OutsideFunction();

    OutsideFunction(const OutsideFunction&) = delete;
    OutsideFunction& operator=(const OutsideFunction&) = delete;

    // False when the library could not be loaded or lacks the function.
    bool ready() const { return address_ != nullptr; }

    // Runs the check function on the values. False when it could not run or wrote past its
    // buffer (logged); otherwise answer holds its message, empty when it accepts.
    bool check(const wxString& values, wxString& answer);

    // Runs the choice function. True when something was chosen: number and text then hold the
    // choice. False when nothing is to change, or when the call could not run or answered
    // something unusable (logged); number and text are then left as they were.
    bool choose(double& number, wxString& text);

private:
    wxString file_;
    wxString function_;
    platform::DynamicLibrary library_;
    void* address_ = nullptr;
};

} // namespace tavelon::ui
