# What every script in this folder starts with, sourced as its first line after the shell options:
#   . "$(dirname "$0")/lib.sh"
# It sets no shell option itself (scripts/check-reliability counts failures and runs without -e).
#   root             the repository's top folder
#   say, die         a line on stderr that starts with the script's name; die then exits with 1
#   as_root          sets the array sudo to what runs a command as root (nothing for root)
#   install_missing  installs those of the Debian packages named that are not installed yet
#   project_version  the version CMakeLists.txt gives the project
#   release_argument reads "[--release CLONE]" and sets release to CLONE's full path, or to ""
# shellcheck shell=bash

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
script_name=$(basename "$0")

say() { echo "$script_name: $*" >&2; }
die() { say "$*"; exit 1; }

# Root needs nothing, anyone else sudo. Where sudo is missing the array still names it, and the
# status is 1, so a script that cannot go on without it can say what it was for.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    sudo=()
  else
    sudo=(sudo)
    command -v sudo >/dev/null 2>&1
  fi
}

# Asks apt for nothing that is already there. Everything it says goes to stderr: some callers' last
# line on stdout is their result.
install_missing() {
  local missing=() p sudo
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  as_root || die "missing packages (${missing[*]}) and no sudo to install them: run as root or install sudo."
  say "installing: ${missing[*]}"
  local start=$SECONDS
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
  say "packages installed in $((SECONDS - start)) s"
}

# The one place the version is written is the project line; the packages and the installer take it
# from there.
project_version() {
  sed -nE 's/^project\(VelmoraBoardTool VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt"
}

# The checks that can look at what a release built instead of building it themselves.
release_argument() {
  release=""
  case "${1:-}" in
    "") ;;
    --release) release=$(cd "${2:?--release needs the folder of a release}" && pwd) ;;
    *) echo "$script_name: unknown argument $1" >&2; exit 2 ;;
  esac
}
