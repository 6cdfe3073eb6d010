#pragma once

// The items of the item base as the send forms them for the collector, held a chunk at a time:
// the chunks before kept in a private temporary file, so that memory holds a chunk whatever the
// view's size.

#include "ui/stocktaking/sent_locations.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::ui::sending {

// What the device gets of an item: its code as sent, its mark, name, location path and value.
inline constexpr std::size_t sentParts = 5;

// How an item's fields as read (the code, the mark, the name, the value, then each location
// column's) become the parts the device gets. Reads the locations only, so that items may be
// formed on another thread than the one that read the locations.
class SentForm {
public:
    SentForm(const std::vector<LocationColumn>& locations, bool leadingZeros, bool marked)
        : locations_(locations)
        , leadingZeros_(leadingZeros)
        , marked_(marked) {}

    std::size_t fields() const { return 4 + locations_.size(); }

    // The item's parts appended to out, each one's end to ends; false, with nothing appended,
    // where a part of its path holds the separator of the parts.
    bool append(const std::vector<std::string_view>& fields, std::string& out,
                std::vector<std::size_t>& ends) const;

    // Logs why the item's path is refused, as append found.
    void explainRefusal(const std::vector<std::string_view>& fields) const;

private:
    const std::vector<LocationColumn>& locations_;
    bool leadingZeros_;
    bool marked_;
};

// The items to send in the view's order, each formed as it is added: its parts for the device
// one after another, or, for a device that takes the exchange file's lines, its line, made on
// the reading side so that the writing pass only copies. A chunk of items is held in memory, in
// one string (a hundred thousand items cost no allocation each); a full chunk goes to a private
// temporary file, so memory holds a chunk whatever the view's size.
class SentItems {
public:
    enum class Kept { parts, lines };

    // The form must outlive the items.
    SentItems(const SentForm& form, Kept kept)
        : form_(&form)
        , kept_(kept) {}

    // No items, the same form and keeping.
    SentItems fresh() const { return SentItems(*form_, kept_); }
    Kept kept() const { return kept_; }

    // An item, its fields as read (the form's fields()), formed as it comes.
    void add(const std::vector<std::string_view>& fields);
    std::size_t size() const { return count_; }
    std::size_t mostHeld() const { return mostHeld_; }
    // Whether the temporary file could not be written or read back.
    bool broken() const { return broken_; }
    // The items could not all be kept (another temporary file failed).
    void setBroken() { broken_ = true; }
    // The fields of the first item whose path the device cannot be given; none when there is
    // none. Such an item is not kept.
    const std::optional<std::vector<std::string>>& refused() const { return refused_; }
    // Why the first item the exchange file cannot carry is refused (itemLineUtf8's message), for
    // items kept as lines; none when there is none. Such an item is not kept.
    const std::optional<wxString>& lineRefused() const { return lineRefused_; }

    // Hands the items in order to item, each as its parts, until it answers false; false when
    // it did or the temporary file failed. For items kept as parts.
    bool forEach(const std::function<bool(const std::vector<std::string_view>&)>& item);

    // Hands the items in order to lines, a chunk at a time as their lines and their count,
    // until it answers false; false when it did or the temporary file failed. For items kept as
    // lines.
    bool forEachLines(const std::function<bool(std::string_view, std::size_t)>& lines);

    // Items of the view not in the register.
    std::size_t missing = 0;

private:
    struct Close {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    // The line of the item whose parts were just formed, after the lines held; false, with the
    // first such refusal kept, when the exchange file cannot carry it.
    bool appendLine();

    // Hands each chunk, those in the temporary file first, as its text, its parts' ends (none
    // for lines) and its items.
    bool forEachChunk(const std::function<bool(const std::string&, const std::vector<std::size_t>&,
                                               std::size_t)>& chunk);

    // Writes the chunk held to the temporary file, after those before.
    void spill();

    const SentForm* form_;
    Kept kept_;
    // The chunk held: the parts or lines of its items, and for parts where each one ends.
    std::string text_;
    std::vector<std::size_t> ends_;
    std::size_t held_ = 0;
    // The parts of the item being made into its line.
    std::string parts_;
    std::vector<std::size_t> partEnds_;
    std::size_t count_ = 0;
    std::size_t mostHeld_ = 0;
    std::unique_ptr<std::FILE, Close> spilled_;
    std::size_t chunks_ = 0;
    bool broken_ = false;
    std::optional<std::vector<std::string>> refused_;
    std::optional<wxString> lineRefused_;
};

} // namespace tavelon::ui::sending
