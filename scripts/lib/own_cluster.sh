#!/usr/bin/env bash
# own_cluster.sh make|start|stop|remove <folder> [<source folder>]
# A test program's own PostgreSQL cluster, which it may stop and start as a server restart
# would without disturbing any other test. make initialises and starts it in <folder>, makes the
# database tavelon from db/ and writes odbc.ini there with the data source TAVELON; start and
# stop keep its socket and port.
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

action=$1
folder=$2
sockets=$folder/pg
# Thrown away with the program's run: a stop or a kill of the server loses nothing without fsync,
# only a crash of the machine would.
options="-c fsync=off"

case $action in
make)
    src=$3
    mkdir -p "$folder"
    chmod 711 "$folder"
    cluster_make "$sockets" "$options"
    echo "$port" >"$folder/port"
    create_database "$sockets" "$port" tavelon "$src/db" >/dev/null
    write_odbc_files "$folder/odbc" "$sockets" "$port" tavelon
    ;;
start)
    cluster_start "$sockets/data" "$sockets" "$(cat "$folder/port")" "$sockets/postgres.log" \
        "$options"
    ;;
stop)
    as_owner "$PG_BIN/pg_ctl" -D "$sockets/data" -m fast -w -t 60 stop >/dev/null
    ;;
remove)
    cluster_stop "$sockets/data"
    rm -rf "$folder"
    ;;
*)
    echo "own_cluster.sh: unknown action $action" >&2
    exit 2
    ;;
esac
