#pragma once

// Which device file a stored port name ("COM1" ... "LPT2") opens on this machine. The port layer
// asks the current PortPaths and reads no database itself: the library installs one over the
// settings table when it starts, tests install their own.

#include <wx/string.h>

#include <map>
#include <utility>

namespace tavelon::ui {

class PortPaths {
public:
    virtual ~PortPaths() = default;
    // The device file of the port, empty for a name that is no port.
    virtual wxString devicePath(const wxString& portName) const;

    // The installed paths; without any, the machine's defaults.
    static const PortPaths& current();
};

// Installs paths for its lifetime, putting the previous ones back afterwards.
class ScopedPortPaths {
public:
    explicit ScopedPortPaths(const PortPaths& paths);
    ~ScopedPortPaths();
    ScopedPortPaths(const ScopedPortPaths&) = delete;
    ScopedPortPaths& operator=(const ScopedPortPaths&) = delete;

private:
    const PortPaths* previous_;
};

// The machine's defaults: COM1-COM4 on /dev/ttyS0-/dev/ttyS3, LPT1 and LPT2 on /dev/lp0 and
// /dev/lp1; empty for any other name.
wxString defaultDevicePath(const wxString& portName);

// Paths from a table of port names; a name not in it has its default path.
class MappedPortPaths : public PortPaths {
public:
    explicit MappedPortPaths(std::map<wxString, wxString> paths)
        : paths_(std::move(paths)) {}
    wxString devicePath(const wxString& portName) const override;

private:
    std::map<wxString, wxString> paths_;
};

// Paths from the settings "/Ports/COM1" ... "/Ports/LPT2" of _SETTINGS on the library's
// database, read at each open; a missing row (or no database) gives the default, which is never
// written back.
class SettingsPortPaths : public PortPaths {
public:
    wxString devicePath(const wxString& portName) const override;
};

// The library's start step: installs SettingsPortPaths until removeLibraryPortPaths.
void installLibraryPortPaths();
void removeLibraryPortPaths();

} // namespace tavelon::ui
