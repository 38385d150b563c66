#!/usr/bin/env bash
# The manual pages render without a warning, hold the sections a reader looks for, and give the
# synopsis that each tool's --help prints, word for word.
set -euo pipefail
source_dir="$1"
bin_dir="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }

render() { LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -E UTF-8 -l "$1" | col -bx; }

for page in "$source_dir"/docs/man/*.[16]; do
  name="$(basename "$page")"
  warnings="$(LC_ALL=C.UTF-8 groff -ww -z -man -t "$page" 2>&1)"
  [ -z "$warnings" ] || fail "$name: groff: $warnings"
  warnings="$(render "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "$name: man: $warnings"
  text="$(render "$page")"
  for section in NAME SYNOPSIS DESCRIPTION FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
    grep -q "^$section\$" <<<"$text" || fail "$name has no $section section"
  done
  for variable in DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_AUDIODRIVER; do
    grep -qw "$variable" <<<"$(sed -n '/^ENVIRONMENT$/,/^EXIT STATUS$/p' <<<"$text")" ||
      fail "$name: ENVIRONMENT does not name $variable"
  done
done

# A synopsis a reader sees whole in an 80-column terminal.
for page in "$source_dir"/docs/man/*.[16]; do
  wide="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" | col -bx | sed -n '/^SYNOPSIS$/,/^[A-Z]/p' |
    awk 'length($0) > 80')"
  [ -z "$wide" ] || fail "$(basename "$page"): SYNOPSIS lines wider than 80 columns:
$wide"
done

# The words of the SYNOPSIS section, and those of --help up to its first blank line less "usage:".
synopsis_words() { render "$1" | sed -n '/^SYNOPSIS$/,/^[A-Z]/p' | sed '1d;$d' | tr -s ' \n' '\n' | grep -v '^$'; }
help_words() { "$1" --help | sed '/^$/q' | sed 's/^usage://' | tr -s ' \n' '\n' | grep -v '^$'; }
for tool in zarizuda-assets zarizuda-capture; do
  difference="$(diff <(synopsis_words "$source_dir/docs/man/$tool.1") <(help_words "$bin_dir/$tool"))" ||
    fail "$tool --help and its manual page give different synopses:
$difference"
done
# The capture tool's --help gives every option of its manual's OPTIONS a line of its own, and no other.
manual_options() {
  sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$1" | grep -A1 '^\.TP' | grep '^\.B' |
    sed 's/\\-/-/g' | grep -o -- '--[a-z-]*' | sort
}
help_options() { "$1" --help | grep -o -- '^  --[a-z-]*' | sed 's/^  //' | sort; }
difference="$(diff <(manual_options "$source_dir/docs/man/zarizuda-capture.1") \
  <(help_options "$bin_dir/zarizuda-capture"))" ||
  fail "zarizuda-capture --help and the OPTIONS of its manual page list different options:
$difference"
for tool in zarizuda-assets zarizuda-capture; do
  version="$("$bin_dir/$tool" --version)"
  [[ "$version" =~ ^$tool\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$tool --version prints \"$version\""
done
# A command line a tool cannot run ends with the status 2 both manuals give it.
for tool in zarizuda-assets zarizuda-capture; do
  status=0; "$bin_dir/$tool" --no-such-option >/dev/null 2>&1 || status=$?
  [ "$status" = 2 ] || fail "$tool ends a usage error with status $status, not 2"
done
echo "3 manual pages render without warnings, their synopses in 80 columns; both tools' --help match them; the capture's --help lists the manual's options"
