# shellcheck shell=bash
# scripts/bench --click-report N[,N…]: the balance report as the user meets it in bin/tavelon.
# For each register size (filled as --scale fills it) the program starts on a display of its own
# (tavelon_report_click_bench: bin/tavelon's main and a watcher), logs in, opens "Księgowość"
# and clicks "Generuj Raport" with the form's own choices; the line gives the seconds from the
# click to the report's rows made (the baseline), to the report window open and to its first
# page painted (goal <= the rows' making + 2 s), and the longest the window went without
# answering before that page (goal <= 0.5 s). Sourced by scripts/bench once its cluster runs:
# needs click_sizes, psql_db, calc, figure, verdict, $build, $work and $root.

click_bench=$build/bin/tavelon_report_click_bench
# shellcheck source=bench_fill.sh
source "$root/scripts/lib/bench_fill.sh"
program_home=$work/click-home
for n in ${click_sizes//,/ }; do
    fill_scale "$n"
    rm -rf "$program_home"
    mkdir -m 700 "$program_home"
    mkdir "$program_home/config" "$program_home/state" "$program_home/runtime"
    chmod 700 "$program_home/runtime"
    out=$(env HOME="$program_home" XDG_CONFIG_HOME="$program_home/config" \
        XDG_STATE_HOME="$program_home/state" XDG_RUNTIME_DIR="$program_home/runtime" \
        "$root/scripts/lib/gui_display" 1280x800 "$click_bench")
    rows=$(figure rows_seconds "$out")
    first=$(figure first_page_seconds "$out")
    blank=$(figure blank_seconds "$out")
    goal=$(calc "$rows + 2")
    printf '%-22s %9s  rows made %7.3f s  window %7.3f s  first page %7.3f s (goal <= %.3f: %s)  longest unanswered %.3f s (goal <= 0.5: %s)  pages counted then %s\n' \
        balance.clicked "$n" "$rows" "$(figure window_seconds "$out")" "$first" "$goal" \
        "$(verdict "$first" "$goal")" "$blank" "$(verdict "$blank" 0.5)" \
        "$(figure pages_so_far "$out")"
done
