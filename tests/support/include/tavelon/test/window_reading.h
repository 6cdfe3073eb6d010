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

#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_look.h"

#include <wx/image.h>
#include <wx/toplevel.h>

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace tavelon::test {

// Tool tips off for its life and the pointer in the screen's bottom right corner, away from the
// windows read: a tip the resting pointer raised would cover the text the picture is read for,
// and it is the pointer's, not the window's.
class NoToolTips {
public:
    NoToolTips();
    ~NoToolTips();
    NoToolTips(const NoToolTips&) = delete;
    NoToolTips& operator=(const NoToolTips&) = delete;
};

// A word a read found, where it stands in the picture (picture pixels, before scaling).
struct ReadWord {
    std::u32string letters; // lower case, letters only
    wxRect box;
};

std::u32string utf32(const wxString& text);

bool isLetter(char32_t c);

// Lower case, the Polish letters included, whatever the C library's locale.
char32_t lowerLetter(char32_t c);

// The words of a text: runs of letters, in lower case.
std::vector<std::u32string> wordsOf(const wxString& text);

// The longest word of a label, at least three letters (the first of equal ones); empty when the
// label has none.
std::u32string longestWord(const wxString& label);

// The fewest edits that make the word out of some part of the text.
std::size_t distanceWithin(const std::u32string& word, const std::u32string& text);

bool foundIn(const std::u32string& word, const std::u32string& text);

std::string utf8(const std::u32string& text);

// The picture (or a part of it) in grey and larger, as the reader reads best: contrast
// stretched, on a border of its background (its commonest shade: a corner may be a frame line).
wxImage readable(const wxImage& image, int scale);

// Starts tesseract on the picture file, into the file's name with .tsv for .png; on one
// thread, so that it reads the same words on a busy machine as on an idle one.
pid_t startReader(const std::string& file, int mode);

// The words tesseract read from the picture file (made by readable() at that scale), placed
// back in the picture from which the image's part at origin was taken. A file that lists
// pictures, one a line, is read as pages: page tells which picture's words (the first is 1).
std::vector<ReadWord> wordsRead(const std::string& file, const wxPoint& origin, int scale,
                                int page = 1);

// The words tesseract reads in the image, read at once (see wordsRead). An empty list when it
// cannot run; problem then says why.
std::vector<ReadWord> readWords(const wxImage& image, const wxPoint& origin, int scale, int mode,
                                const std::string& file, std::string& problem);

// A control whose text a user reads, and the part of it the window shows.
struct ReadableControl {
    std::string control; // described
    std::u32string word;
    wxRect visible; // in the picture
};

// The part of the control its holders show, in screen pixels; clipped tells whether a holder
// that scrolls its children cuts it.
wxRect visiblePart(wxWindow& control, const Scrolls& scrolls, bool& clipped);

void readableControls(wxWindow& parent, const Scrolls& scrolls, const wxRect& picture,
                      std::vector<ReadableControl>& out);

// The letters read within the rectangle (a word counts when its middle is inside), in the
// reader's order, run together.
std::u32string readWithin(const std::vector<ReadWord>& words, const wxRect& where);

// A window's picture and what it must show, to be read apart from the window.
struct WindowPicture {
    std::shared_ptr<TemporaryFolder> work;
    std::string file; // where the picture is saved; empty when none is asked for
    wxImage image;
    wxRect client; // the window's client area in the picture
    std::vector<ReadableControl> controls;
    std::string problem;
};

// The scale at which pictures are read.
constexpr int kReadingScale = 3;
// The scale at which a whole window is read first; a control whose word is not found in it is
// read again alone at kReadingScale.
constexpr int kWholeReadingScale = 2;

// The window as it stands on the screen, taken with the controls a user reads on it; saved
// under name into the folder of pictures when one is asked for.
WindowPicture takePictureOnce(wxTopLevelWindow& window, const std::string& name,
                              const Scrolls& scrolls);

// The picture, taken again while the window moved or changed its size as it was taken (a late
// layout of its own, on a busy machine): its controls must stand where the picture shows them.
WindowPicture takePicture(wxTopLevelWindow& window, const std::string& name,
                          const Scrolls& scrolls);

// The whole picture made ready for the reader, in a file; empty when there is nothing to read
// or it cannot be saved (problem then says so).
std::string readFile(WindowPicture& shown);

// What a user cannot read in the picture, given the words read from it whole: each control's
// word looked for where it stands, and read again alone when the whole read missed it.
Strings pictureFaults(const WindowPicture& shown, const std::vector<ReadWord>& words);

// What a user cannot read in the window as it stands on the screen, read at once.
Strings readingFaults(wxTopLevelWindow& window, const std::string& name,
                      const Scrolls& scrolls = {});

// The windows of a walk, their pictures read by tesseract in processes of their own while the
// walk goes on to the next windows, a few at a time as the machine's cores bear, and a few
// pictures to a process: each start costs the reader its model's loading, and the pages of one
// run are read as each would be alone. The words are looked for once the walk asks for the
// faults. No thread: the toolkit's own waits for its child processes rely on the main thread
// taking their signals.
class WindowReadings {
public:
    WindowReadings() = default;
    ~WindowReadings();
    WindowReadings(const WindowReadings&) = delete;
    WindowReadings& operator=(const WindowReadings&) = delete;

    // The window's picture taken now, read with the next ones; its faults are reported under
    // label.
    void read(wxTopLevelWindow& window, const std::string& name, const std::string& label,
              const Scrolls& scrolls = {});

    // The faults of every window read so far, once all are read.
    Strings faults();

private:
    static constexpr int kReaders = 2;
    static constexpr int kPages = 4;
    static constexpr std::size_t kNoBatch = static_cast<std::size_t>(-1);

    // One reader's run over a list of pictures.
    struct Batch {
        std::shared_ptr<TemporaryFolder> work; // of its first picture, holding the list
        std::string list;
        int pages = 0;
        pid_t reader = 0; // while it runs
        int code = -1;
    };

    struct Reading {
        WindowPicture picture;
        std::string label;
        std::string file;
        std::size_t batch = kNoBatch;
        int page = 0;
    };

    // The pictures to read that no reader has been given yet.
    int waiting() const;
    // A reader started on them, once fewer than kReaders run.
    void startWaiting();
    static void finish(Batch& batch);

    std::vector<Reading> readings_;
    std::vector<Batch> batches_;
};

} // namespace tavelon::test
