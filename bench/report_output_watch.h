#pragma once

// The report window printing its whole report into a PDF file, or saving it into an HTML file, as
// the user does: once the window has read its report to the end, Print (or Save) is clicked, the
// print dialog that follows the pages' preparation is answered with the file printer and the
// file (the file chooser with the file), and the window is closed once the file is in place.
// Watched meanwhile: the time, the program's and the web engine's memory, and the runtime
// folder's size.

#include <wx/modalhook.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

class wxDialog;

namespace tavelon::bench {

class ReportOutputWatch : public wxModalDialogHook {
public:
    enum class Output { printed, saved };

    // file: the PDF the print goes to, or the HTML file saved; runtime: the runtime folder whose
    // size is followed.
    ReportOutputWatch(Output output, std::filesystem::path file, std::filesystem::path runtime);
    ~ReportOutputWatch() override;
    ReportOutputWatch(const ReportOutputWatch&) = delete;
    ReportOutputWatch& operator=(const ReportOutputWatch&) = delete;

    // Seconds from the click of Print or Save; -1 when it never came.
    double dialogSeconds = -1; // the print dialog shown (every page prepared), the chooser answered
    double fileSeconds = -1;   // the file in place
    long pages = 0;
    long long rssBefore = 0;
    long long rssPeakGrowth = 0;
    // The web engine's processes: their peaks over the print, summed.
    long long webPeak = 0;
    // The runtime folder at the click (the report's own page file) and at its fullest after.
    std::uintmax_t runtimeBefore = 0;
    std::uintmax_t runtimePeak = 0;
    // A message box given instead of the file.
    std::string failure;

    // The runtime folder's files and their bytes now.
    static std::uintmax_t folderBytes(const std::filesystem::path& folder, long* files = nullptr);

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    static constexpr double giveUpSeconds = 6 * 3600;
    double now() const;
    void step();
    void answerPrintDialog();
    void answerChooser();
    void finish();

    Output output_;
    std::filesystem::path file_;
    std::filesystem::path runtime_;
    wxDialog* dialog_ = nullptr;
    wxDialog* chooser_ = nullptr;
    bool chooserNamed_ = false;
    wxTimer timer_;
    bool busy_ = false;
    bool clicked_ = false;
    int runtimeTurn_ = 0;
    std::chrono::steady_clock::time_point start_;
};

} // namespace tavelon::bench
