#pragma once

// While a modal window is up, the windows under it show no tool tips: a tip raised by the
// pointer resting on a window the user cannot use would cover the modal window's text (the
// register's grid tip over half of a message box, a table editor's button tips over its import
// window). Each window's tips come back when the modal window over it closes; the modal window
// keeps its own. The tips taken are the toolkit's own as well as the windows': a tool bar's
// tools, say, have theirs on widgets no window of the program stands for.

#include <wx/modalhook.h>
#include <wx/string.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <memory>
#include <utility>
#include <vector>

struct _GtkWidget;

namespace tavelon::platform {

// The tips of every shown top-level window but one, and of everything in them, taken away for its
// life and given back when it ends (to the windows still there). What a modal window, or a
// dialog base of its own, holds while it is up.
class ToolTipsAway {
public:
    explicit ToolTipsAway(const wxWindow* keeping);
    ~ToolTipsAway();

    ToolTipsAway(const ToolTipsAway&) = delete;
    ToolTipsAway& operator=(const ToolTipsAway&) = delete;

private:
    std::vector<std::pair<wxWeakRef<wxWindow>, wxString>> tips_;
    // The toolkit's widgets whose tips were switched off, each held by a reference.
    std::vector<_GtkWidget*> widgets_;
};

// Takes the tips away under each modal window while it is up, for every window of the program.
class ModalToolTips : public wxModalDialogHook {
public:
    ModalToolTips();
    ~ModalToolTips() override;

    ModalToolTips(const ModalToolTips&) = delete;
    ModalToolTips& operator=(const ModalToolTips&) = delete;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    // The tips taken away when each modal window still up opened, innermost last.
    struct Level {
        wxWeakRef<wxDialog> dialog;
        std::unique_ptr<ToolTipsAway> away;
    };
    std::vector<Level> levels_;
};

} // namespace tavelon::platform
