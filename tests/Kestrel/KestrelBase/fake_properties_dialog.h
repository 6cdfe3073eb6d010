#pragma once

// A properties dialog without a window: it keeps what each field shows and plays a script of
// what the user does each time the form is shown, with the signals the real dialog emits (list
// fields report every change, also those made by setValue and setItems).

#include "Kestrel/KestrelBase/ipropertiesdialog.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavelon::test {

class FakePropertiesDialog;

enum class Press { Ok, Cancel };

// What the user does while the form is shown once, ending with the button pressed.
using Showing = std::function<Press(FakePropertiesDialog&)>;

// Makes fake dialogs that share one script: each showing of any dialog (a nested one
// included) takes the next step; when the script runs out the user presses Cancel.
class FakeDialogFactory : public tavelon::kestrel::IPropertiesDialogFactory {
public:
    std::unique_ptr<tavelon::kestrel::IPropertiesDialog> create() override;

    void script(std::initializer_list<Showing> steps);
    void add(Showing step) { steps_.push_back(std::move(step)); }
    bool scriptDone() const { return steps_.empty(); }

    // One line per showing: the caption.
    std::vector<std::string> shown;
    int created = 0;

private:
    friend class FakePropertiesDialog;
    Showing next();

    std::deque<Showing> steps_;
};

class FakePropertiesDialog : public tavelon::kestrel::IPropertiesDialog {
public:
    explicit FakePropertiesDialog(FakeDialogFactory& factory);

    bool Execute() override;
    std::string getValue(const std::string& name) override;
    void setValue(const std::string& name, const std::string& text) override;
    void setItems(const std::string& name, const tavelon::kestrel::TStringList& items) override;
    bool isEnabled(const std::string& name) override;
    void setEnabled(const std::string& name, bool enabled) override;
    void setRequired(const std::string& name, bool required) override;

    // What the user does. type: a text typed into a field; in a list field the entry equal to
    // it (letter case ignored) is chosen, which a list field reports. pickNewValue: chooses the
    // last entry, "<nowa wartość>". choose: presses the choose button (false when the field has
    // none).
    void type(const std::string& name, const std::string& text);
    void pickNewValue(const std::string& name);
    bool choose(const std::string& name);

    // What the form shows now.
    bool hasField(const std::string& name) const;
    std::vector<std::string> entries(const std::string& name) const;
    bool required(const std::string& name) const;
    bool hasChooseButton(const std::string& name) const;
    // Messages the dialog showed itself ("Musisz wypełnić pole ...").
    std::vector<std::string> messages;
    // The units the caller's check at OK sent the user back to, in order.
    std::vector<std::string> refusedAt;

private:
    struct Field {
        tavelon::kestrel::IPropertiesDialogUnit* unit = nullptr;
        bool list = false;
        std::string text;
        std::vector<std::string> entries;
        int selected = -1;
        bool enabled = true;
        bool chooseButton = false;
        bool offersNewValue = false;
    };

    Field& field(const std::string& name);
    const Field& field(const std::string& name) const;
    void build();
    void fill(Field& f, const std::vector<std::string>& entries);
    // A list field reports a change of its value.
    void changed(Field& f);
    bool collect();

    FakeDialogFactory& factory_;
    std::vector<std::string> order_;
    std::map<std::string, Field> fields_;
};

} // namespace tavelon::test
