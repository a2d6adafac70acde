#!/usr/bin/env bash
# The build's include check (cmake/CheckIncludes.cmake) on one-line sources: which includes of
# a subsystem half or a platform room pass and which fail the build.
set -uo pipefail
check=${1:?usage: tst_layerrules.sh path/to/CheckIncludes.cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
order="platform;core;ui;settings;tablefiles;medoc;dbserver;onec;selection;shell"
rooms="platform/base;platform/desktop;platform/automation"
failures=0

# expect  self  kind  include  [allowed rooms]
run() {
    local expect=$1 self=$2 kind=$3 header=$4 allowed=${5-}
    local source=$work/source.cpp config=$work/config.cmake stamp=$work/stamp
    printf '#include "%s"\n' "$header" > "$source"
    rm -f "$stamp"
    {
        echo "set(SELF $self)"
        echo "set(KIND $kind)"
        if [ -n "$allowed" ]; then
            echo "set(SUBSYSTEMS \"$rooms\")"
            echo "set(ALLOWED \"$allowed\")"
        else
            echo "set(SUBSYSTEMS \"$order\")"
        fi
        echo "set(FILES \"$source\")"
        echo "set(STAMP \"$stamp\")"
    } > "$config"
    local output got
    output=$(cmake -DCONFIG="$config" -P "$check" 2>&1)
    if [ $? -eq 0 ] && [ -e "$stamp" ]; then got=pass; else got=fail; fi
    if [ "$got" != "$expect" ]; then
        echo "FAIL: ${self}_${kind} including $header ${allowed:+(rooms $allowed)}: expected $expect, got $got"
        echo "$output" | sed 's/^/    /'
        failures=$((failures + 1))
    elif [ "$got" = fail ] && ! grep -q "$header" <<<"$output"; then
        echo "FAIL: the message does not name $header:"; echo "$output" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
}

run pass settings ops   settings/IniFile.h
run pass settings ops   ui/Interaction.h
run pass settings ops   platform/desktop/Desktop.h
run fail settings ops   medoc/MedocInstall.h
run fail settings ops   ui/forms/TFormMyDialog.h
run fail core     ops   app/Program.h
# A window uses its own folder's operations and lower ones, never a higher folder's.
run pass settings forms settings/SessionContext.h
run pass settings forms ui/forms/WidgetInteraction.h
run fail settings forms medoc/MedocInstall.h
run fail selection forms shell/AppContext.h
run pass dbserver forms medoc/forms/TFormSomething.h
run pass shell    forms selection/forms/TFormLoadFromIS.h
run fail medoc    forms dbserver/forms/TFormScanPort.h
run fail shell    forms app/Program.h
# Rooms of platform/: desktop and automation use base and never each other.
run pass platform desktop    platform/base/TamblinError.h "platform/desktop;platform/base"
run fail platform desktop    platform/automation/Automation.h "platform/desktop;platform/base"
run fail platform automation platform/desktop/Desktop.h "platform/automation;platform/base"
run fail platform base       platform/desktop/Desktop.h "platform/base"
run pass platform base       platform/base/Secrets.h "platform/base"
# Headers outside the listed folders (Qt's, the system's, a stand-in's) are not the check's.
run pass platform base       sandbox/automation/AutomationServer.h "platform/base"
run pass medoc    ops        QtCore/QString

[ "$failures" -eq 0 ] && echo "all include rules hold"
exit $((failures > 0))
