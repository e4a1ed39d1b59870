#!/bin/sh
# Writes without end.
echo $$ >> "$VOLMIRA_FAKE_GROUPS"
cat > /dev/null
yes '[1.25, 2.5, 5.0, 10.0, 20.0, 40.0, 80.0, 160.0, 320.0, 640.0, 1280.0, 2560.0]'
