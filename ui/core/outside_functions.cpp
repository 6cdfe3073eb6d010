/*
 * Loads a plugin library, finds one C function in it and calls it through a bare address. A
 * failure to load or to find the function leaves address_ null, which ready() reports and both
 * calls test first. Each call gives the function a guarded buffer and takes the answer over only
 * when the buffer was kept to, so the caller's variables change only on success.
 */
#include "ui/core/outside_functions.h"

#include "platform/guarded_buffer.h"
#include "platform/plugin_library.h"
#include "ui/core/text_helpers.h"
#include "ui/core/wx_utf8.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <cmath>

namespace tavelon::ui {

namespace {

using platform::GuardedBuffer;

// The text a function kept to its buffer wrote, as UTF-8; bytes that are not (an older
// library's code page) become "?", so a message never turns into an empty answer.
wxString answerOf(const GuardedBuffer& buffer) {
    return fromUtf8(local_to_utf8(buffer.written()));
}

using CheckFunction = void (*)(char*, const char*);
using ChoiceFunction = int (*)(double*, char*);

} // namespace

OutsideFunction::OutsideFunction(const wxString& file, const wxString& function)
    : file_(file)
    , function_(function) {
    try {
        library_ = platform::loadPlugin(file.utf8_string());
    } catch (const platform::PluginNameRefused&) {
        wxLogError(_("Outside libraries are loaded only from the plugins folder of the program, by "
                     "file name: "
                     "%s is not one."),
                   file);
        // Logged after the reason, so a refused name also gives the general message that other
        // load failures give.
        wxLogError(_("There was an error while loading library %s"), file);
        return;
    } catch (const platform::DynamicLibraryError&) {
        wxLogError(_("There was an error while loading library %s"), file);
        return;
    }
    // The address points into the loaded library, so it may be called only while library_ stays
    // loaded.
    address_ = library_.findSymbol(function.utf8_string());
    if (!address_) {
        wxLogError(_("The library %s does not contain required function."), file);
        library_.unload();
    }
}

OutsideFunction::~OutsideFunction() = default;

bool OutsideFunction::check(const wxString& values, wxString& answer) {
    if (!ready())
        return false;
    GuardedBuffer buffer(bufferSize);
    const std::string text = toUtf8(values);
    // A looked-up symbol carries no type: the cast must match the function's real C signature, or
    // the call is undefined.
    reinterpret_cast<CheckFunction>(address_)(buffer.data(), text.c_str());
    if (!buffer.kept()) {
        wxLogError(_("The function %s of the library %s wrote an answer longer than %u bytes."),
                   function_, file_, static_cast<unsigned>(bufferSize));
        return false;
    }
    answer = answerOf(buffer);
    return true;
}

bool OutsideFunction::choose(double& number, wxString& text) {
    if (!ready())
        return false;
    const std::string given = toUtf8(text);
    // Counted in UTF-8 bytes with room for the terminator: 1023 bytes pass, 1024 do not, and 600
    // letters of two bytes each (1200) are refused.
    if (given.size() >= bufferSize) {
        // Not cut: a shortened text would come back into the field.
        wxLogError(_("The text %s is too long for the function %s of the library %s."), text,
                   function_, file_);
        return false;
    }
    GuardedBuffer buffer(bufferSize, given);
    // The function works on a copy, so a result refused below leaves the caller's number as it
    // was.
    double chosen = number;
    if (reinterpret_cast<ChoiceFunction>(address_)(&chosen, buffer.data()) == 0)
        return false;
    if (!buffer.kept()) {
        wxLogError(_("The function %s of the library %s wrote an answer longer than %u bytes."),
                   function_, file_, static_cast<unsigned>(bufferSize));
        return false;
    }
    // NaN and infinities are turned away before either output is assigned, so number and text
    // change together or not at all.
    if (!std::isfinite(chosen)) {
        wxLogError(_("The function %s of the library %s chose no valid number."), function_, file_);
        return false;
    }
    number = chosen;
    text = answerOf(buffer);
    return true;
}

} // namespace tavelon::ui
