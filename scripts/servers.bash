# Sourced by scripts/test and scripts/bench: starts the local PostgreSQL cluster and MariaDB
# server and creates the test role/user and database "kvotest" (user kvo, password kvo).
#
#   start_postgresql && create_postgresql_objects   sets PG_PORT
#   start_mariadb && create_mariadb_objects         uses MARIADB_PORT
#
# Messages name the calling script ($SCRIPT_NAME, default the script's file name).
SCRIPT_NAME=${SCRIPT_NAME:-$(basename "$0")}

if [[ $(id -u) -eq 0 ]]; then
    sudo_cmd=()
else
    sudo_cmd=(sudo)
fi
as_root() { "${sudo_cmd[@]}" "$@"; }
as_postgres()
{
    if [[ $(id -u) -eq 0 ]]; then
        (cd / && runuser -u postgres -- "$@")
    else
        (cd / && sudo -u postgres "$@")
    fi
}

# ---- servers --------------------------------------------------------------------------------

PG_VERSION=""
PG_PORT=5432
MARIADB_PORT=3306

wait_until()
{
    local what=$1
    shift
    for _ in $(seq 1 60); do
        if "$@" >/dev/null 2>&1; then
            return 0
        fi
        sleep 1
    done
    echo "$SCRIPT_NAME: $what did not answer within 60 seconds" >&2
    return 1
}

start_postgresql()
{
    PG_VERSION=$(find /usr/lib/postgresql -mindepth 1 -maxdepth 1 -printf '%f\n' 2>/dev/null | sort -V | tail -n1)
    if [[ -z $PG_VERSION ]]; then
        echo "$SCRIPT_NAME: PostgreSQL is not installed" >&2
        return 1
    fi
    if [[ -z $(pg_lsclusters -h | awk -v v="$PG_VERSION" '$1 == v && $2 == "main"') ]]; then
        echo "creating PostgreSQL cluster $PG_VERSION/main"
        as_root pg_createcluster --locale C.UTF-8 "$PG_VERSION" main || return 1
    fi
    PG_PORT=$(pg_lsclusters -h | awk -v v="$PG_VERSION" '$1 == v && $2 == "main" { print $3 }')
    if as_root pg_ctlcluster "$PG_VERSION" main status >/dev/null 2>&1; then
        # A server left running across a package update would load the updated libraries (such as
        # plpgsql) into the old server program: restart it on the installed one.
        local running installed
        running=$(as_postgres psql -X -At -p "$PG_PORT" -c "SHOW server_version" 2>/dev/null | awk '{ print $1 }')
        installed=$("/usr/lib/postgresql/$PG_VERSION/bin/postgres" --version | awk '{ print $3 }')
        if [[ -n $running && $running != "$installed" ]]; then
            echo "restarting PostgreSQL $PG_VERSION/main ($running running, $installed installed)"
            as_root pg_ctlcluster "$PG_VERSION" main restart || return 1
        else
            echo "PostgreSQL $PG_VERSION/main is running (port $PG_PORT)"
        fi
    else
        echo "starting PostgreSQL $PG_VERSION/main (port $PG_PORT)"
        as_root pg_ctlcluster "$PG_VERSION" main start || return 1
    fi
    wait_until "PostgreSQL" pg_isready -q -h localhost -p "$PG_PORT"
}

mariadb_alive() { as_root mariadb-admin --connect-timeout=2 ping; }

start_mariadb()
{
    if mariadb_alive >/dev/null 2>&1; then
        echo "MariaDB is running"
    else
        echo "starting MariaDB"
        if command -v service >/dev/null 2>&1; then
            as_root service mariadb start
        else
            as_root /etc/init.d/mariadb start
        fi
    fi
    wait_until "MariaDB" mariadb_alive
}

psql_admin() { as_postgres psql -X -q -v ON_ERROR_STOP=1 -p "$PG_PORT" -d postgres "$@"; }

create_postgresql_objects()
{
    psql_admin <<'SQL' || return 1
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'kvo') THEN
        CREATE ROLE kvo;
    END IF;
END
$$;
ALTER ROLE kvo WITH LOGIN SUPERUSER PASSWORD 'kvo';
SQL
    if [[ -z $(psql_admin -At -c "SELECT 1 FROM pg_database WHERE datname = 'kvotest'") ]]; then
        psql_admin -c "CREATE DATABASE kvotest OWNER kvo ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8' TEMPLATE template0" || return 1
    fi
    local encoding
    encoding=$(psql_admin -At -c "SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname = 'kvotest'")
    if [[ $encoding != UTF8 ]]; then
        echo "$SCRIPT_NAME: warning: PostgreSQL database kvotest has encoding $encoding, not UTF8" >&2
    fi
    PGPASSWORD=kvo PGCONNECT_TIMEOUT=10 psql -X -q -At -h localhost -p "$PG_PORT" -U kvo -d kvotest \
        -c "SELECT 1" >/dev/null
}

create_mariadb_objects()
{
    as_root mariadb <<'SQL' || return 1
CREATE DATABASE IF NOT EXISTS kvotest CHARACTER SET utf8mb4;
CREATE USER IF NOT EXISTS 'kvo'@'localhost' IDENTIFIED BY 'kvo';
CREATE USER IF NOT EXISTS 'kvo'@'127.0.0.1' IDENTIFIED BY 'kvo';
ALTER USER 'kvo'@'localhost' IDENTIFIED BY 'kvo';
ALTER USER 'kvo'@'127.0.0.1' IDENTIFIED BY 'kvo';
GRANT ALL PRIVILEGES ON *.* TO 'kvo'@'localhost';
GRANT ALL PRIVILEGES ON *.* TO 'kvo'@'127.0.0.1';
SQL
    mariadb --connect-timeout=10 -h 127.0.0.1 -P "$MARIADB_PORT" -u kvo -pkvo kvotest -e "SELECT 1" >/dev/null
}


# ---- replicated MariaDB cluster (three nodes on 127.0.0.1) ---------------------------------
#
#   galera_start DIR        bootstraps node 1, joins nodes 2 and 3, creates user kvo and kvotest
#   galera_stop DIR         stops every node that runs
#   galera_node_start DIR N / galera_node_stop DIR N   one node (it rejoins the running cluster)
#   GALERA_URL              the several-host URL of the three nodes (set by galera_start)
#
# Node N listens for clients on 440N, for the cluster on 441N, takes incremental state on 442N
# and full state (rsync) on 443N. Its data, socket and log live in DIR/nodeN.
GALERA_PROVIDER=/usr/lib/galera/libgalera_smm.so
GALERA_URL="mariadb://kvo:kvo@127.0.0.1:4401,127.0.0.1:4402,127.0.0.1:4403/kvotest"

galera_available() { [[ -f $GALERA_PROVIDER ]] && command -v mariadbd >/dev/null && command -v rsync >/dev/null; }

galera_socket() { echo "$1/node$2/mysqld.sock"; }

galera_sql() { mariadb --no-defaults -S "$(galera_socket "$1" "$2")" -u root -N -B -e "$3"; }

galera_write_config()
{
    local dir=$1 n=$2
    local node="$dir/node$n"
    mkdir -p "$node"
    # The server and its state-transfer daemon run as mysql: rsync started by root would switch
    # to an unprivileged user that cannot write the data directory.
    chown mysql:mysql "$node"
    cat >"$node/my.cnf" <<CNF
[mysqld]
user=mysql
datadir=$node/data
socket=$node/mysqld.sock
pid-file=$node/mysqld.pid
log-error=$node/error.log
port=440$n
bind-address=127.0.0.1
skip-name-resolve
performance_schema=OFF
innodb_buffer_pool_size=32M
innodb_log_file_size=16M
binlog_format=ROW
default_storage_engine=InnoDB
innodb_autoinc_lock_mode=2
# every table needs a primary key on the cluster: a table created without one fails at once
innodb_force_primary_key=1
character_set_server=utf8mb4
wsrep_on=ON
wsrep_provider=$GALERA_PROVIDER
wsrep_cluster_name=kvo_test_cluster
wsrep_cluster_address=gcomm://127.0.0.1:4411,127.0.0.1:4412,127.0.0.1:4413
wsrep_node_name=node$n
wsrep_node_address=127.0.0.1
wsrep_provider_options="gmcast.listen_addr=tcp://127.0.0.1:441$n;ist.recv_addr=127.0.0.1:442$n;gcache.size=32M;pc.wait_prim_timeout=PT30S"
wsrep_sst_method=rsync
wsrep_sst_receive_address=127.0.0.1:443$n
CNF
}

galera_node_running() { [[ -S $(galera_socket "$1" "$2") ]] && galera_sql "$1" "$2" "SELECT 1" >/dev/null 2>&1; }

galera_node_synced()
{
    [[ $(galera_sql "$1" "$2" "SHOW STATUS LIKE 'wsrep_local_state_comment'" 2>/dev/null | cut -f2) == Synced ]]
}

# Starts node N; `new` bootstraps a new cluster with it.
galera_node_start()
{
    local dir=$1 n=$2 bootstrap=${3:-}
    local node="$dir/node$n"
    galera_node_running "$dir" "$n" && return 0
    [[ -f $node/my.cnf ]] || galera_write_config "$dir" "$n"
    if [[ ! -d $node/data/mysql ]]; then
        mariadb-install-db --defaults-file="$node/my.cnf" --user=mysql --skip-test-db \
            --auth-root-authentication-method=socket >"$node/install.log" 2>&1 || {
            echo "$SCRIPT_NAME: mariadb-install-db failed for node $n (see $node/install.log)" >&2
            return 1
        }
    fi
    local extra=()
    [[ $bootstrap == new ]] && extra=(--wsrep-new-cluster)
    mariadbd --defaults-file="$node/my.cnf" "${extra[@]}" >>"$node/stdout.log" 2>&1 &
    wait_until "cluster node $n" galera_node_synced "$dir" "$n" || {
        tail -n 20 "$node/error.log" >&2
        return 1
    }
}

galera_node_stop()
{
    local dir=$1 n=$2
    local pidfile="$dir/node$n/mysqld.pid"
    [[ -f $pidfile ]] || return 0
    local pid
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 60); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 1
    done
    kill -9 "$pid" 2>/dev/null || true
}

galera_start()
{
    local dir=$1
    if ! galera_available; then
        echo "$SCRIPT_NAME: galera-4 or rsync is missing; no replicated cluster" >&2
        return 1
    fi
    mkdir -p "$dir"
    local n running=0
    for n in 1 2 3; do
        galera_node_running "$dir" "$n" && running=1
    done
    if [[ $running -eq 0 ]]; then
        # A fresh cluster each time: old state would ask for a recovery first.
        rm -rf "$dir"/node1 "$dir"/node2 "$dir"/node3
        echo "starting the replicated MariaDB cluster in $dir"
        galera_node_start "$dir" 1 new || return 1
        galera_sql "$dir" 1 "
CREATE DATABASE IF NOT EXISTS kvotest CHARACTER SET utf8mb4;
CREATE USER IF NOT EXISTS 'kvo'@'127.0.0.1' IDENTIFIED BY 'kvo';
CREATE USER IF NOT EXISTS 'kvo'@'localhost' IDENTIFIED BY 'kvo';
GRANT ALL PRIVILEGES ON *.* TO 'kvo'@'127.0.0.1';
GRANT ALL PRIVILEGES ON *.* TO 'kvo'@'localhost';" || return 1
    fi
    for n in 2 3; do
        galera_node_start "$dir" "$n" || return 1
    done
    local size
    size=$(galera_sql "$dir" 1 "SHOW STATUS LIKE 'wsrep_cluster_size'" | cut -f2)
    echo "replicated MariaDB cluster: $size nodes on 127.0.0.1:4401-4403"
    [[ $size == 3 ]]
}

galera_stop()
{
    local dir=$1 n
    # The last node to stop is the one that can bootstrap the cluster again.
    for n in 3 2 1; do
        galera_node_stop "$dir" "$n"
    done
}

# ---- distributed PostgreSQL: a coordinator and two workers on 127.0.0.1 ---------------------
#
#   citus_start DIR   installs the extension when needed, starts the three nodes (5441 the
#                     coordinator, 5442 and 5443 the workers), creates kvo and kvotest on each
#                     and registers the workers; sets CITUS_URL
#   citus_stop DIR
#
# The extension comes ready-built from ../shared/engines/citus next to the project (its
# README); where that folder is absent, citus_available says so and the cluster is skipped.
CITUS_HOME=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/shared/engines/citus
CITUS_URL="postgresql://kvo:kvo@127.0.0.1:5441/kvotest"
CITUS_PG_BIN=/usr/lib/postgresql/15/bin

citus_available() { [[ -x $CITUS_HOME/install && -x $CITUS_PG_BIN/initdb ]]; }

citus_psql() { as_postgres psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$1" -d "${2:-postgres}" -At -c "$3"; }

citus_running() { as_postgres "$CITUS_PG_BIN/pg_ctl" -D "$1/node1" status >/dev/null 2>&1; }

citus_start()
{
    local dir=$1 n port
    if ! citus_available; then
        echo "$SCRIPT_NAME: $CITUS_HOME is absent; the distributed PostgreSQL tests are skipped" >&2
        return 2
    fi
    if [[ ! -f /usr/lib/postgresql/15/lib/citus.so ]]; then
        as_root "$CITUS_HOME/install" || return 1
    fi
    mkdir -p "$dir"
    chown postgres:postgres "$dir"
    for n in 1 2 3; do
        port=544$n
        if [[ ! -f $dir/node$n/PG_VERSION ]]; then
            as_postgres "$CITUS_PG_BIN/initdb" -D "$dir/node$n" -U postgres --auth=trust -E UTF8 \
                --locale=C.UTF-8 >"$dir/initdb$n.log" 2>&1 || {
                echo "$SCRIPT_NAME: initdb failed (see $dir/initdb$n.log)" >&2
                return 1
            }
            as_postgres tee -a "$dir/node$n/postgresql.conf" >/dev/null <<CONF
port = $port
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir/node$n'
shared_preload_libraries = 'citus'
shared_buffers = 32MB
max_connections = 60
fsync = off
CONF
        fi
        if ! as_postgres "$CITUS_PG_BIN/pg_ctl" -D "$dir/node$n" status >/dev/null 2>&1; then
            as_postgres "$CITUS_PG_BIN/pg_ctl" -D "$dir/node$n" -l "$dir/node$n.log" -w -t 60 start >/dev/null || {
                # The extension is built against one release's headers; one that does not load
                # into this server is a skip, not a failure of the project.
                if grep -q 'could not load library.*citus' "$dir/node$n.log"; then
                    echo "$SCRIPT_NAME: the Citus build in $CITUS_HOME does not load into $("$CITUS_PG_BIN/postgres" --version):" \
                        "$(grep -o 'undefined symbol: .*' "$dir/node$n.log" | tail -n 1); the distributed PostgreSQL tests are skipped" >&2
                    return 2
                fi
                tail -n 20 "$dir/node$n.log" >&2
                return 1
            }
        fi
        citus_psql "$port" postgres "DO \$\$ BEGIN
            IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'kvo') THEN CREATE ROLE kvo; END IF; END \$\$;
            ALTER ROLE kvo WITH LOGIN SUPERUSER PASSWORD 'kvo';" || return 1
        if [[ -z $(citus_psql "$port" postgres "SELECT 1 FROM pg_database WHERE datname = 'kvotest'") ]]; then
            citus_psql "$port" postgres "CREATE DATABASE kvotest OWNER kvo" || return 1
        fi
        citus_psql "$port" kvotest "CREATE EXTENSION IF NOT EXISTS citus" || return 1
    done
    if [[ -z $(citus_psql 5441 kvotest "SELECT 1 FROM pg_dist_node WHERE nodeport = 5443") ]]; then
        citus_psql 5441 kvotest "SELECT citus_set_coordinator_host('127.0.0.1', 5441);
            SELECT citus_add_node('127.0.0.1', 5442); SELECT citus_add_node('127.0.0.1', 5443);" >/dev/null || return 1
    fi
    echo "distributed PostgreSQL: coordinator 127.0.0.1:5441, workers 5442 and 5443"
}

citus_stop()
{
    local dir=$1 n
    for n in 3 2 1; do
        [[ -f $dir/node$n/PG_VERSION ]] && as_postgres "$CITUS_PG_BIN/pg_ctl" -D "$dir/node$n" -m fast -w stop >/dev/null 2>&1
    done
    return 0
}
