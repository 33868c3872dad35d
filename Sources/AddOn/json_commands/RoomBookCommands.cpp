/*
 * Turns the parameters of four JSON commands into calls of the Roombook code and turns what comes
 * back into reply objects. Each Execute hands a small function from the unnamed namespace to
 * ExecuteAtBoundary together with the command's name. The finishing run is the longest path: the
 * zone texts are read and checked first, and the run starts only when every one of them is usable.
 * It fills a flat list of records, which is then regrouped by zone and by type for the reply.
 */
#include "json_commands/RoomBookCommands.hpp"

#include "API/ElementFilter.hpp"
#include "API/Elements.hpp"
#include "API/ErrorCodes.hpp"
#include "GS/HashTable.hpp"
#include "roombook/RoomBook.hpp"
#include "roombook/materials/FinishFavorites.hpp"
#include "roombook/results/FinishConfig.hpp"

namespace {

// "zones" may be left out, but when given it needs at least one non-empty string. The schema
// checks only the shape; whether a text is a GUID of a usable zone is decided in ReadZone.
const char* const RoomBookSchema = R"({
    "type": "object",
    "properties": {
        "zones": {"type": "array", "items": {"type": "string", "minLength": 1}, "minItems": 1}
    },
    "additionalProperties": false
})";

// Editable, on a visible layer, in my workspace, with the access right, shown by the renovation filter.
constexpr API_ElemFilterFlags UsableZone = 0x613;

// Checks one text step by step, from its form up to the host's view of the element, and appends
// the GUID only after the last check. On false, error holds the finished reply and zones is
// unchanged.
bool ReadZone(const GS::UniString& text, GS::Array<API_Guid>& zones, GS::ObjectState& error)
{
    if (!IsGuidText(text)) {
        error = MakeCommandError(APIERR_BADPARS, "Invalid zone GUID: " + text);
        return false;
    }
    const API_Guid guid = GuidFromCommandText(text);
    // A text can have the form of a GUID and still yield the null one, which names no element, so
    // it gets its own message before the host is asked.
    if (guid == APINULLGuid) {
        error = MakeCommandError(APIERR_BADPARS, "Zone GUID must not be null");
        return false;
    }
    // A repeated zone is a success without a second entry, so A, B, A gives A, B. Testing here
    // also spares the host queries for the repeat.
    if (zones.Contains(guid)) return true;
    API_Elem_Head head;
    head.guid = guid;
    const GSErrCode err = ACAPI_Element_GetHeader(&head);
    if (err != NoError) {
        error = MakeCommandError(err, "Cannot read zone: " + text);
        return false;
    }
    // The type is tested before the filter, so the GUID of some other element is reported as the
    // wrong type and not as a hidden or locked zone.
    if (head.type.typeID != API_ZoneID) {
        error = MakeCommandError(APIERR_BADELEMENTTYPE, "Element is not a zone: " + text);
        return false;
    }
    // One call tests all flags together, so the message cannot say which condition failed.
    if (!ACAPI_Element_Filter(guid, UsableZone)) {
        error = MakeCommandError(APIERR_BADPARS, "Zone is not editable or visible: " + text);
        return false;
    }
    zones.Push(guid);
    return true;
}

// Flattens the record and its nested drawing data into one object. Zone and TypeOtd are not
// repeated here because the enclosing room and type groups carry them.
GS::ObjectState PieceObject(const Roombook::RoomBookFinishResult& result)
{
    const Roombook::OtdDrawData& drawing = result.drawing;
    return GS::ObjectState{{"otd_guid", APIGuidToString(drawing.otdGuid)},
                           {"base_guid", APIGuidToString(drawing.baseGuid)},
                           {"write_succeeded", drawing.writeSucceeded},
                           {"was_created", drawing.wasCreated},
                           {"is_valid", result.isValid},
                           {"drawing_enabled", result.drawingEnabled},
                           {"draw_error", drawing.drawError},
                           {"length", result.length},
                           {"length_available", result.lengthAvailable},
                           {"area", result.area},
                           {"area_available", result.areaAvailable},
                           {"material", static_cast<Int32>(drawing.material.material)},
                           {"bmaterial", static_cast<Int32>(drawing.material.bmaterial)},
                           {"structtype", drawing.material.structtype}};
}

// The pieces of one type within one room, already in reply form.
struct TypeGroup {
    Int32 typeOtd = 0;
    GS::ObjectStateValue::List elements;
};

// One room while the reply is being built. typeIndex maps a TypeOtd to its position in types, so
// both must grow together and types must not be reordered or shortened.
struct RoomGroup {
    API_Guid zone;
    GS::Array<TypeGroup> types;
    GS::HashTable<Int32, UIndex> typeIndex;
};

// Bad zones end the command before the run starts. Without "zones" the run receives an empty
// array. The status "returned" says only that the call came back, not that it did all its work.
GS::ObjectState RunRoomBook(const GS::ObjectState& parameters)
{
    GS::Array<API_Guid> zones;
    GS::ObjectState error;
    if (!RoomBookZones_Read(parameters, zones, error)) return error;
    GS::Array<Roombook::RoomBookFinishResult> results;
    // A cancelled or failed run leaves the list empty or partial; the reply says what there is.
    RoomBook(&results, zones);
    return GS::ObjectState{{"status", "returned"}, {"rooms", RoomBookResults_ToRooms(results)}};
}

// A failed check is still an ordinary reply, with "succeeded" false and the text beside it, and
// not a command error.
GS::ObjectState CheckFinishConfig()
{
    GS::UniString text;
    const bool succeeded = Roombook::RoomBook_CheckFinishConfig(text);
    return GS::ObjectState{{"succeeded", succeeded}, {"errors", text}};
}

// This command declares no input schema, so presence is checked here by hand. An empty folder is
// passed on; only an empty name is refused.
GS::ObjectState CreateFavorite(const GS::ObjectState& parameters)
{
    Int32 type = 0;
    GS::UniString name;
    GS::UniString folder;
    if (!parameters.Get("type", type) || !parameters.Get("name", name) || !parameters.Get("folder", folder))
        return MakeCommandError(APIERR_BADPARS, "type, name and folder are required");
    if (name.IsEmpty()) return MakeCommandError(APIERR_BADPARS, "name must not be empty");
    // The type goes on unchecked: the creation refuses the types it cannot make.
    if (!Roombook::Favorite_CreateOtd(static_cast<Roombook::TypeOtd>(type), name, folder))
        return MakeCommandError(APIERR_GENERAL, "Favorite_CreateOtd failed");
    return MakeCommandSuccess();
}

// The table is collected anew for each call, and the reply keeps its iteration order without
// sorting.
GS::ObjectState ListFavorites()
{
    Roombook::FavoriteTable table;
    Roombook::MatarialToFavorite_Collect(table);
    GS::ObjectStateValue::List favorites;
    for (const auto& entry : table)
        favorites.push_back(GS::ObjectState{{"name", entry.key}, {"type", entry.value.type}});
    return GS::ObjectState{{"favorites", favorites}};
}

}  // namespace

bool RoomBookZones_Read(const GS::ObjectState& parameters, GS::Array<API_Guid>& zones, GS::ObjectState& error)
{
    // Entries left from the caller would otherwise stay in the list and be taken for zones already
    // read.
    zones.Clear();
    if (!parameters.Contains("zones")) return true;
    GS::Array<GS::UniString> texts;
    const TextArrayRead read = ReadTextArrayParameter(parameters, "zones", texts);
    // An empty array must not pass, because an empty result stands for a missing "zones"
    // parameter.
    if (!read.present || read.error != NoError || texts.IsEmpty()) {
        error = MakeCommandError(APIERR_BADPARS, "zones must be a non-empty array of GUID strings");
        return false;
    }
    // Stops at the first unusable text. zones then still holds the ones accepted before it, so a
    // caller must not use the list after false.
    for (const GS::UniString& text : texts)
        if (!ReadZone(text, zones, error)) return false;
    return true;
}

// Groups in one pass and builds the reply in a second. Records Z1/3, Z2/1, Z1/5, Z1/3 give Z1 with
// type 3 (two pieces) and type 5 (one), then Z2 with type 1.
GS::ObjectStateValue::List RoomBookResults_ToRooms(const GS::Array<Roombook::RoomBookFinishResult>& results)
{
    GS::Array<RoomGroup> rooms;
    GS::HashTable<API_Guid, UIndex> roomIndex;
    for (const Roombook::RoomBookFinishResult& result : results) {
        if (!roomIndex.ContainsKey(result.zone)) {
            // The size before the Push is the position the new room will take, so this line has to
            // come first.
            roomIndex.Add(result.zone, rooms.GetSize());
            rooms.Push(RoomGroup{result.zone, {}, {}});
        }
        // Skipped only after the room was opened, so a zone without pieces still appears, with an
        // empty "types" list.
        if (!result.present) continue;
        // The reference holds only until the next Push into rooms, which may move the entries, so
        // it is fetched again for each record.
        RoomGroup& room = rooms[roomIndex.Get(result.zone)];
        const Int32 typeOtd = result.drawing.typeOtd;
        if (!room.typeIndex.ContainsKey(typeOtd)) {
            room.typeIndex.Add(typeOtd, room.types.GetSize());
            room.types.Push(TypeGroup{typeOtd, {}});
        }
        room.types[room.typeIndex.Get(typeOtd)].elements.push_back(PieceObject(result));
    }
    GS::ObjectStateValue::List list;
    for (const RoomGroup& room : rooms) {
        GS::ObjectStateValue::List types;
        for (const TypeGroup& type : room.types)
            types.push_back(GS::ObjectState{{"TypeOtd", type.typeOtd}, {"elements", type.elements}});
        list.push_back(GS::ObjectState{{"zone_guid", APIGuidToString(room.zone)}, {"types", types}});
    }
    return list;
}

GS::ObjectState RoomBookGetFavoritesCommand::Execute(const GS::ObjectState&, API_AddOnCommandContext&) const
{
    return ExecuteAtBoundary("FavoritesList", [] { return ListFavorites(); });
}

GS::Optional<GS::UniString> RoomBookCommand::GetInputParametersSchema() const
{
    return GS::UniString(RoomBookSchema);
}

// The name given to ExecuteAtBoundary repeats GetName(), here and in the other commands, so a
// rename has to change both.
GS::ObjectState RoomBookCommand::Execute(const GS::ObjectState& parameters, API_AddOnCommandContext&) const
{
    return ExecuteAtBoundary("RoomBook", [&] { return RunRoomBook(parameters); });
}

GS::ObjectState RoomBookCreateFavoriteCommand::Execute(const GS::ObjectState& parameters,
                                                       API_AddOnCommandContext&) const
{
    return ExecuteAtBoundary("Favorite_CreateOtd", [&] { return CreateFavorite(parameters); });
}

GS::ObjectState RoomBookCheckFinishConfigCommand::Execute(const GS::ObjectState&, API_AddOnCommandContext&) const
{
    return ExecuteAtBoundary("Roombook_CheckFinishConfiguration", [] { return CheckFinishConfig(); });
}
