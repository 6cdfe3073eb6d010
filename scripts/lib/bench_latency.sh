# shellcheck shell=bash
# scripts/bench --latency MS[,MS…]: what a user does, timed across a network of that round-trip
# time. The bench's cluster takes TLS connections from a login role with a password (scram),
# as an office server does; the programs reach it through the bench's delaying relay
# (latency_proxy.py), which counts the round trips. Each path runs TAVELON_BENCH_RUNS times
# (3 unless set) at each round-trip time, the median printed; the register holds
# TAVELON_BENCH_ASSETS assets (10,000 unless set). Sourced by scripts/bench once its cluster
# runs: needs psql_db, calc, figure, median, verdict, $bench, $build, $work, $root, $sockets,
# $port and $latencies.
# TAVELON_BENCH_VIEWS=N gives the register N saved views first (none unless set).
# TAVELON_BENCH_PATHS chooses among the runs: start view.program view.library settings
# relocation history register.read refresh depreciation export.text stocktaking.send (all unless
# set).
# TAVELON_BENCH_STATEMENTS=1 also logs every statement of the office role (log_statement=all)
# and prints, after the table, the statements of each path's first run
# (latency_statements.py).

assets=${TAVELON_BENCH_ASSETS:-10000}
latency_runs=${TAVELON_BENCH_RUNS:-3}
latency_bench=$build/bin/tavelon_latency_bench
start_bench=$build/bin/tavelon_start_bench
wanted_paths=" ${TAVELON_BENCH_PATHS:-start view.program view.library settings relocation history register.read refresh depreciation export.text stocktaking.send} "
wanted() { [[ $wanted_paths == *" $1 "* ]]; }
depr_bench=$build/bin/tavelon_depreciation_bench
depr_library=$build/bin/libtavelon_ui.so
files=$work/files
mkdir -p -m 700 "$files"
# shellcheck source=bench_fill.sh
source "$root/scripts/lib/bench_fill.sh"

# TLS with a certificate of the bench's own, made for this run.
cert_dir=$sockets/data
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
    -keyout "$cert_dir/server.key" -out "$cert_dir/server.crt" 2>/dev/null
chmod 600 "$cert_dir/server.key"
if [ "$(id -u)" -eq 0 ]; then chown postgres: "$cert_dir/server.key" "$cert_dir/server.crt"; fi
psql_db -c "ALTER SYSTEM SET ssl = on" -c "SELECT pg_reload_conf()" >/dev/null
# The reload takes a moment to reach the server's processes.
for _ in $(seq 50); do
    [ "$(psql_db -tAc "SHOW ssl")" = on ] && break
    sleep 0.1
done

# A login role with a password, which may read and write every table, as an office's user.
role=bench_office
password=$(openssl rand -hex 24)
psql_db -c "CREATE ROLE $role LOGIN PASSWORD '$password'" \
    -c "GRANT pg_read_all_data, pg_write_all_data TO $role" >/dev/null
if [ "${TAVELON_BENCH_STATEMENTS:-0}" = 1 ]; then
    psql_db -c "ALTER ROLE $role SET log_statement = 'all'" \
        -c "ALTER SYSTEM SET log_line_prefix = '%n [%p] '" -c "SELECT pg_reload_conf()" \
        >/dev/null
fi
# The password reaches the driver from a password file of the run's own, never from a data
# source or a command line.
export PGPASSFILE=$work/pgpass
(
    umask 077
    echo "127.0.0.1:*:tavelon:$role:$password" >"$PGPASSFILE"
)

# The relay between the programs and the server.
proxy_control=$work/proxy.sock
python3 "$root/scripts/lib/latency_proxy.py" --target "127.0.0.1:$port" \
    --control "$proxy_control" --port-file "$work/proxy.port" &
proxy_pid=$!
trap 'kill "$proxy_pid" 2>/dev/null || true; cluster_stop "$work/pg/data"; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [ -s "$work/proxy.port" ] && break
    sleep 0.1
done
proxy_port=$(cat "$work/proxy.port")
proxy() {
    python3 - "$proxy_control" "$1" <<'PY'
import socket, sys
with socket.socket(socket.AF_UNIX) as s:
    s.connect(sys.argv[1])
    s.sendall((sys.argv[2] + "\n").encode())
    print(s.makefile().readline().strip())
PY
}

# The data source across the relay: TCP, TLS required, the office role.
write_odbc_files "$work/odbc-office" 127.0.0.1 "$proxy_port" ""
sed -i "s/^Username = .*/Username = $role/" "$work/odbc-office/odbc.ini"
printf 'SSLmode = require\n' >>"$work/odbc-office/odbc.ini"
office() {
    ODBCSYSINI=$work/odbc-office ODBCINI=$work/odbc-office/odbc.ini \
        TAVELON_BENCH_PROXY=$proxy_control "$@"
}
if [ "$(office psql "host=127.0.0.1 port=$proxy_port dbname=tavelon user=$role sslmode=require" \
    -XtAc "SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")" != t ]; then
    echo "bench: the office role's connection through the relay is not TLS" >&2
    exit 1
fi

# Every one-at-a-time path reads and writes the same rows of settings and views in every run.
psql_db -c "DELETE FROM \"_VIEWS\"" >/dev/null
# The program's start checks for updates over the Internet when the setting asks for it; the
# bench times what the start asks of its server.
psql_db -c "UPDATE \"_SETTINGS\" SET \"Value\" = '0' WHERE \"Section\" = 'Other'
            AND \"Key\" = 'CheckUpdates'" >/dev/null
# TAVELON_BENCH_VIEWS=N: the register has N saved views, each of every column as the
# program's view manager saves one (the first saved by it, the rest its copies under other
# names), as a workstation where users saved many.
saved_views=${TAVELON_BENCH_VIEWS:-0}
if [ "$saved_views" -gt 0 ]; then
    fill_scale "$assets"
    office "$latency_bench" view.program >/dev/null
    psql_db -c "INSERT INTO \"_VIEWS\" SELECT 'Tavelon#Widok ' || v, \"Key\", \"Value\"
                FROM \"_VIEWS\", generate_series(2, $saved_views) AS v
                WHERE \"Section\" = 'Tavelon#Widok ławy'" >/dev/null
fi
echo "bench: latency run, $assets assets, $saved_views saved views, TLS (sslmode=require) and scram-sha-256 through the" \
    "bench's relay, $latency_runs runs of each path per round-trip time, medians"

# The program's own start (tavelon_start_bench: bin/tavelon's main and a watcher that answers
# the login) on a display of its own with a window manager, with folders of its own for what
# the program keeps between starts (the window's place, the instance lock, the debug log). The
# launch is taken by the shell that starts it, after the display is up.
program_home=$work/program-home
mkdir -m 700 "$program_home"
mkdir "$program_home/config" "$program_home/state" "$program_home/runtime"
start_program() {
    # shellcheck disable=SC2016 # the launch is taken by the inner shell, not this one
    office env HOME="$program_home" XDG_CONFIG_HOME="$program_home/config" \
        XDG_STATE_HOME="$program_home/state" XDG_RUNTIME_DIR="$program_home/runtime" \
        "$root/scripts/lib/gui_display" 1280x800 \
        bash -c 'TAVELON_BENCH_LAUNCHED=$EPOCHREALTIME exec "$@"' start "$start_bench"
}

declare -A lat_seconds=() lat_trips=() lat_connections=() lat_down=()
# keep_lines <ms> <output>: the figures of each "path=" line of a run.
keep_lines() {
    local ms=$1 line path
    echo "$2" >>"$work/paths.out"
    while IFS= read -r line; do
        path=$(figure path "$line")
        [ -n "$path" ] || continue
        lat_seconds[$path@$ms]+="$(figure seconds "$line") "
        lat_trips[$path@$ms]+="$(figure round_trips "$line") "
        lat_connections[$path@$ms]+="$(figure connections "$line") "
        lat_down[$path@$ms]+="$(figure bytes_down "$line") "
    done <<<"$2"
}
# bulk <path name> <wanted rows> <command…>: one run of a bulk mode, named as a path.
bulk() {
    local name=$1 rows=$2 out began=$EPOCHREALTIME
    shift 2
    out=$(office "$@")
    if [ "$(figure rows "$out")" != "$rows" ]; then
        echo "bench: $name handled $(figure rows "$out") rows, not $rows" >&2
        exit 1
    fi
    # The whole process's time, its connection included, for finding its statements.
    echo "path=$name $out began=$began ended=$EPOCHREALTIME"
}

paths_one="start.login start.rows start.whole start view.program view.library settings.open
    settings.ok_unchanged settings.ok_one_change relocation.open relocation.ok history.first
    history.again"
paths_bulk="register.read depreciation export.text stocktaking.send"
# The refresh button's lines, each against the whole read of the same run (refresh.whole).
paths_refresh="refresh.whole refresh.nothing refresh.one refresh.thousand"
IFS=, read -r -a latency_list <<<"$latencies"
for ms in "${latency_list[@]}"; do
    proxy "delay $ms" >/dev/null
    for _ in $(seq "$latency_runs"); do
        # Filled anew before each run: the one-at-a-time paths meet a register no one has just
        # changed whole (after the previous run's month every row is new to a reader, so that a
        # relocation's refresh rightly reads the register again).
        fill_scale "$assets"
        # Each run's output taken apart only once it ended well: a failed run stops the bench.
        if wanted start; then
            out=$(start_program)
            shown=$(figure rows "$(grep '^path=start ' <<<"$out")")
            if [ "${shown:-0}" -le 0 ]; then
                echo "bench: the program's start showed no rows" >&2
                exit 1
            fi
            keep_lines "$ms" "$out"
        fi
        for path in view.program view.library settings relocation history register.read refresh; do
            wanted "$path" || continue
            # The register's statistics as the server's autovacuum keeps them, not those of
            # whatever it analysed before the fill.
            [ "$path" != refresh ] || psql_db -qc 'ANALYZE "Tavelon"'
            out=$(office "$latency_bench" "$path")
            keep_lines "$ms" "$out"
        done
        # The month's run books the month due on the register as filled: the relocation above
        # left an asset's new version unconfirmed.
        if wanted depreciation; then
            fill_scale "$assets"
            out=$(bulk depreciation "$assets" "$depr_bench" depreciation.run "$depr_library")
            keep_lines "$ms" "$out"
        fi
        if wanted export.text; then
            out=$(bulk export.text "$assets" "$bench" export.text "$files/ours.txt")
            keep_lines "$ms" "$out"
        fi
        if wanted stocktaking.send; then
            out=$(bulk stocktaking.send "$assets" "$bench" stocktaking.send "$files/items.txt")
            keep_lines "$ms" "$out"
        fi
    done
done

# One line per path and round-trip time; the goals at 20 ms: a path of one thing at a time at
# most 20 round trips and 1 s, the start to the register's first rows at most 3 s, a bulk path
# within 1.5 times its time at 0 ms.
echo
printf '%-24s %8s %11s %9s %12s %10s  %s\n' path rtt_ms round_trips seconds connections \
    kb_down goal
for path in $paths_one $paths_bulk $paths_refresh; do
    for ms in "${latency_list[@]}"; do
        # A path left out by TAVELON_BENCH_PATHS has no line.
        [ -n "${lat_seconds[$path@$ms]:-}" ] || continue
        seconds=$(median "${lat_seconds[$path@$ms]:-}")
        trips=$(median "${lat_trips[$path@$ms]:-}")
        connections=$(median "${lat_connections[$path@$ms]:-}")
        kb_down=$(calc "sprintf(\"%.1f\", $(median "${lat_down[$path@$ms]:-}") / 1024)")
        goal=""
        case " $paths_refresh " in
        *" $path "*)
            if [ "$path" != refresh.whole ] && [ -n "${lat_seconds[refresh.whole@$ms]:-}" ]; then
                ratio=$(calc "$seconds / $(median "${lat_seconds[refresh.whole@$ms]}")")
                goal="to refresh.whole $(printf '%.3f' "$ratio")"
            fi
            ;;
        esac
        if [ "$ms" = 20 ] && [ -z "$goal" ]; then
            case " $paths_bulk " in
            *" $path "*)
                if [ -n "${lat_seconds[$path@0]:-}" ]; then
                    ratio=$(calc "$seconds / $(median "${lat_seconds[$path@0]}")")
                    goal="to 0 ms $(printf '%.2f' "$ratio") (goal <= 1.5: $(verdict "$ratio" 1.5))"
                else
                    goal="(no run at 0 ms to compare with)"
                fi
                ;;
            *)
                if [ "$path" = start ]; then
                    goal="launch to first rows (goal <= 3 s: $(verdict "$seconds" 3), <= 60 round trips: $(verdict "$trips" 60))"
                elif [ "$path" = start.login ]; then
                    goal="launch to login window (goal <= 2 s: $(verdict "$seconds" 2))"
                elif [ "$path" = start.rows ]; then
                    goal="login to first rows"
                elif [ "$path" = start.whole ]; then
                    goal="login to the whole register read"
                else
                    goal="goal <= 20 round trips: $(verdict "$trips" 20), <= 1 s: $(verdict "$seconds" 1)"
                fi
                ;;
            esac
        fi
        printf '%-24s %8s %11s %9.3f %12s %10s  %s\n' "$path" "$ms" "$trips" "$seconds" \
            "$connections" "$kb_down" "$goal"
    done
done
if [ "${TAVELON_BENCH_STATEMENTS:-0}" = 1 ]; then
    echo
    echo "bench: the statements of each path's first run (the server's log, log_statement=all)"
    python3 "$root/scripts/lib/latency_statements.py" "$work/paths.out" "$sockets/postgres.log"
    # Kept beside the bench's build for a closer look.
    cp "$work/paths.out" "$build/latency-paths.txt"
    cp "$sockets/postgres.log" "$build/latency-statements.log"
fi
