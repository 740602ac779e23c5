#!/bin/sh
# fresh_corpus.sh: empties the folder a fuzz run writes its new inputs to, then runs the command,
# so that every test run starts from the kept corpus alone and does the same runs.
#
# Usage: fresh_corpus.sh FOLDER COMMAND [ARGUMENTS...]
dir=$1
shift
rm -rf "$dir" && mkdir -p "$dir" && exec "$@"
