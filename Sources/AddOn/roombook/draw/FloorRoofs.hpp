#pragma once
// Floor finishes on meshes drawn as single-plane roofs: a slab cannot follow a sloped mesh, a
// roof plane can. The roof takes the plane, the outline and the floor slab Favorite's build.
#include "API/Coords.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "Story.hpp"
#include "roombook/records/RoombookRecords.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// Before the draw stage's command: every drawable mesh floor piece whose roof cannot be built
// is reported and keeps its error code, so its old element stays.
void FloorsAsRoofs_Prepare(const GS::Array<Story>& stories, GS::HashTable<API_Guid, OtdRoom>& rooms);

// The piece's slab Favorite with its top and side surfaces overridden by the piece's material
// (and its bottom surface index set without override). False for a piece that is no floor drawn
// as a slab, or a Favorite that is no slab.
bool OtdSlab_GetRoofSource(const OtdSlab& piece, API_Element& source);

// The roof record and polygon memo for the piece; neighbours, when given, would replace the
// reference offset by edge trims between them, which the draw path does not ask for.
GSErrCode Roof_FromFloorFavourite(const GS::Array<Story>& stories, const OtdSlab& piece, const API_Element& source,
                                  const GS::Array<OtdSlab>* neighbours, API_Element& roof, API_ElementMemo& memo);

// Creates the roof, or changes the reused one where anything differs; NoError and the element
// untouched when nothing does. The new GUID is written into the roof's head.
GSErrCode Roof_Place(API_Element& roof, API_ElementMemo& memo, const API_Guid* reuse);

// The piece drawn as a roof; the code is also the piece's error code.
GSErrCode OtdSlab_DrawAsRoof(const GS::Array<Story>& stories, OtdSlab& piece, const API_Element& source,
                             const GS::Array<OtdSlab>* neighbours);

// Equal counts, coordinates, contour ends and arcs, exactly.
bool Polygon_Equals(const API_ElementMemo& a, const API_Polygon& countsA, const API_ElementMemo& b,
                    const API_Polygon& countsB);

}  // namespace Roombook
