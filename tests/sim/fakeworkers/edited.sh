#!/bin/sh
# The real worker's reply, damaged by the sed program in VOLMIRA_FAKE_EDIT so
# that it still parses.
echo $$ >> "$VOLMIRA_FAKE_GROUPS"
"$VOLMIRA_FAKE_REAL" | sed -e "$VOLMIRA_FAKE_EDIT"
