/*
 * Turns the parameters read from a zone into the fields of its room, and those of an opening into
 * its reveal. Each step looks its entries up by name in a filled copy of the parameter map, and an
 * entry that was not found leaves the room's field as it was. Material names are resolved through
 * a memo that the caller shares between rooms. The wall bands come last, because they rework the
 * heights that an earlier step has just stored.
 */
#include "roombook/collect/ZoneParams.hpp"

#include <algorithm>
#include <cmath>

#include "API/Attributes.hpp"
#include "CommonFunction.hpp"
#include "PropertyCache.hpp"
#include "Reporter.hpp"
#include "ResourceIds.hpp"

namespace Roombook {

namespace {

// Halves round away from zero: 2.7004 gives 2.7 and 2.6996 gives 2.7. A value that is not finite
// stays so.
double RoundToMillimetre(double value) { return std::round(value * 1000.0) / 1000.0; }

// The two words of finish types, lower case.
struct TypeWords {
    // The language offset the words were read for, -1 before the first read.
    Int32 languageOffset = -1;
    GS::UniString notSet;
    GS::UniString byType;
};

// Read once per process: the host's language never changes while it runs. A test host may switch
// it, so another language reads them again.
const TypeWords& GetTypeWords()
{
    // All callers share this one object, so a reference taken earlier shows the new words after a
    // language change.
    static TypeWords words;
    const Int32 offset = GetLanguageResourceOffset();
    // An empty "not set" word also forces a new read, so a text that was missing at first is
    // picked up by a later call.
    if (words.languageOffset == offset && !words.notSet.IsEmpty()) return words;
    words.languageOffset = offset;
    words.notSet = GetMessageText(MessageItem::FinishTypeNotSet).ToLowerCase();
    words.byType = GetMessageText(MessageItem::FinishTypeByType).ToLowerCase();
    return words;
}

// An entry counts only when it is there and took a value.
const ReadParam* Found(const ZoneParamMap& map, const char* name)
{
    const ReadParam* param = map.GetPtr(name);
    // The pointer leads into the map, so it holds only as long as the map is kept unchanged.
    return param != nullptr && param->found ? param : nullptr;
}

// A missing word would otherwise be found in every text.
bool HoldsWord(const GS::UniString& text, const GS::UniString& word)
{
    // Only the text is lowered here, so the word must already be in lower case. It may stand
    // anywhere in the text.
    return !word.IsEmpty() && text.ToLowerCase().Contains(word);
}

GS::UniString Trimmed(const GS::UniString& text)
{
    // Trim works in place, so the caller's text is copied first.
    GS::UniString trimmed = text;
    trimmed.Trim();
    return trimmed;
}

// A surface type, trimmed; the "not set" word makes it none.
GS::UniString SurfaceType(const ReadParam& param, const TypeWords& words)
{
    GS::UniString type = Trimmed(param.value.uniStringValue);
    if (HoldsWord(type, words.notSet)) type.Clear();
    return type;
}

// A skirting or cornice type, untrimmed; "by type" takes the surface's type, and an unfinished
// surface has none.
GS::UniString EdgeType(const ReadParam& param, const GS::UniString& surfaceType, bool surfaceFinished,
                       const TypeWords& words)
{
    GS::UniString type = param.value.uniStringValue;
    // A text holding both words ends up empty, since clearing it here also removes the "by type"
    // word. Otherwise a "by type" skirting on a floor of type "Tile" becomes "Tile", and the last
    // test empties it again when the floor is not finished.
    if (HoldsWord(type, words.notSet)) type.Clear();
    if (HoldsWord(type, words.byType)) type = surfaceType;
    if (!surfaceFinished) type.Clear();
    return type;
}

void ApplyMaterial(MaterialMemo& memo, const ReadParam& param, FinishMaterial& slot)
{
    // The lookup writes the index into the value, so it works on a copy and the map's entry stays
    // as read.
    ParamValueData value = param.value;
    MaterialName_ToIndex(memo, value);
    // The name was looked up with its blanks and is trimmed only for this text. The prefix is
    // there even when the name is empty.
    slot.text = "0&#& " + Trimmed(value.uniStringValue);
    slot.material = static_cast<Int16>(value.intValue);
}

}  // namespace

void OtdRoom_ReadZoneParams(MaterialMemo& memo, OtdRoom& room, const ParamDictByElement& results,
                            ZoneParamMap zoneMap)
{
    if (!ReadParamMap_FillFromElement(room.zoneGuid, results, zoneMap)) {
        report_error("Roombook", "Can't read zone params", NoError, room.zoneGuid);
        return;
    }
    ZoneParams_ApplyTypes(zoneMap, room);
    ZoneParams_ApplyMaterials(memo, zoneMap, room);
    ZoneParams_ApplyHeights(zoneMap, room);
    ZoneParams_ApplyResultNames(zoneMap, room);
    ZoneParams_ApplyCreateSwitches(zoneMap, room);
    // This replaces the main height by the height of the main band, so it must run once per
    // reading. With height 3, main height 2.5 and down height 1 the main band is 1.5; a second run
    // would take 1.5 for the main height and leave a band of 0.5.
    OtdRoom_NormalizeHeights(room);
}

void ZoneParams_ApplyTypes(const ZoneParamMap& map, OtdRoom& room)
{
    // The order below matters: the type texts set the surface flags, the explicit switches
    // overrule them, and the slab switches and edge types then use the final flags.
    const TypeWords& words = GetTypeWords();
    if (const ReadParam* param = Found(map, "tip_pot")) {
        room.ceilingType = SurfaceType(*param, words);
        room.hasCeil = !room.ceilingType.IsEmpty();
    }
    // The wall type is taken as it stands, neither trimmed nor tested for the "not set" word.
    if (const ReadParam* param = Found(map, "tip_otd")) room.wallType = param->value.uniStringValue;
    if (const ReadParam* param = Found(map, "tip_pol")) {
        room.floorType = SurfaceType(*param, words);
        room.hasFloor = !room.floorType.IsEmpty();
    }
    // The switch has the last word on the flag but leaves the type text alone, so a ceiling can
    // keep its type and still count as unfinished.
    if (const ReadParam* param = Found(map, "has_ceil")) room.hasCeil = param->value.boolValue;
    if (const ReadParam* param = Found(map, "has_floor")) room.hasFloor = param->value.boolValue;
    // On an unfinished ceiling the switch is not read, and ceilBySlab keeps its former value.
    if (const ReadParam* param = Found(map, "ceil_by_slab"); param != nullptr && room.hasCeil)
        room.ceilBySlab = param->value.boolValue;
    if (const ReadParam* param = Found(map, "floor_by_slab"); param != nullptr && room.hasFloor)
        room.floorBySlab = param->value.boolValue;
    // This needs the final ceiling type and flag, so it cannot move above them.
    if (const ReadParam* param = Found(map, "tip_plint_pot"))
        room.corniceType = EdgeType(*param, room.ceilingType, room.hasCeil, words);
    if (const ReadParam* param = Found(map, "tip_plint_pol"))
        room.skirtingType = EdgeType(*param, room.floorType, room.hasFloor, words);
}

void ZoneParams_ApplyMaterials(MaterialMemo& memo, const ZoneParamMap& map, OtdRoom& room)
{
    const struct {
        const char* name;
        Int32 slot;
    } slots[] = {{"om_column", Material_Column},
                 {"om_down", Material_Down},
                 {"om_main", Material_Main},
                 {"om_ceil", Material_Ceil},
                 {"om_up", Material_Up}};
    for (const auto& slot : slots)
        if (const ReadParam* param = Found(map, slot.name)) ApplyMaterial(memo, *param, room.materials[slot.slot]);
    // Reveals without a material of their own take their wall band's.
    const ReadParam* reveals = Found(map, "om_reveals");
    // A text of blanks only counts as no material, and the slot is then left untouched.
    if (reveals != nullptr && !Trimmed(reveals->value.uniStringValue).IsEmpty())
        ApplyMaterial(memo, *reveals, room.materials[Material_Reveals]);
}

void ZoneParams_ApplyHeights(const ZoneParamMap& map, OtdRoom& room)
{
    if (const ReadParam* param = Found(map, "height_down")) {
        // A direct height wins over the switch and height pair.
        room.downHeight = param->value.doubleValue;
    } else if (const ReadParam* has = Found(map, "him_has_height_down")) {
        // Both entries of the pair are needed. A height of 0.9 gives 0.9 with the switch on and 0
        // with it off; without the height entry downHeight stays as it was.
        if (const ReadParam* height = Found(map, "him_height_down"))
            room.downHeight = (has->value.boolValue ? 1.0 : 0.0) * height->value.doubleValue;
    }
    if (const ReadParam* param = Found(map, "height_main")) room.mainHeight = param->value.doubleValue;
}

void ZoneParams_ApplyResultNames(const ZoneParamMap& map, OtdRoom& room)
{
    auto& m = room.materials;
    // The zone map built here has no om_floor_skirting entry, so slot 7 gets no by-type key;
    // om_ceil_cornice.rawname has no field to go to.
    const struct {
        const char* name;
        GS::UniString* key;
    } targets[] = {
        {"length_skirting.rawname", &room.skirtingLengthKey},
        {"length_cornice.rawname", &room.corniceLengthKey},
        {"area_reveal.rawname", &room.revealAreaKey},
        {"om_ceil.rawname", &m[Material_Ceil].resultKey},
        {"om_reveals.rawname", &m[Material_Reveals].resultKey},
        {"om_up.rawname", &m[Material_Up].resultKey},
        {"om_main.rawname", &m[Material_Main].resultKey},
        {"om_down.rawname", &m[Material_Down].resultKey},
        {"om_column.rawname", &m[Material_Column].resultKey},
        {"om_ceil.rawname_bytype", &m[Material_Ceil].resultByTypeKey},
        {"om_reveals.rawname_bytype", &m[Material_Reveals].resultByTypeKey},
        {"om_up.rawname_bytype", &m[Material_Up].resultByTypeKey},
        {"om_main.rawname_bytype", &m[Material_Main].resultByTypeKey},
        {"om_down.rawname_bytype", &m[Material_Down].resultByTypeKey},
        {"om_column.rawname_bytype", &m[Material_Column].resultByTypeKey},
        {"om_floor_skirting.rawname_bytype", &m[Material_FloorSkirting].resultByTypeKey},
        {"om_ceil_cornice.rawname_bytype", &m[Material_CeilCornice].resultByTypeKey},
    };
    // The table holds pointers into this room, so the loop writes straight into its fields.
    for (const auto& target : targets)
        if (const ReadParam* param = Found(map, target.name)) *target.key = param->value.uniStringValue;
}

void ZoneParams_ApplyCreateSwitches(const ZoneParamMap& map, OtdRoom& room)
{
    if (const ReadParam* all = Found(map, "create_all_elements")) {
        const bool on = all->value.boolValue;
        // createElements is set only here; the single switches below do not touch it.
        room.createElements = on;
        room.createColumn = on;
        room.createWall = on;
        room.createFloor = on;
        room.createCeil = on;
        room.createReveal = on;
        // Leaving here keeps the single switches from overruling the common one.
        return;
    }
    const struct {
        const char* name;
        bool* flag;
    } switches[] = {{"create_column_elements", &room.createColumn},
                    {"create_wall_elements", &room.createWall},
                    {"create_floor_elements", &room.createFloor},
                    {"create_ceil_elements", &room.createCeil},
                    {"create_reveal_elements", &room.createReveal}};
    for (const auto& s : switches)
        if (const ReadParam* param = Found(map, s.name)) *s.flag = param->value.boolValue;
}

void MaterialName_ToIndex(MaterialMemo& memo, ParamValueData& value)
{
    if (value.type != 3) return;
    // The memo is keyed by the exact text, so two spellings that differ only in blanks are two
    // entries.
    if (const Int32* known = memo.GetPtr(value.uniStringValue)) {
        value.intValue = *known;
        return;
    }
    // A failed search leaves whatever index the search gave, the text read as a number or 0.
    API_AttributeIndex index = 0;
    API_AttributeIndexFindByName(value.uniStringValue, API_MaterialID, index);
    value.intValue = index;
    // Failed searches are stored too, so a name without a material is not searched for again in
    // the next room.
    memo.Add(value.uniStringValue, index);
}

void OtdRoom_NormalizeHeights(OtdRoom& room)
{
    // Both heights are read before the fields are overwritten with the rounded bands.
    const double height = room.height;
    const double down = room.downHeight;
    double main = 0.0;
    double up = 0.0;
    // A main height below 0.1 or not given finishes the wall in one band above the down band.
    // Bands never go negative, so a down band above the main height cannot overlap it.
    if (std::isfinite(room.mainHeight) && std::min(room.mainHeight, height) >= 0.1) {
        // Height 3, main height 2.5 and down height 1 give bands of 1, 1.5 and 0.5. With main
        // height 1 and down height 1.2 the main band is 0 and the upper band is 1.8, starting at
        // the top of the down band.
        const double top = std::min(room.mainHeight, height);
        main = std::max(0.0, top - down);
        up = std::max(0.0, height - std::max(top, down));
    } else {
        // Height 3 and down height 1 give a main band of 2, and the upper band stays 0.
        main = std::max(0.0, height - down);
    }
    // The flag is only ever cleared here, so a room already left out is not brought back.
    if (height < 0.0001) room.collected = false;
    // The sum is taken before rounding, so the error of two rounded bands does not add up: 1.0004
    // and 1.0004 give 2.001, not 2.
    const double mainTop = down + main;
    room.height = RoundToMillimetre(height);
    room.mainHeight = RoundToMillimetre(main);
    room.downHeight = RoundToMillimetre(down);
    room.upHeight = RoundToMillimetre(up);
    room.mainTop = RoundToMillimetre(mainTop);
}

void OtdOpening_ReadRevealParams(OtdOpening& opening, const ParamDictByElement& results, OpeningParamMap openingMap,
                                 const OtdWall& piece)
{
    // An opening without read values leaves with only this reset; its depth and switch stay as
    // they were.
    opening.frameThickness = 0.0;
    const ParamDict* values = results.GetPtr(opening.guid);
    if (values == nullptr || values->IsEmpty()) return;
    // The full wall thickness is the depth that remains when the frame or the sill cannot be read.
    opening.revealDepth = piece.baseThickness;
    if (!ReadParamMap_FillFromElement(opening.guid, results, openingMap)) return;
    const ReadParam* frame = Found(openingMap, "frame");
    const ReadParam* sill = Found(openingMap, "sill");
    if (frame == nullptr || sill == nullptr) return;
    const double a = frame->value.doubleValue;
    double b = sill->value.doubleValue;
    // The sill is measured on the opening's own side; on the other side the reveal is what the
    // wall leaves beyond sill and frame.
    if (!opening.flipped) b = piece.baseThickness - b - a;
    // In a wall of 0.4 with a sill of 0.1 and a frame of 0.07, the depth is 0.1 for a flipped
    // opening and 0.23 for one that is not.
    opening.revealDepth = b;
    opening.frameThickness = std::isfinite(a) && a > 0.0 ? a : 0.0;
    // With frame and sill known the reveal is on, and only a switch that was read as false turns
    // it off.
    opening.revealOn = true;
    const ReadParam* onOff = Found(openingMap, "reveal_onoff");
    if (onOff != nullptr && !onOff->value.boolValue) opening.revealOn = false;
}

}  // namespace Roombook
