#!/bin/sh
# Stands in for the game in the demo directory: the intro replaces itself by ./ruk at its end,
# and this shows that the hand-off happened and what it passed on.
echo "The game would start now."
echo "Arguments received: $#"
for argument in "$@"; do
    printf '"%s"\n' "$argument"
done
