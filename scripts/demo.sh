#!/usr/bin/env bash
# Runs the add-on on the sample project: start-up, then the menu commands that apply,
# printing the report window and what changed in the project.
set -euo pipefail
build="${1:-build}"
here="$(cd "$(dirname "$0")/.." && pwd)"
runner="$build/bin/quillmark"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

sample="$here/examples/sample.json"
"$runner" "$sample" --user-folder "$work" --out "$work/before.json" >/dev/null

echo "== quillmark on examples/sample.json: Sync all, Sync the selections, then W-1's mark edited while Track is on =="
"$runner" "$sample" --user-folder "$work" \
    --menu "Sync all" \
    --select W-1,W-2 --menu "Sync the selections" \
    --edit W-1 "Общие/Марка=НС-9" \
    --summary --out "$work/after.json"

echo
echo "== settings file ($work/QuillmarkAddonConfig.json) =="
cat "$work/QuillmarkAddonConfig.json"
echo
echo
echo "== what changed in the project =="
if diff -u "$work/before.json" "$work/after.json" >"$work/changes.diff"; then
    echo "(nothing)"
else
    tail -n +3 "$work/changes.diff"
fi

echo
echo "== Create subelements on examples/sample.json: the windows' rule, its rows placed from (10, 0) =="
"$runner" "$sample" --user-folder "$work" \
    --answer 1 --point 10,0 --menu "Create subelements" \
    --out "$work/spec.json" 2>"$work/spec-dialogs.txt"
echo
echo "== the summary =="
grep '^dialog' "$work/spec-dialogs.txt" | sed -n '/Created | Modified | Deleted/,$p'
echo
echo "== the specification elements created =="
if diff -u "$work/before.json" "$work/spec.json" >"$work/spec.diff"; then
    echo "(nothing)"
else
    tail -n +3 "$work/spec.diff"
fi

echo
echo "== Process changes on layouts (RU_GOST), menu item 13: the report =="
"$runner" "$sample" --user-folder "$work" --menu 13 --out "$work/revision.json"
echo
echo "== the layout fields and marker parameters it wrote =="
if diff -u "$work/before.json" "$work/revision.json" >"$work/revision.diff"; then
    echo "(nothing)"
else
    tail -n +3 "$work/revision.diff"
fi

echo
echo "== Build profile along line (menu 16) on the railing Профиль@500@100 from its end (0, -10), then Align selected drawings (menu 17) DR-1 and DR-2 from (1, 1) =="
"$runner" "$sample" --user-folder "$work" \
    --select "Профиль@500@100" --point 0.2,-10 --menu 16 \
    --select DR-1,DR-2 --point 1,1 --menu 17 \
    --out "$work/profile.json" 2>&1 | grep -v '^view:'
echo
echo "== the 3D documents, their marks and the drawings moved =="
if diff -u "$work/before.json" "$work/profile.json" >"$work/profile.diff"; then
    echo "(nothing)"
else
    tail -n +3 "$work/profile.diff"
fi

echo
echo "== Create finishing elements for the zones (menu item 15, answered \"Create finishes\") on examples/finishing.json: the report =="
finishing="$here/examples/finishing.json"
"$runner" "$finishing" --user-folder "$work" --out "$work/finishing-before.json" >/dev/null
"$runner" "$finishing" --user-folder "$work" --answer 2 --menu 15 --out "$work/finishing.json" 2>/dev/null
echo
echo "== the finishing elements created and the zone results written =="
if diff -u "$work/finishing-before.json" "$work/finishing.json" >"$work/finishing.diff"; then
    echo "(nothing)"
else
    tail -n +3 "$work/finishing.diff"
fi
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
echo "   selected, Monitor tab; the finishing palette's types tab on examples/finishing-palette.json with a profile open =="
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
    --js finish UpdateAllFinishZones '"{\"progressId\":\"demo\"}"' --out "$work/palette-after.json" | replies
echo
echo "== the zones it changed: each GDL parameter written, before -> after =="
node -e '
    const fs = require("fs");
    const params = (file) => Object.fromEntries(JSON.parse(fs.readFileSync(file, "utf8")).elements
        .filter((e) => e.gdlParameters)
        .map((e) => [e.id + " " + e.guid, Object.fromEntries(e.gdlParameters.map((p) => [p.name, p.value]))]));
    const before = params(process.argv[1]), after = params(process.argv[2]);
    let changed = 0;
    for (const zone of Object.keys(after)) {
        for (const [name, value] of Object.entries(after[zone])) {
            if (JSON.stringify(value) === JSON.stringify(before[zone][name])) continue;
            const was = before[zone][name] === undefined ? "(empty)" : JSON.stringify(before[zone][name]);
            console.log(`${zone}  ${name}: ${was} -> ${JSON.stringify(value)}`);
            ++changed;
        }
    }
    if (changed === 0) console.log("(nothing)");' "$work/palette-before.json" "$work/palette-after.json"
echo
echo "== the profile file C:\\Profiles\\demo.json =="
cat "$files/C/Profiles/demo.json"
echo
