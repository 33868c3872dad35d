#pragma once
// Finishing pieces drawn as native elements: thin walls with a window at every opening, slabs
// and beams. Each starts from its Favorite's defaults and either creates the element or changes
// the one handed over for reuse only where a value differs, so an unchanged finish leaves the
// model untouched. The outcome stays in the drawing record.
#include "API/ElementRecords.hpp"
#include "GS/Array.hpp"
#include "Geometry/Polygon2D.hpp"
#include "Story.hpp"
#include "roombook/records/RoombookRecords.hpp"
#include "roombook/records/RoombookTables.hpp"

namespace Roombook {

// The reference-line offset that puts the wall's first face on its reference line; false for a
// thickness not above 1e-4 or a reference line not on a face.
bool Wall_FaceOffset(const API_Element& wall, double& offset);

// Places one window in the wall; the opening's placed GUID is the window's, or stays null. The
// opening is trimmed to the finish first when it asks for it. baseHeight is absolute.
void OtdOpening_Draw(const API_Element& wall, OtdOpening& opening, double baseHeight);

// Connected windows and doors of a reused wall are read through the run's cache and must carry
// a finishing class of context.classItems.
void Wall_Draw(const GS::Array<Story>& stories, const OtdWall& piece, OtdDrawData& draw, double slantAngle,
               GS::Array<OtdOpening>& openings, RoomBookContext& context);
void Wall_Draw(const GS::Array<Story>& stories, const OtdBeam& piece, OtdDrawData& draw, double slantAngle,
               GS::Array<OtdOpening>& openings, RoomBookContext& context);

// surfacePiece: the piece was built from a room surface piece (OtdSlab::flag).
void Slab_Draw(const GS::Array<Story>& stories, const Geometry::Polygon2D& polygon, double level, short story,
               bool surfacePiece, OtdDrawData& draw);

void Beam_Draw(const GS::Array<Story>& stories, const OtdBeam& piece, OtdDrawData& draw);
void Beam_Draw(const GS::Array<Story>& stories, const OtdWall& piece, OtdDrawData& draw);

}  // namespace Roombook
