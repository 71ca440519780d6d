# shellcheck shell=bash
# tools/lib/debian-source.sh — sourced by the scripts that build libraries from Debian's source
# packages for another target (the browser, Windows).
# debian_source SRC_DIR PACKAGE... unpacks each source package into SRC_DIR (kept when already
# there) with `apt-get source`. Where apt has no deb-src entry yet, one is added in
# /etc/apt/sources.list.d/kit-web-deb-src.{sources,list}, for the same archives and suites of this
# release as the binary entries. Nothing else is downloaded. Runs as root (or through sudo).
# source_dir SRC_DIR PACKAGE prints the unpacked tree's folder.

source_dir() { find "$1" -maxdepth 1 -type d -name "$2-[0-9]*" | sort | tail -n 1; }

debian_source() {
  local src="$1"
  shift
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  have_sources() {
    local records p
    records="$(apt-cache showsrc "$@" 2>/dev/null || true)"
    for p in "$@"; do [[ "$records" == *"Package: $p"$'\n'* ]] || return 1; done
  }
  if ! have_sources "$@"; then
    codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    [ -n "$codename" ] || { echo "cannot tell this system's release" >&2; exit 1; }
    # deb822 files: every "Types: deb" stanza whose suites belong to this release, as deb-src.
    shopt -s nullglob
    deb822=""
    for f in /etc/apt/sources.list.d/*.sources; do
      case "$f" in */kit-web-deb-src.sources) continue ;; esac
      deb822+="$(awk -v rel="$codename" '
        function flush() {
          if (types ~ /(^|[ \t])deb([ \t]|$)/ && suites ~ ("(^|[ \t])" rel "([ \t-]|$)") && enabled)
            printf "Types: deb-src\n%s\n", body
          types = ""; suites = ""; body = ""; enabled = 1
        }
        BEGIN { enabled = 1 }
        /^[ \t]*$/ { flush(); next }
        /^#/ { next }
        /^Types:/ { types = $0; sub(/^Types:[ \t]*/, "", types); next }
        /^Enabled:[ \t]*no/ { enabled = 0 }
        /^Suites:/ { suites = $0; sub(/^Suites:[ \t]*/, "", suites) }
        { body = body (body == "" ? "" : "\n") $0 }
        END { flush() }' "$f")"$'\n'
    done
    # one-line files: "deb [options] URI suite components" lines of this release, as deb-src.
    oneline=""
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      case "$f" in */kit-web-deb-src.list) continue ;; esac
      oneline+="$(awk -v rel="$codename" '
        $1 == "deb" { i = 2; if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
          if ($(i + 1) ~ ("^" rel "(-|$)")) { $1 = "deb-src"; print } }' "$f")"$'\n'
    done
    deb822="$(printf '%s' "$deb822" | sed '/./,$!d')"
    oneline="$(printf '%s' "$oneline" | sed '/^$/d')"
    [ -n "$deb822$oneline" ] || { echo "no apt entry for $codename to add deb-src for" >&2; exit 1; }
    # Separate stanzas by blank lines (each one ends where the next "Types:" begins).
    [ -z "$deb822" ] ||
      printf '%s\n' "$deb822" | awk 'NR > 1 && /^Types:/ { print "" } NF { print }' |
      $sudo tee /etc/apt/sources.list.d/kit-web-deb-src.sources >/dev/null
    [ -z "$oneline" ] || printf '%s\n' "$oneline" | $sudo tee /etc/apt/sources.list.d/kit-web-deb-src.list >/dev/null
    echo "Added deb-src entries for $codename; updating apt"
    $sudo apt-get update -qq
    have_sources "$@" || { echo "apt still has no source records for $*" >&2; exit 1; }
  fi

  mkdir -p "$src"
  local pkg
  for pkg in "$@"; do
    if [ -z "$(source_dir "$src" "$pkg")" ]; then
      # APT::Sandbox::User=root: the download lands in a folder the _apt user may not write.
      (cd "$src" && apt-get -q -o APT::Sandbox::User=root source "$pkg" >/dev/null)
    fi
    [ -n "$(source_dir "$src" "$pkg")" ] || { echo "apt-get source $pkg gave no source tree" >&2; return 1; }
  done
}
