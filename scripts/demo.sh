#!/usr/bin/env bash
# Runs the add-on on the sample project: start-up, then the menu commands that apply,
# printing the report window and what changed in the project.
set -euo pipefail
build="${1:-build}"
here="$(cd "$(dirname "$0")/.." && pwd)"
runner="$build/bin/quillmark"
# Kept after the demo, so the projects it wrote can be opened and run again.
work="$build/demo"
rm -rf "$work"
mkdir -p "$work"

# Runs the runner with --changes: its report window, then what changed value by value.
show() {
    "$runner" "$@" --changes >"$work/run.txt"
    grep '^Quillmark addon' "$work/run.txt" || true
    echo
    echo "== what changed =="
    grep -v '^Quillmark addon' "$work/run.txt"
}

echo "== the demo's projects and settings go to $work =="
echo
sample="$here/examples/sample.json"
echo "== quillmark on examples/sample.json: Sync all, Sync the selections, then W-1's mark edited while Track is on =="
show "$sample" --user-folder "$work" \
    --menu "Sync all" \
    --select W-1,W-2 --menu "Sync the selections" \
    --edit W-1 "Общие/Марка=НС-9" \
    --out "$work/after.json"

echo
echo "== Create subelements on examples/sample.json: the windows' rule, its rows placed from (10, 0) =="
show "$sample" --user-folder "$work" \
    --answer 1 --point 10,0 --menu "Create subelements" \
    --out "$work/spec.json" 2>"$work/spec-dialogs.txt"
echo
echo "== the summary =="
grep '^dialog' "$work/spec-dialogs.txt" | sed -n '/Created | Modified | Deleted/,$p'

echo
echo "== Process changes on layouts (RU_GOST), menu item 13: the report =="
show "$sample" --user-folder "$work" --menu 13 --out "$work/revision.json"

echo
echo "== Build profile along line (menu 16) on the railing Профиль@500@100 from its end (0, -10), then Align selected drawings (menu 17) DR-1 and DR-2 from (1, 1) =="
show "$sample" --user-folder "$work" \
    --select "Профиль@500@100" --point 0.2,-10 --menu 16 \
    --select DR-1,DR-2 --point 1,1 --menu 17 \
    --out "$work/profile.json" 2>"$work/profile-view.txt"

echo
echo "== Create finishing elements for the zones (menu item 15, answered \"Create finishes\") on examples/finishing.json: the report =="
finishing="$here/examples/finishing.json"
"$runner" "$finishing" --user-folder "$work" --out "$work/finishing-before.json" >/dev/null
show "$finishing" --user-folder "$work" --answer 2 --menu 15 --out "$work/finishing.json" 2>"$work/finishing-dialogs.txt"
echo
echo "== the start dialog's buttons: --answer N takes the button N =="
grep '^dialog' "$work/finishing-dialogs.txt"
echo
echo "== undone one step at a time: each --undo names its step; the last leaves the file as it was =="
undos=()
while "$runner" "$finishing" --user-folder "$work" --answer 2 --menu 15 "${undos[@]}" --undo \
        --out "$work/finishing-undone.json" >/dev/null 2>"$work/undo.txt"; do
    undos+=(--undo)
    grep '^undo:' "$work/undo.txt" | tail -n 1
done
# A failed run writes nothing: the file is the one after the last step that could be undone.
[ "${#undos[@]}" -gt 0 ] || cp "$work/finishing.json" "$work/finishing-undone.json"
if cmp -s "$work/finishing-before.json" "$work/finishing-undone.json"; then
    echo "after ${#undos[@]} undo step(s) the project is byte for byte as it was"
else
    echo "after ${#undos[@]} undo step(s) the project differs from the original:"
    diff -u "$work/finishing-before.json" "$work/finishing-undone.json" | tail -n +3
fi

echo
echo "== add-on commands through the host's JSON interface: Health, SetPropertyDescription, Spec =="
request() {  # NAME PARAMETERS: one request of the host's JSON interface
    printf '{"command":"API.ExecuteAddOnCommand","parameters":{"addOnCommandId":{"commandNamespace":"QuillmarkCommand","commandName":"%s"},"addOnCommandParameters":%s}}' "$1" "$2"
}
"$runner" "$sample" --user-folder "$work" \
    --request "$(request Health '{}')" \
    --request "$(request SetPropertyDescription '{"name":"Общие/Марка","description":"Марка элемента, задаётся запросом"}')" \
    --request "$(request Spec '{"placementPoint":{"x":10,"y":0}}')" \
    | grep '^{"succeeded"'

echo
echo "== the property palette: menu item 18, W-1 and W-2 selected, an idle event, then the page asks for the property list =="
"$runner" "$sample" --user-folder "$work" \
    --menu 18 --select W-1,W-2 --idle --js property GetPropertiesList 2>&1 \
    | grep -E '^(page|reply):'

echo
echo "== the palette pages in the light and dark theme: the property palette on examples/sample.json, W-1 and W-2"
echo "   selected, Monitor tab, large and at the 230 x 150 it opens with; the finishing palette's types tab on"
echo "   examples/finishing-palette.json with a profile open =="
QUILLMARK_RUNNER="$runner" QUILLMARK_FIXTURES_DIR="$here/tests/fixtures" \
    node "$here/tests/browser/screenshots.js" "$build/artifacts"

echo
echo "== the finishing palette on examples/finishing-palette.json: menu item 15 answered \"Configure\","
echo "   the zone inventory, then a profile made in C:\\Profiles and a type added to it =="
palette="$here/examples/finishing-palette.json"
files="$work/files"  # C:\Profiles is $files/C/Profiles
mkdir -p "$files/C/Profiles"
# Each reply is a JSON text the page receives as a string: shown as the text itself.
replies() { node -e '
    for (const line of require("fs").readFileSync(0, "utf8").split("\n"))
        if (line.startsWith("reply: ")) console.log("reply: " + JSON.parse(line.slice(7)));'; }
finish() { "$runner" "$palette" --user-folder "$work" --file-root "$files" --answer 1 --menu 15 "$@" 2>/dev/null; }
finish --js finish GetFinishZoneInventory \
    --js finish OpenFinishProfile '"{\"folder\":\"C:\\\\Profiles\",\"name\":\"demo.json\",\"create\":true}"' \
    --js finish AddFinishType --out "$work/palette-before.json" | replies | tee "$work/palette-replies.txt"
id="$(grep -o '"type":{"id":"[^"]*"' "$work/palette-replies.txt" | sed 's/.*"id":"//; s/"$//')"
kitchen='{"id":"'"$id"'","name":"Kitchen",'
kitchen+='"ceiling":{"type":"qlmrk ceil","plinth":"qlmrk cornice","heightMm":2600,"byZoneHeight":false},'
kitchen+='"aboveCeiling":{"type":"Paint"},"floor":{"type":"qlmrk floor","plinth":"qlmrk skirting"},'
kitchen+='"walls":{"finish":"Tile"},"columns":{"sameAsWalls":true,"finish":null},'
kitchen+='"wallBottom":{"finish":"Plaster","heightMm":900}}'
as_js_string() { node -e 'console.log(JSON.stringify(process.argv[1]))' "$1"; }
echo
echo "== the new type named Kitchen and given its finishes (SaveFinishType),"
echo "   then written into the zones named Kitchen (UpdateAllFinishZones) =="
finish --js finish OpenFinishProfile '"{\"folder\":\"C:\\\\Profiles\",\"name\":\"demo.json\",\"create\":false}"' \
    --js finish SaveFinishType "$(as_js_string "$kitchen")" \
    --js finish UpdateAllFinishZones '"{\"progressId\":\"demo\"}"' --out "$work/palette-after.json" \
    --changes >"$work/palette-run.txt"
replies <"$work/palette-run.txt"
echo
echo "== what changed: the zones' GDL parameters written =="
grep -v -e '^Quillmark addon' -e '^reply: ' "$work/palette-run.txt"
echo
echo "== the profile file C:\\Profiles\\demo.json =="
cat "$files/C/Profiles/demo.json"
echo

echo
echo "Ran: Sync all, Sync the selections, an edit, Create subelements and menu items 13, 16, 17 and 15, three add-on commands and both palettes; the projects they wrote are in $work."
echo "Pictures of both palettes in both themes: $build/artifacts/palette-light.png, palette-dark.png,"
echo "palette-small-light.png, palette-small-dark.png, finish-light.png, finish-dark.png."
echo "Read next: docs/rules.md to write rules, docs/finishing.md for zone finishing, docs/runner.md for every action of the runner."
