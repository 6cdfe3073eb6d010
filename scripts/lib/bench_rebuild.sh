# shellcheck shell=bash
# scripts/bench --rebuild: what a developer waits for after changing one product file. A build
# folder configured as scripts/test configures it (TAVELON_REBUILD_BUILD_DIR, default
# build-rebuild/) is built whole, then for one file of each room the file is touched and the
# build timed at -j3 with the compiler cache off, so the touched batch is really compiled.
# Best and median of TAVELON_REBUILD_RUNS runs (default 3): other work on the machine only ever
# makes a run slower. Goal: at most 5 s each. Sourced by scripts/bench; needs $root.

rebuild_build=${TAVELON_REBUILD_BUILD_DIR:-$root/build-rebuild}
rebuild_runs=${TAVELON_REBUILD_RUNS:-3}
rebuild_jobs=3
# One file of each room, the platform's, the framework's, the dialog library's and the program's.
rebuild_files=${TAVELON_REBUILD_FILES:-platform/polish_date.cpp Kestrel/KestrelBase/tstrings.cpp
ui/reports/report_paging.cpp main/register/money.cpp}

if [ "${TAVELON_BENCH_BUILT:-0}" != 1 ]; then
    configure_and_build "$root" "$rebuild_build" -DTAVELON_WARNINGS_AS_ERRORS=ON >/dev/null
fi
# Whatever an earlier edit left to do is done before the clock starts.
ninja -C "$rebuild_build" >/dev/null

rebuild_calc() { awk "BEGIN { print $1 }"; }

# The seconds the build's steps took by kind, from the lines ninja logged for this run (those
# after line <from> of .ninja_log): "<compile s> <link s>".
rebuild_step_seconds() {
    tail -n +"$(($1 + 1))" "$rebuild_build/.ninja_log" |
        awk -F'\t' '!/^#/ { s = ($2 - $1) / 1000
                            if ($4 ~ /\.o$/) c += s; else if ($4 ~ /\.(so|a)$|^bin\//) l += s }
                    END { printf "%.1f %.1f\n", c, l }'
}

echo "bench: rebuild of one touched file at -j$rebuild_jobs in $rebuild_build, compiler cache off," \
    "best and median of $rebuild_runs runs; load average $(cut -d' ' -f1-3 /proc/loadavg)" \
    "on $(nproc) cores"
for file in $rebuild_files; do
    if [ ! -f "$root/$file" ]; then
        echo "bench: no $file in the tree" >&2
        exit 1
    fi
    times=() steps=0 links=0 compile=0 link=0
    for _ in $(seq "$rebuild_runs"); do
        touch "$root/$file"
        logged=$(wc -l <"$rebuild_build/.ninja_log")
        start=$EPOCHREALTIME
        done_steps=$(CCACHE_DISABLE=1 ninja -C "$rebuild_build" -j"$rebuild_jobs")
        end=$EPOCHREALTIME
        # "[k/n] …" lines; the check of the globbed folders is "[0/…]" and no step.
        steps=$(sed -n 's|^\[[1-9][0-9]*/\([0-9]*\)\].*|\1|p' <<<"$done_steps" | tail -1)
        links=$(grep -c '\] Linking ' <<<"$done_steps" || true)
        times+=("$(rebuild_calc "$end - $start")")
        read -r compile link < <(rebuild_step_seconds "$logged")
    done
    sorted=$(printf '%s\n' "${times[@]}" | sort -g)
    best=$(head -1 <<<"$sorted")
    median=$(awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }' <<<"$sorted")
    verdict=MISSED
    if [ "$(rebuild_calc "($best <= 5) ? 1 : 0")" = 1 ]; then verdict=met; fi
    printf '%-22s %-36s best %6.2f s  median %6.2f s  %3d steps, %3d links (last run: compiles %.1f s, links %.1f s of work) (goal <= 5 s: %s)\n' \
        rebuild "$file" "$best" "$median" "$steps" "$links" "$compile" "$link" "$verdict"
done
