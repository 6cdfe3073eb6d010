# Shared by scripts/test and scripts/run: build, private PostgreSQL cluster, ODBC files.
# shellcheck shell=bash

PG_BIN=/usr/lib/postgresql/15/bin
PG_SUPERUSER=tavelon

nproc_or_2() { nproc 2>/dev/null || echo 2; }

# configure_and_build <source folder> <build folder> [<cmake option>…]
# With options the build folder is configured again, so they hold for an existing one too.
configure_and_build() {
    local src=$1 build=$2
    shift 2
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    # Paths under the checkout are hashed relative to it, so another clone or worktree of the
    # same tree hits the same cache entries.
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$src}
    export CCACHE_NOHASHDIR=1
    # ccache needs a cache folder even where HOME is not set (some CI runners).
    if [ -z "${CCACHE_DIR:-}" ] && [ -z "${HOME:-}" ]; then
        export CCACHE_DIR=/tmp/tavelon-ccache-$(id -u)
    fi
    if [ ! -f "$build/build.ninja" ] || [ $# -gt 0 ]; then
        cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    fi
    # TAVELON_BUILD_TARGET builds one target and what it depends on; unset, everything.
    cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc_or_2)}" \
        ${TAVELON_BUILD_TARGET:+--target "$TAVELON_BUILD_TARGET"}
}

# sanitizer_environment <source folder>
# How the sanitizer build's programs report: every finding ends the program with a failure and
# a stack; leaks inside the system's libraries are suppressed (scripts/lib/lsan.supp), and the
# one undefined-behaviour check the web engine trips through the executable's copy of the
# standard library (scripts/lib/ubsan.supp).
sanitizer_environment() {
    # intercept_tls_get_addr=0: this compiler's runtime takes some thread-local blocks of
    # dlopen'ed libraries for an old glibc's layout, reads a wrong range from them, and its
    # leak check then dies at exit ("Tracer caught signal 11"). The blocks are still found as
    # heap memory reachable from the thread's own data.
    export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$1/scripts/lib/ubsan.supp
    export LSAN_OPTIONS=suppressions=$1/scripts/lib/lsan.supp:print_suppressions=0
}

# PostgreSQL refuses to run as root: as root, the cluster belongs to the postgres user.
cluster_owner() {
    if [ "$(id -u)" -eq 0 ]; then echo postgres; else id -un; fi
}

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

port_in_use() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

free_port() {
    local port
    for _ in $(seq 1 200); do
        port=$((20000 + RANDOM % 40000))
        if ! port_in_use "$port"; then
            echo "$port"
            return 0
        fi
    done
    echo "no free loopback port found" >&2
    return 1
}

# cluster_init <data folder> [<initdb option>…]
cluster_init() {
    local data=$1
    shift
    mkdir -p "$data"
    chmod 700 "$data"
    if [ "$(id -u)" -eq 0 ]; then chown postgres: "$data"; fi
    # Local socket connections are trusted (the socket folder is private); TCP needs a
    # password, and the superuser has none, so nobody logs in over the network.
    as_owner "$PG_BIN/initdb" -D "$data" -U "$PG_SUPERUSER" -E UTF8 "$@" \
        --locale=pl_PL.UTF-8 --lc-messages=C --text-search-config=simple \
        --auth-local=trust --auth-host=scram-sha-256 >/dev/null \
        2> >(grep -v 'text search configuration' >&2)
}

# cluster_start <data folder> <socket folder> <port> <log file> [<server options>]
cluster_start() {
    local data=$1 sockets=$2 port=$3 log=$4 options=${5:-}
    as_owner "$PG_BIN/pg_ctl" -D "$data" -l "$log" -w -t 60 \
        -o "-k $sockets -p $port -c listen_addresses=127.0.0.1${options:+ $options}" start >/dev/null
}

cluster_stop() {
    as_owner "$PG_BIN/pg_ctl" -D "$1" -m fast -w -t 60 stop >/dev/null 2>&1 || true
}

cluster_running() {
    as_owner "$PG_BIN/pg_ctl" -D "$1" status >/dev/null 2>&1
}

# The port a running cluster listens on (fourth line of postmaster.pid).
cluster_port() {
    sed -n 4p "$1/postmaster.pid"
}

# psql_admin <socket folder> <port> <database> [psql arguments…]
psql_admin() {
    local sockets=$1 port=$2 db=$3
    shift 3
    psql -X -q -v ON_ERROR_STOP=1 -h "$sockets" -p "$port" -U "$PG_SUPERUSER" -d "$db" "$@"
}

database_exists() {
    local sockets=$1 port=$2 name=$3
    [ "$(psql_admin "$sockets" "$port" postgres -tAc \
        "SELECT 1 FROM pg_database WHERE datname = '$name'")" = 1 ]
}

# table_exists <socket folder> <port> <database> <table>
table_exists() {
    local sockets=$1 port=$2 db=$3 table=$4
    [ "$(psql_admin "$sockets" "$port" "$db" -tAc \
        "SELECT 1 FROM pg_tables WHERE schemaname = current_schema() AND tablename = '$table'")" = 1 ]
}

# create_database <socket folder> <port> <name> <folder>…
# Creates the database and runs the .sql files of each folder in turn, each folder in file order.
# A file that fails drops the database again, so that no half-made one is taken for done.
create_database() {
    local sockets=$1 port=$2 name=$3 folder file
    shift 3
    psql_admin "$sockets" "$port" postgres -c "CREATE DATABASE \"$name\" ENCODING 'UTF8' TEMPLATE template0"
    for folder in "$@"; do
        for file in "$folder"/*.sql; do
            if ! psql_admin "$sockets" "$port" "$name" -f "$file"; then
                echo "could not apply $file to database \"$name\"" >&2
                psql_admin "$sockets" "$port" postgres -c "DROP DATABASE \"$name\"" || true
                return 1
            fi
        done
    done
}

psqlodbc_driver() {
    local f
    for f in /usr/lib/*/odbc/psqlodbcw.so /usr/lib/odbc/psqlodbcw.so; do
        [ -f "$f" ] && { echo "$f"; return 0; }
    done
    echo "the PostgreSQL ODBC Unicode driver (psqlodbcw.so) is not installed" >&2
    return 1
}

# write_odbc_files <folder> <socket folder> <port> <database>
# With an empty database name the data source names none: the driver takes PGDATABASE's.
# Writes odbcinst.ini and odbc.ini with the data source TAVELON; no password anywhere.
write_odbc_files() {
    local dir=$1 sockets=$2 port=$3 db=$4 driver
    driver=$(psqlodbc_driver)
    mkdir -p "$dir"
    chmod 700 "$dir"
    (
        umask 077
        cat >"$dir/odbcinst.ini" <<INI
[PostgreSQL Unicode]
Description = PostgreSQL ODBC driver (Unicode)
Driver = $driver
# The driver is thread-safe: let each connection work on its own.
Threading = 0
INI
        cat >"$dir/odbc.ini" <<INI
[TAVELON]
Description = Tavelon on PostgreSQL
Driver = PostgreSQL Unicode
Servername = $sockets
Port = $port${db:+
Database = $db}
Username = $PG_SUPERUSER
# Large results are read through a server cursor, a thousand rows at a time, so the driver
# never holds a whole result in memory beside the program's copy.
UseDeclareFetch = 1
Fetch = 1000
INI
    )
}

# cluster_make <socket folder> [<server options>]
# A new throw-away cluster in <socket folder>/data, started on a free port (set in port) with its
# socket and log in <socket folder>, with the server options given (-c name=value…). The folder
# holds its data, its log and its socket; it belongs to the owner. Its files are not flushed to
# disk once made: nothing of it is to outlive the machine's crash.
cluster_make() {
    local sockets=$1 options=${2:-}
    mkdir -p "$sockets"
    chmod 700 "$sockets"
    if [ "$(id -u)" -eq 0 ]; then chown postgres: "$sockets"; fi
    cluster_init "$sockets/data" --no-sync
    for _ in 1 2 3 4 5; do
        port=$(free_port)
        if cluster_start "$sockets/data" "$sockets" "$port" "$sockets/postgres.log" "$options"; then
            return 0
        fi
    done
    cat "$sockets/postgres.log" >&2 || true
    return 1
}

# start_private_cluster <label> <source folder>
# A throw-away cluster for one run: a fresh folder under /tmp (removed, the cluster stopped, when
# the shell exits), the database tavelon made from db/, and the data source TAVELON written and
# exported. Sets work, sockets and port.
start_private_cluster() {
    local label=$1 src=$2
    work=$(mktemp -d "/tmp/tavelon-$label.XXXXXX")
    chmod 711 "$work"
    trap 'cluster_stop "$work/pg/data"; rm -rf "$work"' EXIT
    trap 'exit 130' INT TERM
    sockets=$work/pg
    # Thrown away after the run, so nothing it holds needs to outlive a crash of the machine:
    # without fsync, the many databases the tests make and drop side by side wait on no disk
    # flushes (a checkpoint comes with each drop). A server stopped or killed still loses nothing.
    if ! cluster_make "$sockets" "-c fsync=off"; then
        echo "$label: the private PostgreSQL cluster did not start" >&2
        exit 1
    fi
    create_database "$sockets" "$port" tavelon "$src/db"
    # The data source names no database: PGDATABASE chooses it, so a test may point the program's
    # plain "TAVELON" at its own database at any time (the driver manager reads its files once).
    write_odbc_files "$work/odbc" "$sockets" "$port" ""
    export PGDATABASE=tavelon
    export ODBCSYSINI=$work/odbc
    export ODBCINI=$work/odbc/odbc.ini
}
