# shellcheck shell=bash
# scripts/bench --scale: the bulk paths at registers of 10,000, 100,000 and 1,000,000 assets
# (TAVELON_BENCH_SIZES to choose), each against the server's own statement in the same run, one
# run of each, with the peak resident memory of our process. Sourced by scripts/bench once its
# cluster runs: needs psql_db, elapsed, calc, figure, $bench, $build, $work and $root.

sizes=${TAVELON_BENCH_SIZES:-10000 100000 1000000}
# TAVELON_BENCH_PATHS chooses among the paths: grid balance send sendview receive transfer
# depreciation. TAVELON_BENCH_RUNS runs the month's run and its baselines that many times,
# interleaved, the median printed (1 unless set).
paths=" ${TAVELON_BENCH_PATHS:-grid balance send sendview receive transfer depreciation} "
depr_runs=${TAVELON_BENCH_RUNS:-1}
wanted() { [[ $paths == *" $1 "* ]]; }
depr_bench=$build/bin/tavelon_depreciation_bench
depr_library=$build/bin/libtavelon_ui.so
files=$work/files
mkdir -p -m 700 "$files"
# shellcheck source=bench_fill.sh
source "$root/scripts/lib/bench_fill.sh"

# peak <file> <command…>: runs the command, its output to stdout, its peak resident set in KB
# into the file.
peak() {
    local file=$1
    shift
    /usr/bin/time -f %M -o "$file" "$@"
}

# scale_line <path> <size> <ours s> <baseline label> <baseline s> <peak KB> <goal ratio> [note]
scale_line() {
    local ratio verdict_text
    ratio=$(calc "$3 / $5")
    verdict_text=$(verdict "$ratio" "$7")
    printf '%-22s %9s  ours %8.3f s  %-30s %8.3f s  ratio %5.2f (goal <= %s: %s)  peak %6.0f MB%s\n' \
        "$1" "$2" "$3" "$4" "$5" "$ratio" "$7" "$verdict_text" "$(calc "$6 / 1024")" "${8:-}"
}

# window_line <path> <size> <baseline label> <baseline s> <goal ratio> <silent s> <command…>:
# the command again with the real progress window on a display of its own, as the user's runs
# show it, against the baseline and against the same run silent (goal <= 1.2).
window_line() {
    local name=$1 n=$2 label=$3 base=$4 goal=$5 silent=$6 out
    shift 6
    out=$(peak "$files/peak" "$root/scripts/lib/gui_display" 1280x800 \
        env TAVELON_BENCH_WINDOW=1 "$@")
    checked "$name" "$n" "$out"
    scale_line "$name" "$n" "$(figure seconds "$out")" "$label" "$base" "$(cat "$files/peak")" \
        "$goal" "$(printf '   to the silent run %.2f (goal <= 1.2)' \
            "$(calc "$(figure seconds "$out") / $silent")")"
}

# checked <what> <wanted rows> <output of a bench run>: stops the run when the rows differ.
checked() {
    local got
    got=$(figure rows "$3")
    if [ "$got" != "$2" ]; then
        echo "bench: $1 handled $got rows, not $2" >&2
        exit 1
    fi
}

echo "bench: scale run, one run of each path per size; peak = the peak resident set of our" \
    "process (time -f %M)"
for n in $sizes; do
    fill_scale "$n"
    echo
    echo "bench: $n assets, $(psql_db -tAc 'SELECT count(*) FROM "Historia"') history versions"
    grid_sql=$("$bench" grid.statement)
    sorted_sql=$("$bench" grid.statement sorted)

    # The program's grid: its first rows, shown while the rest are read, and the whole read.
    if wanted grid; then
        out=$(peak "$files/peak" "$bench" grid.update)
        checked grid.update "$n" "$out"
        base=$(elapsed psql_db -At -c "$grid_sql")
        first=$(figure first_rows_seconds "$out")
        printf '%-22s %9s  ours %8.3f s  first rows on the screen (goal <= 1 s: %s)\n' \
            grid.first "$n" "$first" "$(verdict "$first" 1)"
        scale_line grid.whole "$n" "$(figure seconds "$out")" "psql -At, same SELECT" "$base" \
            "$(cat "$files/peak")" 1.5 "   held $(calc "sprintf(\"%.0f\", $(figure memory_bytes "$out") / 1048576)") MB"
        out=$(peak "$files/peak" "$bench" grid.update sorted)
        checked grid.sorted "$n" "$out"
        base=$(elapsed psql_db -At -c "$sorted_sql")
        first=$(figure first_rows_seconds "$out")
        printf '%-22s %9s  ours %8.3f s  first sorted rows on the screen (goal <= 1 s: %s)\n' \
            grid.sort.first "$n" "$first" "$(verdict "$first" 1)"
        scale_line grid.sort "$n" "$(figure seconds "$out")" "psql -At, same sorted SELECT" "$base" \
            "$(cat "$files/peak")" 2
        out=$(peak "$files/peak" "$bench" grid.library)
        checked grid.library "$n" "$out"
        base=$(elapsed psql_db -At -c "$("$bench" grid.library.statement)")
        first=$(figure first_rows_seconds "$out")
        printf '%-22s %9s  ours %8.3f s  first rows in the library grid (goal <= 1 s: %s)\n' \
            grid.library.first "$n" "$first" "$(verdict "$first" 1)"
        scale_line grid.library "$n" "$(figure seconds "$out")" "psql -At, same SELECT" "$base" \
            "$(cat "$files/peak")" 1.5
    fi

    # The balance report of every asset against psql printing the statement it reads.
    if wanted balance; then
        balance_sql=$("$depr_bench" balance.statement "$depr_library")
        out=$(peak "$files/peak" "$depr_bench" balance.report "$depr_library")
        checked balance.report "$n" "$out"
        base=$(elapsed psql_db -At -c "$balance_sql")
        scale_line balance.report "$n" "$(figure seconds "$out")" "psql -At, same SELECT" "$base" \
            "$(cat "$files/peak")" 2
        window_line balance.report.window "$n" "psql -At, same SELECT" "$base" 2 \
            "$(figure seconds "$out")" "$depr_bench" balance.report "$depr_library"
        # The report by groups of the fixed assets, as the accounting form makes it: every one
        # of them has its row in the section of its group.
        fixed=$(psql_db -tAc "SELECT count(*) FROM \"Tavelon\" WHERE \"Kategoria\" = 'tavelon'")
        out=$(peak "$files/peak" "$depr_bench" balance.groups "$depr_library")
        checked balance.groups "$fixed" "$out"
        groups=$(figure seconds "$out")
        printf '%-22s %9s  ours %8.3f s  %s items in %s group sections  peak %6.0f MB  window after %.3f s\n' \
            balance.groups "$n" "$groups" "$fixed" "$(figure sections "$out")" \
            "$(calc "$(cat "$files/peak") / 1024")" "$(figure window_seconds "$out")"
        # "Anuluj" at a moment of the same report: at its first statements, halfway through its
        # rows, and near its end; how long the window takes to go after it said so (goal <=
        # 0.1 s), and the report to end (its statement cancelled on the server).
        for at in 0.05 "$(calc "$groups / 2")" "$(calc "$groups * 0.8")"; do
            out=$(TAVELON_BENCH_CANCEL_SECONDS=$at "$depr_bench" balance.groups "$depr_library")
            stopped=$(figure stopped_seconds "$out")
            if [ -z "$stopped" ]; then
                printf '%-22s %9s  the report ended before %s s\n' balance.cancel "$n" "$at"
                continue
            fi
            closed=$(figure closed_seconds "$out")
            printf '%-22s %9s  cancelled at %7.3f s  window gone %.3f s after (goal <= 0.1 s: %s)  report ended %.3f s after\n' \
                balance.cancel "$n" "$(figure cancelled_at "$out")" "$closed" \
                "$(verdict "$closed" 0.1)" "$stopped"
        done
        out=$(peak "$files/peak" "$root/scripts/lib/gui_display" 1280x800 \
            env TAVELON_BENCH_WINDOW=1 "$depr_bench" balance.shown "$depr_library")
        checked balance.shown "$n" "$out"
        shown_line "$n" "$out"
    fi

    # The send of the item base against psql's \copy of its columns.
    if wanted send; then
        out=$(peak "$files/peak" "$bench" stocktaking.send "$files/items.txt")
        checked stocktaking.send "$n" "$out"
        base=$(elapsed psql_db -c "\\copy (SELECT \"ID Przedmiotu\",\"Ozn Inwent\",\"Nazwa\",
            \"Budynek\",\"Pomieszczenie\",\"Dane Potwierdzone\" FROM \"Tavelon\")
            TO '$files/psql_items.txt'")
        scale_line stocktaking.send "$n" "$(figure seconds "$out")" "psql \\copy of the columns" \
            "$base" "$(cat "$files/peak")" 2
    fi

    # The send of a grid view that holds no location column (building and room linked into one
    # column), whose items the send joins to the register's fields, against psql's \copy of the
    # view's items joined to the register's sent columns; beside it, against psql's \copy of
    # the register's sent columns alone, which needs no join.
    if wanted sendview; then
        view_sql=$("$bench" stocktaking.send.view.statement)
        out=$(peak "$files/peak" "$bench" stocktaking.send.view "$files/items.txt")
        checked stocktaking.send.view "$n" "$out"
        ours=$(figure seconds "$out")
        base=$(elapsed psql_db -c "\\copy (SELECT t.\"ID Przedmiotu\",t.\"Ozn Inwent\",t.\"Nazwa\",
            t.\"Budynek\",t.\"Pomieszczenie\",t.\"Dane Potwierdzone\" FROM ($view_sql) AS v
            JOIN \"Tavelon\" AS t ON t.\"ID Przedmiotu\" = v.\"ID Przedmiotu\")
            TO '$files/psql_items.txt'")
        plain=$(elapsed psql_db -c "\\copy (SELECT \"ID Przedmiotu\",\"Ozn Inwent\",\"Nazwa\",
            \"Budynek\",\"Pomieszczenie\",\"Dane Potwierdzone\" FROM \"Tavelon\")
            TO '$files/psql_items.txt'")
        scale_line stocktaking.send.view "$n" "$ours" "psql \\copy of the view joined" "$base" \
            "$(cat "$files/peak")" 2 \
            "$(printf '   to the columns alone (%.3f s): %.2f' "$plain" "$(calc "$ours / $plain")")"
    fi

    # The receive of every item against the set-based UPDATE and history copy; the runs move
    # the items to different places.
    if wanted receive; then
        psql_db -c CHECKPOINT >/dev/null
        out=$(TAVELON_BENCH_RECEIVED=$n peak "$files/peak" "$bench" stocktaking.receive 1)
        checked stocktaking.receive "$n" "$out"
        ours=$(figure seconds "$out")
        ours_peak=$(cat "$files/peak")
        psql_db -c CHECKPOINT >/dev/null
        out=$(TAVELON_BENCH_RECEIVED=$n "$bench" stocktaking.set 2)
        checked stocktaking.set "$n" "$out"
        scale_line stocktaking.receive "$n" "$ours" "UPDATE … FROM VALUES + INSERT" \
            "$(figure seconds "$out")" "$ours_peak" 1.2
    fi

    # The export of bench_assets, then its import into an empty copy against psql's \copy.
    if wanted transfer; then
        psql_db -q -c "DROP TABLE IF EXISTS bench_import" \
            -c "CREATE TABLE bench_import (LIKE bench_assets)" >/dev/null
        out=$(peak "$files/peak" "$bench" export.text "$files/ours.txt")
        checked export.text "$n" "$out"
        base=$(elapsed psql_db -c "\\copy (SELECT * FROM bench_assets) TO '$files/psql.csv' CSV")
        scale_line export.text "$n" "$(figure seconds "$out")" "psql \\copy TO CSV" "$base" \
            "$(cat "$files/peak")" 1.5
        window_line export.text.window "$n" "psql \\copy TO CSV" "$base" 1.5 \
            "$(figure seconds "$out")" "$bench" export.text "$files/ours.txt"
        psql_db -q -c "CHECKPOINT" >/dev/null
        base=$(elapsed psql_db -c "\\copy bench_import FROM '$files/psql.csv' CSV")
        psql_db -q -c "TRUNCATE bench_import" -c "CHECKPOINT" >/dev/null
        out=$(peak "$files/peak" "$bench" import.text "$files/ours.txt")
        checked import.text "$n" "$out"
        scale_line import.text "$n" "$(figure seconds "$out")" "psql \\copy FROM CSV" "$base" \
            "$(cat "$files/peak")" 2
        psql_db -q -c "DROP TABLE bench_import" >/dev/null
    fi
    rm -f "$files"/*.txt "$files"/*.csv

    # The month's run over a register of mixed methods with the balance valuation (the last
    # path of a size: it fills the register anew), as the program runs it and with every item
    # line of the debug log written, against the server's own UPDATE plus INSERT … SELECT into
    # "Historia" of the same rows, each from the same compact table.
    if wanted depreciation; then
        fill_depreciation "$n"
        declare -A depr_scale=([run]="" [logged]="" [set_history]="")
        declare -A depr_cpu=([run]="" [logged]="")
        declare -A depr_peak=([run]=0 [logged]=0)
        for _ in $(seq "$depr_runs"); do
            for mode in run logged set_history; do
                reset_depreciation
                case $mode in
                run)
                    out=$(/usr/bin/time -f '%M %U %S' -o "$files/usage" \
                        "$depr_bench" depreciation.run "$depr_library")
                    ;;
                logged)
                    out=$(TAVELON_DEBUG_LOG=items /usr/bin/time -f '%M %U %S' \
                        -o "$files/usage" "$depr_bench" depreciation.run "$depr_library")
                    ;;
                set_history)
                    out=$("$depr_bench" depreciation.set_history "$depr_library")
                    ;;
                esac
                checked "depreciation.$mode" "$n" "$out"
                depr_scale[$mode]+="$(figure seconds "$out") "
                if [ "$mode" != set_history ]; then
                    read -r kb user system <"$files/usage"
                    depr_peak[$mode]=$kb
                    depr_cpu[$mode]+="$(calc "$user + $system") "
                fi
            done
        done
        # On a shared machine the processor time of our process moves less than the wall time.
        depr_base=$(median "${depr_scale[set_history]}")
        for mode in run logged; do
            name=depreciation goal=1.5
            if [ "$mode" = logged ]; then name=depreciation.logged goal=1.6; fi
            scale_line "$name" "$n" "$(median "${depr_scale[$mode]}")" \
                "UPDATE + INSERT … SELECT" "$depr_base" "${depr_peak[$mode]}" "$goal" \
                "$(printf '   median of %s, our processor time %.3f s' "$depr_runs" \
                    "$(median "${depr_cpu[$mode]}")")"
        done
    fi
done
