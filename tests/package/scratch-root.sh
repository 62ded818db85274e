# What the package tests share (sourced by tests/package/test-deb.sh and
# test-deb-sql.sh from the top of the tree): counted problems, the project's
# version and the build's architecture, a package's control fields, and a
# scratch dpkg root with the files its packages must own.

problems=0
problem() { echo "FAIL: $*" >&2; problems=$((problems + 1)); }
section() { echo "== $*"; }
field() { dpkg-deb --field "$1" "$2"; }

version=$(sed -n 's/^project(Valutrix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

# scratch_root DIR: an empty dpkg database in DIR/root; sets `root` and
# `admin` (its database).
scratch_root() {
  root=$1/root
  admin=$root/var/lib/dpkg
  mkdir -p "$admin/info" "$admin/updates"
  : >"$admin/status"
}

# dpkg on the scratch root. Its database has none of the libraries, so
# dependencies cannot be met there; --path-include re-admits any path that
# the machine's dpkg configuration excludes (minimal images leave out manual
# pages); and a scratch root needs no superuser, so the tests run as any user.
dpkg_root() {
  dpkg --root="$root" --log="$scratch/dpkg.log" --force-depends --force-not-root \
       --path-include='*' "$@"
}

# dpkg_root_install DEB...: the packages installed into the scratch root.
dpkg_root_install() {
  dpkg_root --install "$@" >"$scratch/install.log" 2>&1 || {
    cat "$scratch/install.log" >&2
    problem "dpkg could not install the packages"
  }
}

# check_owned "PACKAGE PATH"...: each PATH is a file of the scratch root
# that PACKAGE owns.
check_owned() {
  local entry pkg path owner
  for entry in "$@"; do
    pkg=${entry%% *}
    path=${entry#* }
    if [ ! -f "$root/$path" ]; then
      problem "not installed: /$path"
      continue
    fi
    owner=$(dpkg-query --admindir="$admin" -S "/$path" 2>/dev/null | cut -d: -f1 || true)
    [ "$owner" = "$pkg" ] || problem "/$path belongs to '${owner}', expected $pkg"
  done
}

# dpkg_root_purge PACKAGE...: the packages purged from the scratch root.
dpkg_root_purge() {
  dpkg_root --purge "$@" >"$scratch/purge.log" 2>&1 || {
    cat "$scratch/purge.log" >&2
    problem "dpkg could not purge the packages"
  }
}

# After the purge, nothing may be left in the scratch root outside dpkg's
# own folders.
check_nothing_left() {
  local left
  left=$(cd "$root" && find . -mindepth 1 -path ./var -prune -o -print)
  [ -z "$left" ] || problem "the purge left behind:"$'\n'"$left"
}
