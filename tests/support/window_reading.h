#pragma once

// A shown window read back from its picture as a user reads it: the picture in grey, three
// times larger, read by tesseract's Polish model as scattered words (--psm 11); each shown
// button, label, check box and radio button must then be read where it stands,
// by its longest word of three letters or more, found approximately (edit distance * 6 at most
// the word's length; the word may be a part of what was read, run into a neighbour). A control
// the whole picture's read misses is read again alone, from a crop of its visible part as one
// line of text (--psm 7), or as a block of lines (--psm 6) when one line does not read; only
// what no read finds is a fault. A control partly outside a holder that scrolls its children
// is reached by scrolling, not read. The picture is taken while the window is shown; the reading
// itself can go on in the background (WindowReadings) while a walk opens the next windows.

#include "tests/support/child_process.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/window_look.h"

#include <wx/anybutton.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <future>
#include <memory>
#include <semaphore>
#include <sstream>
#include <string>
#include <vector>

namespace tavelon::test {

// A word a read found, where it stands in the picture (picture pixels, before scaling).
struct ReadWord {
    std::u32string letters; // lower case, letters only
    wxRect box;
};

inline std::u32string utf32(const wxString& text) {
    std::u32string out;
    for (wxUniChar c : text)
        out += static_cast<char32_t>(c.GetValue());
    return out;
}

inline bool isLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

// Lower case, the Polish letters included, whatever the C library's locale.
inline char32_t lowerLetter(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    // Latin Extended-A pairs upper/lower by an even code, but for Ĺ..Ň and Ź..Ž by an odd one.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return c % 2 == 1 ? c + 1 : c;
    if (c >= 0x100 && c <= 0x17F)
        return c % 2 == 0 ? c + 1 : c;
    return c;
}

// The words of a text: runs of letters, in lower case.
inline std::vector<std::u32string> wordsOf(const wxString& text) {
    std::vector<std::u32string> words(1);
    for (char32_t c : utf32(text)) {
        if (isLetter(c))
            words.back() += lowerLetter(c);
        else if (!words.back().empty())
            words.emplace_back();
    }
    if (words.back().empty())
        words.pop_back();
    return words;
}

// The longest word of a label, at least three letters (the first of equal ones); empty when the
// label has none.
inline std::u32string longestWord(const wxString& label) {
    std::u32string longest;
    for (const std::u32string& word : wordsOf(wxControl::RemoveMnemonics(label)))
        if (word.size() >= 3 && word.size() > longest.size())
            longest = word;
    return longest;
}

// The fewest edits that make the word out of some part of the text.
inline std::size_t distanceWithin(const std::u32string& word, const std::u32string& text) {
    std::vector<std::size_t> row(text.size() + 1, 0);
    for (std::size_t i = 1; i <= word.size(); ++i) {
        std::vector<std::size_t> next(text.size() + 1);
        next[0] = i;
        for (std::size_t j = 1; j <= text.size(); ++j)
            next[j] = std::min(
                {row[j] + 1, next[j - 1] + 1, row[j - 1] + (word[i - 1] == text[j - 1] ? 0 : 1)});
        row = std::move(next);
    }
    return *std::min_element(row.begin(), row.end());
}

inline bool foundIn(const std::u32string& word, const std::u32string& text) {
    return distanceWithin(word, text) * 6 <= word.size();
}

inline std::string utf8(const std::u32string& text) {
    wxString out;
    for (char32_t c : text)
        out += wxUniChar(static_cast<wxUint32>(c));
    return out.utf8_string();
}

// The picture (or a part of it) in grey and larger, as the reader reads best: contrast
// stretched, on a border of its background (its commonest shade: a corner may be a frame line).
inline wxImage readable(const wxImage& image, int scale) {
    wxImage grey = image.ConvertToGreyscale();
    unsigned char low = 255, high = 0;
    const unsigned char* data = grey.GetData();
    const std::size_t count = static_cast<std::size_t>(grey.GetWidth()) * grey.GetHeight();
    for (std::size_t i = 0; i < count; ++i) {
        low = std::min(low, data[i * 3]);
        high = std::max(high, data[i * 3]);
    }
    if (high > low) {
        unsigned char* pixels = grey.GetData();
        for (std::size_t i = 0; i < count * 3; ++i)
            pixels[i] = static_cast<unsigned char>((pixels[i] - low) * 255 / (high - low));
    }
    std::array<std::size_t, 256> shades{};
    for (std::size_t i = 0; i < count; ++i)
        ++shades[grey.GetData()[i * 3]];
    const auto background =
        static_cast<unsigned char>(std::max_element(shades.begin(), shades.end()) - shades.begin());
    grey.Rescale(grey.GetWidth() * scale, grey.GetHeight() * scale, wxIMAGE_QUALITY_BICUBIC);
    constexpr int kBorder = 24;
    grey.Resize(wxSize(grey.GetWidth() + 2 * kBorder, grey.GetHeight() + 2 * kBorder),
                wxPoint(kBorder, kBorder), background, background, background);
    return grey;
}

// Runs tesseract on the file into base.tsv, on one thread (the same words on a busy machine as
// on an idle one); false when it could not run or failed. Safe off the main thread.
inline bool runReader(const std::string& file, const std::string& base, int mode) {
    return runToEnd({"tesseract", file, base, "-l", "pol", "--psm", std::to_string(mode), "tsv"},
                    {"OMP_THREAD_LIMIT=1"}) == 0;
}

// The words tesseract reads in the image (made by readable() at that scale), placed back in the
// picture from which the image's part at origin was taken. An empty list when it cannot run;
// problem then says why.
inline std::vector<ReadWord> readWords(const wxImage& image, const wxPoint& origin, int scale,
                                       int mode, const std::string& file, std::string& problem) {
    std::vector<ReadWord> words;
    if (!readable(image, scale).SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG)) {
        problem = "cannot save " + file;
        return words;
    }
    const std::string base = file.substr(0, file.size() - 4);
    if (!runReader(file, base, mode)) {
        problem = "tesseract did not read " + file;
        return words;
    }
    std::ifstream tsv(base + ".tsv");
    std::string line;
    constexpr int kBorder = 24;
    while (std::getline(tsv, line)) {
        std::vector<std::string> columns;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            columns.push_back(field);
        // level page block paragraph line word left top width height confidence text
        if (columns.size() < 12 || columns[0] != "5")
            continue;
        const wxString text = wxString::FromUTF8(columns[11]);
        std::u32string letters;
        for (const std::u32string& word : wordsOf(text))
            letters += word;
        if (letters.empty())
            continue;
        const int left = (std::stoi(columns[6]) - kBorder) / scale;
        const int top = (std::stoi(columns[7]) - kBorder) / scale;
        const int width = std::stoi(columns[8]) / scale;
        const int height = std::stoi(columns[9]) / scale;
        words.push_back({letters, wxRect(origin.x + left, origin.y + top, std::max(width, 1),
                                         std::max(height, 1))});
    }
    return words;
}

// A control whose text a user reads, and the part of it the window shows.
struct ReadableControl {
    std::string control; // described
    std::u32string word;
    wxRect visible; // in the picture
};

// The part of the control its holders show, in screen pixels; clipped tells whether a holder
// that scrolls its children cuts it.
inline wxRect visiblePart(wxWindow& control, const Scrolls& scrolls, bool& clipped) {
    wxRect visible = control.GetScreenRect();
    clipped = false;
    for (wxWindow* holder = control.GetParent(); holder; holder = holder->GetParent()) {
        const wxRect inside(holder->ClientToScreen(wxPoint(0, 0)), holder->GetClientSize());
        if (!inside.Contains(visible) && scrollsItsChildren(*holder, scrolls))
            clipped = true;
        visible.Intersect(inside);
        if (holder->IsTopLevel())
            break;
    }
    return visible;
}

inline void readableControls(wxWindow& parent, const Scrolls& scrolls, const wxRect& picture,
                             std::vector<ReadableControl>& out) {
    for (wxWindow* child : parent.GetChildren()) {
        if (!child->IsShownOnScreen() || child->IsTopLevel())
            continue;
        readableControls(*child, scrolls, picture, out);
        if (!dynamic_cast<wxStaticText*>(child) && !dynamic_cast<wxAnyButton*>(child) &&
            !dynamic_cast<wxCheckBox*>(child) && !dynamic_cast<wxRadioButton*>(child))
            continue;
        const std::u32string word = longestWord(child->GetLabel());
        if (word.empty())
            continue;
        bool clipped = false;
        wxRect visible = visiblePart(*child, scrolls, clipped);
        if (clipped || visible.IsEmpty())
            continue;
        visible.Intersect(picture);
        if (visible.IsEmpty())
            continue;
        visible.Offset(-picture.GetTopLeft());
        out.push_back({described(*child), word, visible});
    }
}

// The letters read within the rectangle (a word counts when its middle is inside), in the
// reader's order, run together.
inline std::u32string readWithin(const std::vector<ReadWord>& words, const wxRect& where) {
    std::vector<const ReadWord*> inside;
    for (const ReadWord& word : words) {
        const wxPoint middle(word.box.x + word.box.width / 2, word.box.y + word.box.height / 2);
        if (where.Contains(middle))
            inside.push_back(&word);
    }
    std::u32string text;
    for (const ReadWord* word : inside)
        text += word->letters;
    return text;
}

// A window's picture and what it must show, to be read apart from the window.
struct WindowPicture {
    std::shared_ptr<TemporaryFolder> work;
    std::string file;
    wxRect client; // the window's client area in the picture
    std::vector<ReadableControl> controls;
    std::string problem;
};

// The window as it stands on the screen, taken (into the folder of pictures when one is asked
// for, under name; else into a folder of its own) with the controls a user reads on it.
inline WindowPicture takePicture(wxTopLevelWindow& window, const std::string& name,
                                 const Scrolls& scrolls) {
    WindowPicture picture;
    picture.work = std::make_shared<TemporaryFolder>("tavelon-reading");
    picture.file = picturePath(window, name);
    if (picture.file.empty())
        picture.file = (*picture.work / "window.png").string();
    const wxRect area = shoot(window, picture.file);
    if (area.IsEmpty()) {
        picture.problem = "no picture of the window to read";
        return picture;
    }
    picture.client = wxRect(window.ClientToScreen(wxPoint(0, 0)), window.GetClientSize());
    picture.client.Intersect(area);
    picture.client.Offset(-area.GetTopLeft());
    readableControls(window, scrolls, area, picture.controls);
    return picture;
}

// What a user cannot read in the picture: each control's word looked for where it stands.
// Touches no window: it may run off the main thread.
inline Strings pictureFaults(const WindowPicture& shown) {
    Strings faults;
    if (!shown.problem.empty()) {
        faults.push_back(shown.problem);
        return faults;
    }
    if (shown.controls.empty())
        return faults;
    wxImage picture;
    if (!picture.LoadFile(wxString::FromUTF8(shown.file), wxBITMAP_TYPE_PNG)) {
        faults.push_back("no picture of the window to read");
        return faults;
    }
    constexpr int kScale = 3;
    std::string problem;
    const std::vector<ReadWord> words =
        readWords(picture, wxPoint(0, 0), kScale, 11, (*shown.work / "read.png").string(), problem);
    if (!problem.empty()) {
        faults.push_back(problem);
        return faults;
    }
    // A word read at the control's edge stands partly outside it; the window's frame is no
    // part of any control.
    constexpr int kMargin = 3;
    wxRect whole = shown.client;
    whole.Intersect(wxRect(wxPoint(0, 0), picture.GetSize()));
    for (const ReadableControl& control : shown.controls) {
        wxRect around = control.visible;
        around.Inflate(kMargin);
        around.Intersect(whole);
        if (around.IsEmpty() || foundIn(control.word, readWithin(words, around)))
            continue;
        const wxImage alone = picture.GetSubImage(around);
        std::u32string read;
        bool found = false;
        for (int mode : {7, 6}) {
            const std::vector<ReadWord> again =
                readWords(alone, around.GetTopLeft(), kScale, mode,
                          (*shown.work / "alone.png").string(), problem);
            read.clear();
            for (const ReadWord& word : again)
                read += word.letters;
            if ((found = foundIn(control.word, read)))
                break;
        }
        if (!found)
            faults.push_back("unread: " + control.control + ", its word '" + utf8(control.word) +
                             "' not in what is read there, '" + utf8(read) + "'" +
                             (problem.empty() ? "" : " (" + problem + ")"));
    }
    return faults;
}

// What a user cannot read in the window as it stands on the screen, read at once.
inline Strings readingFaults(wxTopLevelWindow& window, const std::string& name,
                             const Scrolls& scrolls = {}) {
    return pictureFaults(takePicture(window, name, scrolls));
}

// The windows of a walk, each read in the background once its picture is taken, so that the
// walk goes on meanwhile; a few readers at a time, as the machine's cores bear.
class WindowReadings {
public:
    WindowReadings() = default;
    ~WindowReadings() { faults(); }
    WindowReadings(const WindowReadings&) = delete;
    WindowReadings& operator=(const WindowReadings&) = delete;

    // The window's picture taken now; its faults are reported under label.
    void read(wxTopLevelWindow& window, const std::string& name, const std::string& label,
              const Scrolls& scrolls = {}) {
        WindowPicture picture = takePicture(window, name, scrolls);
        // The reading thread takes no signal: the toolkit waits for its own child processes
        // (the picture's import among them) by the SIGCHLD that wakes the main thread.
        const SignalsBlocked blocked;
        readings_.push_back(
            std::async(std::launch::async, [this, label, picture = std::move(picture)] {
                readers_.acquire();
                const std::unique_ptr<WindowReadings, void (*)(WindowReadings*)> done(
                    this, [](WindowReadings* readings) { readings->readers_.release(); });
                Strings faults;
                for (const std::string& fault : pictureFaults(picture))
                    faults.push_back(label + ": " + fault);
                return faults;
            }));
    }

    // The faults of every window read so far, once all are read.
    Strings faults() {
        Strings all;
        for (std::future<Strings>& reading : readings_)
            for (std::string& fault : reading.get())
                all.push_back(std::move(fault));
        readings_.clear();
        return all;
    }

private:
    // Every signal blocked in the calling thread while it lives (a thread started meanwhile
    // keeps them blocked).
    struct SignalsBlocked {
        SignalsBlocked() {
            sigset_t all;
            sigfillset(&all);
            ::pthread_sigmask(SIG_BLOCK, &all, &before);
        }
        ~SignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &before, nullptr); }
        SignalsBlocked(const SignalsBlocked&) = delete;
        SignalsBlocked& operator=(const SignalsBlocked&) = delete;
        sigset_t before;
    };

    std::counting_semaphore<2> readers_{2};
    std::vector<std::future<Strings>> readings_;
};

} // namespace tavelon::test
