#!/bin/sh
# Gives the real worker's reply, then exits leaving a child that holds the
# pipes open.
echo $$ >> "$VOLMIRA_FAKE_GROUPS"
"$VOLMIRA_FAKE_REAL"
status=$?
sleep 60 &
exit $status
