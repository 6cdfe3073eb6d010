/*
 * Photographs a shown window, has tesseract read the picture back, and reports the controls whose
 * longest word is not found where they stand. Taking the picture needs the live window and gathers
 * the controls' rectangles with it; the judging afterwards works from the stored WindowPicture
 * alone. readingFaults does both at once. WindowReadings instead stores pictures, hands them to
 * tesseract in batches as lists of files, and finds each picture's words again by its batch index
 * and page number. Its results come out only through faults(); the destructor just waits for the
 * readers.
 */
#include "tavelon/test/window_reading.h"

#include "tavelon/test/child_process.h"

#include "x_server.h"

#include <wx/anybutton.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>
#include <wx/utils.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace tavelon::test {

// One element for each code point, so lengths and edit distances count letters rather than bytes:
// 'ż' is 1 here but 2 in UTF-8.
std::u32string utf32(const wxString& text) {
    std::u32string out;
    for (wxUniChar c : text)
        out += static_cast<char32_t>(c.GetValue());
    return out;
}

// 0xD7 and 0xF7 are the multiplication and division signs, which sit among the accented letters.
// Digits, hyphens and apostrophes are no letters, so they end a word.
bool isLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

char32_t lowerLetter(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c + 32;
    // Stops at 0xDE because 0xDF, the sharp s, is lower case already. Ó, 0xD3, becomes 0xF3.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    // Latin Extended-A pairs upper/lower by an even code, but for Ĺ..Ň and Ź..Ž by an odd one.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return c % 2 == 1 ? c + 1 : c;
    // Ą, 0x104, is even and becomes 0x105. Ł, 0x141, never gets here: the odd-coded range above
    // has already made it 0x142.
    if (c >= 0x100 && c <= 0x17F)
        return c % 2 == 0 ? c + 1 : c;
    return c;
}

std::vector<std::u32string> wordsOf(const wxString& text) {
    // The last element is the word being filled. A separator opens a new one only when that is not
    // empty, so "OK, 2 go" gives "ok" and "go" with no blanks between.
    std::vector<std::u32string> words(1);
    for (char32_t c : utf32(text)) {
        if (isLetter(c))
            words.back() += lowerLetter(c);
        else if (!words.back().empty())
            words.emplace_back();
    }
    // Drops the word left open by a trailing separator or an empty text, so a text without letters
    // gives an empty list.
    if (words.back().empty())
        words.pop_back();
    return words;
}

std::u32string longestWord(const wxString& label) {
    std::u32string longest;
    // The mnemonic mark must go first: '&' is no letter, and "Za&pisz" would fall apart into "za"
    // and "pisz".
    for (const std::u32string& word : wordsOf(wxControl::RemoveMnemonics(label)))
        if (word.size() >= 3 && word.size() > longest.size())
            longest = word;
    return longest;
}

// An edit distance table kept one row at a time. The first row is all zeros, so a match may begin
// anywhere in the text at no cost, while next[0] = i charges for each letter of the word that has
// no text to match. Against an empty text the result is the word's whole length.
std::size_t distanceWithin(const std::u32string& word, const std::u32string& text) {
    std::vector<std::size_t> row(text.size() + 1, 0);
    for (std::size_t i = 1; i <= word.size(); ++i) {
        std::vector<std::size_t> next(text.size() + 1);
        next[0] = i;
        for (std::size_t j = 1; j <= text.size(); ++j)
            next[j] = std::min(
                {row[j] + 1, next[j - 1] + 1, row[j - 1] + (word[i - 1] == text[j - 1] ? 0 : 1)});
        row = std::move(next);
    }
    // The least of the last row lets the match end anywhere too: "anuluj" within "xanulujy" costs
    // 0.
    return *std::min_element(row.begin(), row.end());
}

bool foundIn(const std::u32string& word, const std::u32string& text) {
    // Words under six letters must match exactly, 6 to 11 letters allow one edit, 12 allow two. A
    // word that is not empty is never found in an empty text.
    return distanceWithin(word, text) * 6 <= word.size();
}

std::string utf8(const std::u32string& text) {
    wxString out;
    for (char32_t c : text)
        out += wxUniChar(static_cast<wxUint32>(c));
    return out.utf8_string();
}

wxImage readable(const wxImage& image, int scale) {
    wxImage grey = image.ConvertToGreyscale();
    unsigned char low = 255, high = 0;
    const unsigned char* data = grey.GetData();
    const std::size_t count = static_cast<std::size_t>(grey.GetWidth()) * grey.GetHeight();
    // In a grey image the three channels are equal, so the first byte of each pixel is enough.
    for (std::size_t i = 0; i < count; ++i) {
        low = std::min(low, data[i * 3]);
        high = std::max(high, data[i * 3]);
    }
    // A picture of one shade is left as it is, since the stretch would divide by zero. With low 40
    // and high 200, a shade of 120 becomes 80 * 255 / 160 = 127.
    if (high > low) {
        unsigned char* pixels = grey.GetData();
        for (std::size_t i = 0; i < count * 3; ++i)
            pixels[i] = static_cast<unsigned char>((pixels[i] - low) * 255 / (high - low));
    }
    // Counted after the stretch, so that the border gets the shade the background has now.
    std::array<std::size_t, 256> shades{};
    for (std::size_t i = 0; i < count; ++i)
        ++shades[grey.GetData()[i * 3]];
    const auto background =
        static_cast<unsigned char>(std::max_element(shades.begin(), shades.end()) - shades.begin());
    grey.Rescale(grey.GetWidth() * scale, grey.GetHeight() * scale, wxIMAGE_QUALITY_BICUBIC);
    // Added after scaling, so it is 24 pixels at any scale: 100 by 20 at scale 3 becomes 300 by
    // 60, then 348 by 108. wordsRead takes off the same number, so the two constants must change
    // together.
    constexpr int kBorder = 24;
    grey.Resize(wxSize(grey.GetWidth() + 2 * kBorder, grey.GetHeight() + 2 * kBorder),
                wxPoint(kBorder, kBorder), background, background, background);
    return grey;
}

// The output's base name is the file's name less its last four characters, so the name needs a dot
// and three letters: "read.png" gives "read.tsv". wordsRead cuts the name the same way. The file
// may also be a text list of pictures, which tesseract reads as successive pages. Callers pass the
// returned process to endOf before they open the output.
pid_t startReader(const std::string& file, int mode) {
    return startOnPath({"tesseract", file, file.substr(0, file.size() - 4), "-l", "pol", "--psm",
                        std::to_string(mode), "tsv"},
                       {"OMP_THREAD_LIMIT=1"});
}

std::vector<ReadWord> wordsRead(const std::string& file, const wxPoint& origin, int scale,
                                int page) {
    std::vector<ReadWord> words;
    // If the file cannot be opened the loop does not run, and the list is empty without any error.
    std::ifstream tsv(file.substr(0, file.size() - 4) + ".tsv");
    std::string line;
    constexpr int kBorder = 24;
    while (std::getline(tsv, line)) {
        // Only rows of level 5, single words, are kept. The first column is compared as text
        // before any stoi, because the heading row holds names that stoi would throw on.
        std::vector<std::string> columns;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            columns.push_back(field);
        // level page block paragraph line word left top width height confidence text
        if (columns.size() < 12 || columns[0] != "5" || std::stoi(columns[1]) != page)
            continue;
        const wxString text = wxString::FromUTF8(columns[11]);
        // A token cut by punctuation is joined again: "e-mail" gives "email", in which a control's
        // word "mail" is still found.
        std::u32string letters;
        for (const std::u32string& word : wordsOf(text))
            letters += word;
        if (letters.empty())
            continue;
        // The border comes off before the division because it was added after scaling: a left of
        // 174 at scale 3 is (174 - 24) / 3 = 50.
        const int left = (std::stoi(columns[6]) - kBorder) / scale;
        const int top = (std::stoi(columns[7]) - kBorder) / scale;
        const int width = std::stoi(columns[8]) / scale;
        const int height = std::stoi(columns[9]) / scale;
        // Division can bring a thin box down to 0, so each side is kept at 1 or more.
        words.push_back({letters, wxRect(origin.x + left, origin.y + top, std::max(width, 1),
                                         std::max(height, 1))});
    }
    return words;
}

// Waits for tesseract to end before returning, so a caller may reuse the same file name for its
// next read. problem is written only on failure.
std::vector<ReadWord> readWords(const wxImage& image, const wxPoint& origin, int scale, int mode,
                                const std::string& file, std::string& problem) {
    if (!readable(image, scale).SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG)) {
        problem = "cannot save " + file;
        return {};
    }
    if (endOf(startReader(file, mode)) != 0) {
        problem = "tesseract did not read " + file;
        return {};
    }
    return wordsRead(file, origin, scale);
}

wxRect visiblePart(wxWindow& control, const Scrolls& scrolls, bool& clipped) {
    wxRect visible = control.GetScreenRect();
    clipped = false;
    for (wxWindow* holder = control.GetParent(); holder; holder = holder->GetParent()) {
        const wxRect inside(holder->ClientToScreen(wxPoint(0, 0)), holder->GetClientSize());
        // Must come before the Intersect below, after which nothing would stick out. visible is
        // already cut by the inner holders, so an outer one is judged only by what they left.
        if (!inside.Contains(visible) && scrollsItsChildren(*holder, scrolls))
            clipped = true;
        visible.Intersect(inside);
        if (holder->IsTopLevel())
            break;
    }
    return visible;
}

void readableControls(wxWindow& parent, const Scrolls& scrolls, const wxRect& picture,
                      std::vector<ReadableControl>& out) {
    for (wxWindow* child : parent.GetChildren()) {
        if (!child->IsShownOnScreen() || child->IsTopLevel())
            continue;
        // Goes down before the type test, so that controls inside a panel, itself not readable,
        // are still collected. A hidden child has been skipped with all it holds.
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
        // From screen to picture coordinates: a control at x 500 in a picture taken from x 400
        // stands at 100.
        visible.Offset(-picture.GetTopLeft());
        out.push_back({described(*child), word, visible});
    }
}

std::u32string readWithin(const std::vector<ReadWord>& words, const wxRect& where) {
    std::vector<const ReadWord*> inside;
    for (const ReadWord& word : words) {
        const wxPoint middle(word.box.x + word.box.width / 2, word.box.y + word.box.height / 2);
        if (where.Contains(middle))
            inside.push_back(&word);
    }
    // No spaces are put between the words, so a label the reader split, such as "zapi" and "sz",
    // still matches.
    std::u32string text;
    for (const ReadWord* word : inside)
        text += word->letters;
    return text;
}

WindowPicture takePictureOnce(wxTopLevelWindow& window, const std::string& name,
                              const Scrolls& scrolls) {
    // The pictures are PNG files: a walk whose first window has no picture of its own has not
    // had the toolkit's handler added yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    WindowPicture picture;
    picture.work = std::make_shared<TemporaryFolder>("tavelon-reading");
    picture.file = picturePath(window, name);
    // The screen rectangle the picture covers; the client area and the controls below are all
    // placed relative to its corner.
    const wxRect area = shoot(window, picture.image);
    if (area.IsEmpty()) {
        picture.problem = "no picture of the window to read";
        return picture;
    }
    if (!picture.file.empty() && !savePicture(picture.image, picture.file)) {
        picture.problem = "cannot save " + picture.file;
        return picture;
    }
    picture.client = wxRect(window.ClientToScreen(wxPoint(0, 0)), window.GetClientSize());
    picture.client.Intersect(area);
    picture.client.Offset(-area.GetTopLeft());
    readableControls(window, scrolls, area, picture.controls);
    return picture;
}

// The pixels and the controls' rectangles are taken one after the other, so a window that moves or
// resizes meanwhile would have its words sought in the wrong places. The geometry is compared
// before and after, and the picture taken again if it changed; the third is returned whatever
// happened.
WindowPicture takePicture(wxTopLevelWindow& window, const std::string& name,
                          const Scrolls& scrolls) {
    for (int attempt = 1;; ++attempt) {
        const wxRect before = window.GetScreenRect();
        const wxSize client = window.GetClientSize();
        WindowPicture picture = takePictureOnce(window, name, scrolls);
        if ((window.GetScreenRect() == before && window.GetClientSize() == client) || attempt == 3)
            return picture;
        waitUntilPlaced(window, 5000);
    }
}

// An empty name means there is nothing for tesseract to do: either problem is set or no control
// has a word to look for. Callers then pass pictureFaults no words, and it reports the problem or
// nothing.
std::string readFile(WindowPicture& shown) {
    if (!shown.problem.empty() || shown.controls.empty())
        return {};
    const std::string file = (*shown.work / "read.png").string();
    if (!readable(shown.image, kWholeReadingScale)
             .SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG)) {
        shown.problem = "cannot save " + file;
        return {};
    }
    return file;
}

Strings pictureFaults(const WindowPicture& shown, const std::vector<ReadWord>& words) {
    Strings faults;
    if (!shown.problem.empty()) {
        faults.push_back(shown.problem);
        return faults;
    }
    // A word read at the control's edge stands partly outside it; the window's frame is no
    // part of any control.
    constexpr int kMargin = 3;
    wxRect whole = shown.client;
    // Keeps each crop inside the image, as GetSubImage requires.
    whole.Intersect(wxRect(wxPoint(0, 0), shown.image.GetSize()));
    std::string problem;
    for (const ReadableControl& control : shown.controls) {
        // A control at x 10, 50 wide, is searched from x 7 over a width of 56, as far as the
        // client area reaches.
        wxRect around = control.visible;
        around.Inflate(kMargin);
        around.Intersect(whole);
        if (around.IsEmpty() || foundIn(control.word, readWithin(words, around)))
            continue;
        const wxImage alone = shown.image.GetSubImage(around);
        std::u32string read;
        bool found = false;
        for (int mode : {7, 6}) {
            const std::vector<ReadWord> again =
                readWords(alone, around.GetTopLeft(), kReadingScale, mode,
                          (*shown.work / "alone.png").string(), problem);
            // Emptied for each mode, so the fault quotes only the last read.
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

Strings readingFaults(wxTopLevelWindow& window, const std::string& name, const Scrolls& scrolls) {
    WindowPicture shown = takePicture(window, name, scrolls);
    const std::string file = readFile(shown);
    if (file.empty())
        return pictureFaults(shown, {});
    if (endOf(startReader(file, 11)) != 0)
        return {"tesseract did not read " + file};
    return pictureFaults(shown, wordsRead(file, wxPoint(0, 0), kWholeReadingScale));
}

NoToolTips::NoToolTips() {
    wxToolTip::Enable(false);
    // Warped by the X server itself: the toolkit's simulated move scales by a top-level
    // window's factor, and passes GTK no window at all while none is shown yet.
    const ServerQuery server;
    // Without a connection the pointer stays where it is, but tooltips are off already.
    if (!server.display())
        return;
    const int screen = DefaultScreen(server.display());
    // With no source window the pointer moves wherever it was, and the root as destination makes
    // the coordinates absolute: the last pixel, 1919, 1079 on a screen of 1920 by 1080.
    XWarpPointer(server.display(), None, server.root(), 0, 0, 0, 0,
                 DisplayWidth(server.display(), screen) - 1,
                 DisplayHeight(server.display(), screen) - 1);
    // Waits until the server has handled the warp, so the pointer is in the corner before the
    // constructor returns.
    XSync(server.display(), False);
}

NoToolTips::~NoToolTips() {
    wxToolTip::Enable(true);
}

// Runs before the members are destroyed, so the readings still hold their picture folders while
// the readers end. Faults not yet asked for are lost.
WindowReadings::~WindowReadings() {
    for (Batch& batch : batches_)
        finish(batch);
}

void WindowReadings::read(wxTopLevelWindow& window, const std::string& name,
                          const std::string& label, const Scrolls& scrolls) {
    Reading reading;
    reading.picture = takePicture(window, name, scrolls);
    reading.label = label;
    reading.file = readFile(reading.picture);
    // Kept even when it has no file, so that faults() reports its problem in its turn.
    readings_.push_back(std::move(reading));
    if (waiting() >= kPages)
        startWaiting();
}

Strings WindowReadings::faults() {
    startWaiting();
    for (Batch& batch : batches_)
        finish(batch);
    Strings all;
    // Goes by the order of the read() calls, not by which reader ended first. A batch that failed
    // gives one fault for each of its pictures.
    for (const Reading& reading : readings_) {
        Strings faults;
        if (reading.file.empty())
            faults = pictureFaults(reading.picture, {});
        else if (batches_.at(reading.batch).code != 0)
            faults.push_back("tesseract did not read " + reading.file);
        else
            faults = pictureFaults(reading.picture,
                                   wordsRead(batches_[reading.batch].list, wxPoint(0, 0),
                                             kWholeReadingScale, reading.page));
        for (const std::string& fault : faults)
            all.push_back(reading.label + ": " + fault);
    }
    // Both are cleared together, because a reading's batch is an index into batches_.
    readings_.clear();
    batches_.clear();
    return all;
}

int WindowReadings::waiting() const {
    return static_cast<int>(std::count_if(readings_.begin(), readings_.end(), [](const Reading& r) {
        return !r.file.empty() && r.batch == kNoBatch;
    }));
}

void WindowReadings::startWaiting() {
    Batch batch;
    std::ofstream list;
    for (Reading& reading : readings_) {
        if (reading.file.empty() || reading.batch != kNoBatch)
            continue;
        if (!batch.work) {
            // The list is written in the folder of the batch's first picture, and sharing that
            // folder keeps it alive as long as the batch.
            batch.work = reading.picture.work;
            batch.list = (*batch.work / "pictures.txt").string();
            list.open(batch.list);
        }
        list << reading.file << '\n';
        // The index this batch will have once it is pushed at the end, so nothing else may be
        // added to batches_ before that. Pages count from 1 in the order of the list's lines.
        reading.batch = batches_.size();
        reading.page = ++batch.pages;
    }
    if (!batch.work)
        return;
    // Closing writes out the last names before the reader opens the list, and a failed write shows
    // in the test of list below.
    list.close();
    // Waits for the earliest batch still running until a reader is free. finish sets reader to 0,
    // so the count falls on each turn.
    while (std::count_if(batches_.begin(), batches_.end(),
                         [](const Batch& b) { return b.reader > 0; }) >= kReaders)
        for (Batch& running : batches_)
            if (running.reader > 0) {
                finish(running);
                break;
            }
    if (list) {
        batch.reader = startReader(batch.list, 11);
        // The 0 stands only until finish puts the real exit code in its place; -1 marks a reader
        // that did not start.
        batch.code = batch.reader > 0 ? 0 : -1;
    }
    // Pushed even when no reader started, since the readings already refer to its index.
    batches_.push_back(std::move(batch));
}

void WindowReadings::finish(Batch& batch) {
    // The limit grows with the batch: 5 pages give 300. A second call finds reader at 0 and leaves
    // the code alone, so faults() may finish batches that startWaiting has already ended.
    if (batch.reader > 0)
        batch.code = endOf(batch.reader, 60 * batch.pages);
    batch.reader = 0;
}

} // namespace tavelon::test
