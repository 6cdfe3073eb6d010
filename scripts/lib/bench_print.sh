# shellcheck shell=bash
# scripts/bench --print-report N: the balance report by groups of the fixed assets of a register
# of N assets (filled as --scale fills it), opened in the real report window as the accounting
# form's button opens it and printed whole through its Print into a PDF file, the print dialog
# answered with the file printer. Prints the seconds to every page prepared and to the file in
# place, the report's pages and the printed sheets, the program's peak memory over its size
# before the click, the web engine's peak, the runtime folder's peak and what is left there, and
# checks that the PDF holds every item row once. Sourced by scripts/bench once its cluster runs:
# needs psql_db, calc, figure, $build, $work and $root. Never part of the other runs: the whole
# print of a million assets takes the better part of an hour.

depr_bench=$build/bin/tavelon_depreciation_bench
depr_library=$build/bin/libtavelon_ui.so
files=$work/files
mkdir -p -m 700 "$files"
# shellcheck source=bench_fill.sh
source "$root/scripts/lib/bench_fill.sh"

n=$print_size
fill_scale "$n"
fixed=$(psql_db -tAc "SELECT count(*) FROM \"Tavelon\" WHERE \"Kategoria\" = 'tavelon'")
echo "bench: print of the report by groups of $fixed fixed assets of $n"
# A runtime folder of the run's own, so that what the print leaves there is its own.
runtime=$work/runtime
mkdir -m 700 "$runtime"
pdf=$files/report.pdf
out=$(XDG_RUNTIME_DIR=$runtime "$root/scripts/lib/gui_display" 1280x800 \
    env TAVELON_BENCH_WINDOW=1 "$depr_bench" balance.printed "$depr_library" "$pdf")
if [ "$(figure rows "$out")" != "$fixed" ]; then
    echo "bench: the report by groups held $(figure rows "$out") item rows, not $fixed" >&2
    exit 1
fi
# TAVELON_BENCH_KEEP_PDF=<file> keeps the printout.
if [ -n "${TAVELON_BENCH_KEEP_PDF:-}" ]; then cp "$pdf" "$TAVELON_BENCH_KEEP_PDF"; fi
sheets=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
# Every item row printed once: a row's number and its asset's ID begin its line on paper.
read -r printed_rows distinct_ids < <(pdftotext -layout "$pdf" - |
    python3 "$root/scripts/lib/printed_rows.py")
pages=$(figure pages "$out")
printed=$(figure printed_seconds "$out")
printf '%-22s %9s  pages %s  sheets %s  prepared %.1f s  printed %.1f s (%.2f s a page)  rows printed %s of %s (%s distinct): %s\n' \
    balance.printed "$n" "$pages" "$sheets" "$(figure prepared_seconds "$out")" "$printed" \
    "$(calc "$printed / $pages")" "$printed_rows" "$fixed" "$distinct_ids" \
    "$(if [ "$printed_rows" = "$fixed" ] && [ "$distinct_ids" = "$fixed" ]; then echo whole; else echo NOT WHOLE; fi)"
printf '%-22s %9s  memory +%.0f MB over %.0f MB  web engine peak %.0f MB  runtime folder +%.1f MB over %.1f MB (the page file), left %s files %s B  PDF %.1f MB\n' \
    balance.printed "$n" "$(calc "$(figure rss_peak_growth_bytes "$out") / 1048576")" \
    "$(calc "$(figure rss_before_bytes "$out") / 1048576")" \
    "$(calc "$(figure web_peak_bytes "$out") / 1048576")" \
    "$(calc "($(figure runtime_peak_bytes "$out") - $(figure runtime_before_bytes "$out")) / 1048576")" \
    "$(calc "$(figure runtime_before_bytes "$out") / 1048576")" \
    "$(figure runtime_left_files "$out")" "$(figure runtime_left_bytes "$out")" \
    "$(calc "$(figure pdf_bytes "$out") / 1048576")"
find "$runtime" -type f -printf '  left in the runtime folder: %P (%s B)\n'
