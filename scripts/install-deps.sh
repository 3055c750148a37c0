#!/usr/bin/env bash
# Installs every Debian 12 package querylathe needs and prepares the MariaDB server headers.
# Run as root. Idempotent: a second run only checks what is already there.
set -euo pipefail

MARIADB_VERSION='1:10.11.18-0+deb12u1'
MARIADB_UPSTREAM='10.11.18'
HEADER_TREE="${QUERYLATHE_MARIADB_TREE:-/usr/local/share/querylathe/mariadb-server-$MARIADB_UPSTREAM}"

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps.sh must run as root" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive

packages=(
  build-essential cmake pkg-config git python3 tzdata ca-certificates clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libbson-dev libmongoc-dev libssl-dev zlib1g-dev
  libboost-dev libboost-program-options-dev libboost-filesystem-dev libboost-system-dev
  libboost-date-time-dev
  libeasyloggingpp-dev libhowardhinnant-date-dev liburiparser-dev libedit-dev
  python3-sqlalchemy python3-pymysql
)
# mariadb-server-core gives the differential test its private server (mariadbd).
mariadb_packages=(libmariadbd-dev libmariadbd19 libmariadb-dev libmariadb3 mariadb-common
                  mariadb-client mariadb-client-core mariadb-server-core)

installed_version() { dpkg-query -W -f='${Status} ${Version}' "$1" 2>/dev/null | sed -nE 's/^(install|hold) ok installed //p'; }

missing=()
for p in "${packages[@]}"; do [ -n "$(installed_version "$p")" ] || missing+=("$p"); done
for p in "${mariadb_packages[@]}"; do [ "$(installed_version "$p")" = "$MARIADB_VERSION" ] || missing+=("$p"); done

if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  apt-mark unhold "${mariadb_packages[@]}" >/dev/null 2>&1 || true
  pinned=()
  for p in "${mariadb_packages[@]}"; do pinned+=("$p=$MARIADB_VERSION"); done
  apt-get install -y --no-install-recommends --allow-downgrades "${packages[@]}" "${pinned[@]}"
fi
# The embedded library, its headers and the source tree below must stay at one version.
apt-mark hold "${mariadb_packages[@]}" >/dev/null

if ! grep -qE 'MYSQL_VERSION_ID[[:space:]]+101118' /usr/include/mariadb/server/mysql_version.h; then
  echo "libmariadbd-dev is not $MARIADB_UPSTREAM" >&2
  exit 1
fi

# Debian's libmariadbd-dev leaves out the server-internal headers that walking a parsed
# statement needs; take them from the source package of the same version.
if [ ! -f "$HEADER_TREE/.complete" ]; then
  if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
        > /etc/apt/sources.list.d/querylathe-src.sources
    else
      sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > /etc/apt/sources.list.d/querylathe-src.list
    fi
    apt-get update
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && apt-get source --download-only "mariadb=$MARIADB_VERSION" 2>&1 | grep -v unsandboxed || true)
  rm -rf "$HEADER_TREE"
  mkdir -p "$HEADER_TREE"
  tar -xzf "$work/mariadb_$MARIADB_UPSTREAM.orig.tar.gz" -C "$HEADER_TREE" --strip-components=1 --wildcards \
    "mariadb-$MARIADB_UPSTREAM/include/*.h" "mariadb-$MARIADB_UPSTREAM/include/probes_mysql_nodtrace.h.in" \
    "mariadb-$MARIADB_UPSTREAM/sql/*.h" "mariadb-$MARIADB_UPSTREAM/sql/yy_mariadb.hh" \
    "mariadb-$MARIADB_UPSTREAM/libmysqld/embedded_priv.h"
  mv "$HEADER_TREE/include/probes_mysql_nodtrace.h.in" "$HEADER_TREE/include/probes_mysql_nodtrace.h"
  touch "$HEADER_TREE/.complete"
fi
echo "dependencies ready (MariaDB headers in $HEADER_TREE)"
