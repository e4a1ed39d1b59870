#!/bin/sh
# Stops itself with its pipes open.
echo $$ >> "$VOLMIRA_FAKE_GROUPS"
cat > /dev/null
kill -STOP $$
