#pragma once

// The report window printing its whole report into a PDF file as the user prints it: once the
// window has read its report to the end, Print is clicked, the print dialog that follows the
// pages' preparation is answered with the file printer and the file, and the window is closed
// once the file is in place. Watched meanwhile: the time, the program's and the web engine's
// memory, and the runtime folder's size.

#include <wx/modalhook.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

class wxDialog;

namespace tavelon::bench {

class ReportPrintWatch : public wxModalDialogHook {
public:
    // pdf: the file the print goes to; runtime: the runtime folder whose size is followed.
    ReportPrintWatch(std::filesystem::path pdf, std::filesystem::path runtime);
    ~ReportPrintWatch() override;
    ReportPrintWatch(const ReportPrintWatch&) = delete;
    ReportPrintWatch& operator=(const ReportPrintWatch&) = delete;

    // Seconds from the click of Print; -1 when it never came.
    double dialogSeconds = -1;  // the print dialog shown: every page prepared
    double printedSeconds = -1; // the file in place
    long pages = 0;
    long long rssBefore = 0;
    long long rssPeakGrowth = 0;
    // The web engine's processes: their peaks over the print, summed.
    long long webPeak = 0;
    // The runtime folder at the click (the report's own page file) and at its fullest after.
    std::uintmax_t runtimeBefore = 0;
    std::uintmax_t runtimePeak = 0;
    // A message box the print gave instead of the file.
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
    void finish();

    std::filesystem::path pdf_;
    std::filesystem::path runtime_;
    wxDialog* dialog_ = nullptr;
    wxTimer timer_;
    bool busy_ = false;
    bool clicked_ = false;
    int runtimeTurn_ = 0;
    std::chrono::steady_clock::time_point start_;
};

} // namespace tavelon::bench
