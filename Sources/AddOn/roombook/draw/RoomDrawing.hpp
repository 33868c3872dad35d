#pragma once
// Drawing one room's finishing pieces: each piece dispatched to the drawer of its element type,
// linked to its zone and base element, classified and grouped with the room's other elements.
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// 0 when the room creates nothing or every piece came out as it could; otherwise the code that
// must roll the draw stage back.
GSErrCode OtdRoom_Draw(const GS::Array<Story>& stories, OtdRoom& room, LinkTable& links, RoomBookContext& context);

// Each leaves its outcome in the piece's drawing record.
void OtdWall_Draw(const GS::Array<Story>& stories, OtdWall& piece, LinkTable& links, RoomBookContext& context);
void OtdSlab_Draw(const GS::Array<Story>& stories, OtdSlab& piece, LinkTable& links);
void OtdBeam_Draw(const GS::Array<Story>& stories, OtdBeam& piece, LinkTable& links, RoomBookContext& context);

// A new element keeps only its finishing class (replace); a reused one gains it.
GSErrCode Class_SetByType(Int32 typeOtd, const API_Guid& element, const RoomBookContext& context, bool replace);
// The window placed at an opening takes the fallback "class" item, else the walls item.
GSErrCode OtdOpening_SetClass(const OtdOpening& opening, const RoomBookContext& context);

}  // namespace Roombook
