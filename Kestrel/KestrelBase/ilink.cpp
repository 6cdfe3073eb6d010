/*
 * Builds readable class names for the log from run-time types, and carries out the emission of
 * signals without argument over their three handler lists.
 */
#include "ilink.h"

#include <cctype>
#include <cstdlib>
#include <cxxabi.h>

namespace tavelon::kestrel {

namespace {

// Drops every "qualifier::" (namespaces, "(anonymous namespace)") from a demangled name.
std::string withoutQualifiers(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        if (name.compare(i, 2, "::") != 0) {
            out += name[i++];
            continue;
        }
        // The qualifier is already in out, so it is cut off its end: at the "::" of "ILink<a::B>"
        // out is "ILink<a", the scan back stops at "<", and the result is "ILink<B>".
        std::size_t start = out.size();
        // "(anonymous namespace)" contains a space and brackets, which the identifier scan would
        // stop at, so it is cut from its "(".
        if (start > 0 && out[start - 1] == ')') {
            const auto open = out.rfind('(');
            if (open != std::string::npos)
                start = open;
        } else {
            while (start > 0 && (std::isalnum(static_cast<unsigned char>(out[start - 1])) ||
                                 out[start - 1] == '_'))
                --start;
        }
        out.resize(start);
        i += 2;
    }
    return out;
}

} // namespace

std::string className(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates the text with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return withoutQualifiers(status == 0 && demangled ? demangled.get() : type.name());
}

void signal::emitTo(void* sender, TObject* object) {
    // The three lists as they were when the emission started; `this` may be gone after any
    // handler.
    auto first = plain_.snapshot();
    auto second = pointer_.snapshot();
    auto third = object_.snapshot();
    // The snapshots share ownership of the slots, so the flag stays readable after the signal is
    // destroyed; its lists clear the flags then, which skips the remaining handlers.
    for (const auto& slot : first)
        if (slot->connected)
            slot->entry();
    for (const auto& slot : second)
        if (slot->connected)
            slot->entry(sender);
    for (const auto& slot : third)
        if (slot->connected)
            slot->entry(object);
}

} // namespace tavelon::kestrel
