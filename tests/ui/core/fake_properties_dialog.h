#pragma once

// A properties dialog without a window: each execute() runs the next step of a script, which
// acts as the user would (changes fields, presses OK or Cancel).

#include "ui/core/properties_dialog.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tavelon::test {

class FakePropertiesDialog;

// What the fake dialogs of one factory saw.
struct FakeDialogRecord {
    struct Shown {
        std::string title;
        // name=value per unit, with "*" after a changed one, as the dialog opened.
        std::vector<std::string> fields;
    };
    std::vector<Shown> shown;
    int made = 0;
    int destroyed = 0;
    std::vector<wxWindow*> parents;
};

class FakePropertiesDialog : public ui::PropertiesDialog {
public:
    // A step gets the dialog while its panels exist and answers OK (true) or Cancel.
    using Step = std::function<bool(FakePropertiesDialog&)>;

    FakePropertiesDialog(FakeDialogRecord& record, std::deque<Step>& script)
        : record_(record)
        , script_(script) {}

    void setTitle(const wxString& title) override { title_ = title; }

    bool execute() override {
        created_ = true;
        dialogCreated.emit();
        FakeDialogRecord::Shown shown{title_.utf8_string(), {}};
        for (const ui::PropertiesDialogUnit& unit : units())
            shown.fields.push_back(unit.displayName().utf8_string() + "=" +
                                   unit.value().MakeString().utf8_string() +
                                   (unit.modified() ? "*" : ""));
        record_.shown.push_back(shown);
        bool ok = false;
        if (!script_.empty()) {
            Step step = script_.front();
            script_.pop_front();
            ok = step(*this);
        }
        created_ = false;
        return ok;
    }
    bool created() const override { return created_; }

    // The user changes a field: its value, the change mark and the signal.
    void type(const wxString& name, const wxVariant& value) {
        if (ui::PropertiesDialogUnit* unit = ui::findByAlias(units(), name)) {
            unit->setValue(value);
            unit->reportChange();
        }
    }

    // The user presses the field's "..." button; false when the field shows none.
    bool press(const wxString& name) {
        ui::PropertiesDialogUnit* unit = ui::findByAlias(units(), name);
        if (!unit || unit->chooseClicked.empty())
            return false;
        unit->chooseClicked.emit(unit->displayName());
        return true;
    }
    bool hasChooseButton(const wxString& name) const {
        const ui::PropertiesDialogUnit* unit = ui::findByAlias(units(), name);
        return unit && !unit->chooseClicked.empty();
    }
    // As a combo box does, a list field reports a text put into it as a change.
    bool listsReportSetValue = false;

    wxString getValue(const wxString& name) const override {
        const ui::PropertiesDialogUnit* unit = ui::findByAlias(units(), name);
        return unit ? unit->value().MakeString() : wxString();
    }
    void setValue(const wxString& name, const wxString& text) override {
        if (ui::PropertiesDialogUnit* unit = ui::findByAlias(units(), name)) {
            unit->setValue(wxVariant(text, wxString()));
            if (listsReportSetValue && unit->isList())
                unit->reportChange();
        }
    }
    bool isEnabled(const wxString& name) const override {
        auto it = enabled_.find(name);
        return it == enabled_.end() || it->second;
    }
    void setEnabled(const wxString& name, bool enabled) override { enabled_[name] = enabled; }
    void setRequired(const wxString& name, bool required) override {
        if (ui::PropertiesDialogUnit* unit = ui::findByAlias(units(), name))
            unit->setRequired(required);
    }
    void SetValues(const wxString& name, const wxArrayString& values,
                   const wxArrayString& labels) override {
        if (ui::PropertiesDialogUnit* unit = ui::findByAlias(units(), name)) {
            unit->setValues(values);
            unit->setLabels(labels);
        }
    }
    void destroy() override {
        ++record_.destroyed;
        delete this;
    }

private:
    FakeDialogRecord& record_;
    std::deque<Step>& script_;
    wxString title_;
    bool created_ = false;
    std::map<wxString, bool> enabled_;
};

// Installs itself for its life; every dialog it makes plays the one script.
class FakeDialogFactory : public ui::PropertiesDialog::Factory {
public:
    FakeDialogFactory()
        : installed_(*this) {}

    ui::PropertiesDialog* create(wxWindow* parent) override {
        ++record.made;
        record.parents.push_back(parent);
        auto* made = new FakePropertiesDialog(record, script);
        made->listsReportSetValue = listsReportSetValue;
        return made;
    }

    // Appends steps to the script.
    void then(FakePropertiesDialog::Step step) { script.push_back(std::move(step)); }
    void thenOk() {
        then([](FakePropertiesDialog&) { return true; });
    }
    void thenCancel() {
        then([](FakePropertiesDialog&) { return false; });
    }

    FakeDialogRecord record;
    std::deque<FakePropertiesDialog::Step> script;
    // Given to every dialog made from now on.
    bool listsReportSetValue = false;

private:
    ui::PropertiesDialog::ScopedFactory installed_;
};

} // namespace tavelon::test
