#!/bin/sh
# Closes both pipes and sleeps: no end of file tells the parent anything.
echo $$ >> "$VOLMIRA_FAKE_GROUPS"
exec > /dev/null 2>&1
sleep 60
