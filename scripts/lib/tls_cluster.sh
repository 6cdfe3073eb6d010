#!/usr/bin/env bash
# tls_cluster.sh make|remove <folder> [<source folder>]
# A cluster set up as an office's server is: TLS with a certificate of a CA of its own, logins
# over TCP only through hostssl with scram-sha-256 to the databases pg_hba.conf names, and the
# database loaded by scripts/office-database for a login role with a password. make writes into <folder>:
#   port          the loopback port it listens on
#   ca/root.crt   the CA certificate a workstation trusts (the server's is for "localhost")
#   password      the login role's password (mode 0600)
# The role is "tavelon_office", the database "tavelon"; the socket in <folder>/pg serves the
# administrator (trusted) only.
set -euo pipefail
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

action=$1
folder=$2
sockets=$folder/pg

case $action in
make)
    src=$3
    mkdir -p "$folder/ca"
    chmod 711 "$folder"
    (
        umask 077
        cd "$folder/ca"
        openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Tavelon test CA" \
            -keyout ca.key -out root.crt 2>/dev/null
        openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
            -keyout server.key -out server.csr 2>/dev/null
        printf 'subjectAltName = DNS:localhost, IP:127.0.0.1\n' >server.ext
        openssl x509 -req -in server.csr -CA root.crt -CAkey ca.key -CAcreateserial -days 2 \
            -extfile server.ext -out server.crt 2>/dev/null
        openssl rand -hex 12 >"$folder/password"
    )
    chmod 755 "$folder/ca"
    chmod 644 "$folder/ca/root.crt"
    mkdir -p "$sockets"
    chmod 700 "$sockets"
    if [ "$(id -u)" -eq 0 ]; then chown postgres: "$sockets"; fi
    cluster_init "$sockets/data"
    # The server's key and certificate in its data folder, which only the server's owner reads.
    cp "$folder/ca/server.key" "$folder/ca/server.crt" "$sockets/data/"
    chmod 600 "$sockets/data/server.key" "$sockets/data/server.crt"
    if [ "$(id -u)" -eq 0 ]; then chown postgres: "$sockets/data/server.key" "$sockets/data/server.crt"; fi
    rm -f "$folder"/ca/server.* "$folder"/ca/ca.* "$folder/ca/root.srl"
    cat >>"$sockets/data/postgresql.conf" <<CONF
ssl = on
password_encryption = scram-sha-256
CONF
    # As docs/installation.md has them: the program's database only, named (here also one the
    # office lists and has not made, "tavelon_archiwum").
    cat >"$sockets/data/pg_hba.conf" <<HBA
local all all trust
hostssl tavelon all 127.0.0.1/32 scram-sha-256
hostssl tavelon_archiwum all 127.0.0.1/32 scram-sha-256
HBA
    for _ in 1 2 3 4 5; do
        port=$(free_port)
        if cluster_start "$sockets/data" "$sockets" "$port" "$sockets/postgres.log"; then
            break
        fi
        port=
    done
    if [ -z "$port" ]; then
        cat "$sockets/postgres.log" >&2 || true
        exit 1
    fi
    echo "$port" >"$folder/port"
    TAVELON_ROLE_PASSWORD=$(cat "$folder/password") PGHOST=$sockets PGPORT=$port \
        PGUSER=$PG_SUPERUSER "$src/scripts/office-database" --role tavelon_office \
        --database tavelon >/dev/null
    ;;
remove)
    cluster_stop "$sockets/data"
    rm -rf "$folder"
    ;;
*)
    echo "tls_cluster.sh: unknown action $action" >&2
    exit 2
    ;;
esac
