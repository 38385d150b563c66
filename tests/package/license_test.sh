#!/usr/bin/env bash
# The LICENSE at the root says what packaging/copyright says: its licence's text, word for word,
# and its copyright line.
# Usage: license_test.sh SOURCE_DIR
set -euo pipefail
copyright="$1/packaging/copyright"; license="$1/LICENSE"
fail() { echo "FAIL: $*" >&2; exit 1; }
name="$(sed -n 's/^License: //p' "$copyright" | head -n 1)"
holder="$(sed -n 's/^Copyright: //p' "$copyright" | head -n 1)"
[ "$(head -n 1 "$license")" = "$name License" ] || fail "LICENSE is not the $name licence of packaging/copyright"
grep -qx "Copyright (c) $holder" "$license" || fail "LICENSE does not name $holder"
# The licence's text in the copyright file: the indented lines after "License:", " ." a blank line.
words() { tr -s ' \n' '\n\n' | grep -v '^$'; }
diff <(sed -n '/^License: /,/^[^ ]/p' "$copyright" | sed '1d' | grep '^ ' | sed 's/^ \.$//; s/^ //' | words) \
  <(sed '1,/^Copyright/d' "$license" | words) >/dev/null || fail "LICENSE and packaging/copyright give other texts"
echo "LICENSE is packaging/copyright's $name licence of $holder"
