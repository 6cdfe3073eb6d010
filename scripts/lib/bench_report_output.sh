# shellcheck shell=bash
# scripts/bench --print-report N / --save-report N: the balance report by groups of the fixed
# assets of a register of N assets (filled as --scale fills it), opened in the real report window
# as the accounting form's button opens it and printed whole through its Print into a PDF file,
# the print dialog answered with the file printer (saved whole through its Save into an HTML
# file, the file chooser answered with the file). Prints the seconds to the dialog answered and
# to the file in place, the report's pages (and the printed sheets), the program's peak memory
# over its size before the click, the web engine's peak, the runtime folder's peak and what is
# left there, and checks that the file holds every item row once. Sourced by scripts/bench once
# its cluster runs: needs output (printed or saved), output_size, psql_db, calc, figure, $build,
# $work and $root. Never part of the other runs: the whole print of a million assets takes the
# better part of an hour.

depr_bench=$build/bin/tavelon_depreciation_bench
depr_library=$build/bin/libtavelon_ui.so
files=$work/files
mkdir -p -m 700 "$files"
# shellcheck source=bench_fill.sh
source "$root/scripts/lib/bench_fill.sh"

n=$output_size
fill_scale "$n"
fixed=$(psql_db -tAc "SELECT count(*) FROM \"Tavelon\" WHERE \"Kategoria\" = 'tavelon'")
echo "bench: $output report by groups of $fixed fixed assets of $n"
# A runtime folder of the run's own, so that what the run leaves there is its own; the
# toolkit's settings (the chooser's last folder) kept in memory, not written there.
runtime=$work/runtime
mkdir -m 700 "$runtime"
file=$files/report.$([ "$output" = printed ] && echo pdf || echo html)
out=$(XDG_RUNTIME_DIR=$runtime "$root/scripts/lib/gui_display" 1280x800 \
    env TAVELON_BENCH_WINDOW=1 GSETTINGS_BACKEND=memory \
    "$depr_bench" "balance.$output" "$depr_library" "$file")
if [ "$(figure rows "$out")" != "$fixed" ]; then
    echo "bench: the report by groups held $(figure rows "$out") item rows, not $fixed" >&2
    exit 1
fi
# TAVELON_BENCH_KEEP_FILE=<file> keeps the printout or the saved report.
if [ -n "${TAVELON_BENCH_KEEP_FILE:-}" ]; then cp "$file" "$TAVELON_BENCH_KEEP_FILE"; fi
# Every item row once: a row's number and its asset's ID begin its line on paper and its row in
# the saved page.
if [ "$output" = printed ]; then
    read -r file_rows distinct_ids < <(pdftotext -layout "$file" - |
        python3 "$root/scripts/lib/report_rows.py")
    sheets=" sheets $(pdfinfo "$file" | sed -n 's/^Pages: *//p')"
else
    read -r file_rows distinct_ids < <(python3 "$root/scripts/lib/report_rows.py" --html <"$file")
    sheets=""
fi
pages=$(figure pages "$out")
seconds=$(figure file_seconds "$out")
printf '%-22s %9s  pages %s%s  %s %.1f s  %s %.1f s (%.3f s a page)  rows %s of %s (%s distinct): %s\n' \
    "balance.$output" "$n" "$pages" "$sheets" \
    "$([ "$output" = printed ] && echo prepared || echo chosen)" "$(figure dialog_seconds "$out")" \
    "$output" "$seconds" "$(calc "$seconds / $pages")" "$file_rows" "$fixed" "$distinct_ids" \
    "$(if [ "$file_rows" = "$fixed" ] && [ "$distinct_ids" = "$fixed" ]; then echo whole; else echo NOT WHOLE; fi)"
printf '%-22s %9s  memory +%.0f MB over %.0f MB (goal <= 300: %s)  web engine peak %.0f MB  runtime folder +%.1f MB over %.1f MB (the page file), left %s files %s B  file %.1f MB\n' \
    "balance.$output" "$n" "$(calc "$(figure rss_peak_growth_bytes "$out") / 1048576")" \
    "$(calc "$(figure rss_before_bytes "$out") / 1048576")" \
    "$(calc "($(figure rss_peak_growth_bytes "$out") <= 300 * 1048576) ? \"met\" : \"MISSED\"")" \
    "$(calc "$(figure web_peak_bytes "$out") / 1048576")" \
    "$(calc "($(figure runtime_peak_bytes "$out") - $(figure runtime_before_bytes "$out")) / 1048576")" \
    "$(calc "$(figure runtime_before_bytes "$out") / 1048576")" \
    "$(figure runtime_left_files "$out")" "$(figure runtime_left_bytes "$out")" \
    "$(calc "$(figure file_bytes "$out") / 1048576")"
find "$runtime" -type f -printf '  left in the runtime folder: %P (%s B)\n'
