#pragma once
// The finishing palette's favourites tab and option lists: the recommended finishing favourites
// checked and created, and the favourites and materials a finish type can name.
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "roombook/records/RoombookRecords.hpp"

// {"success":true,"items":[…]} or the error reply.
GS::UniString BuildFinishFavoritesCheckReply();
// {"success":true,"created":[…],"failed":[…],"skipped":[…]} or the error reply.
GS::UniString CreateFinishFavoritesForNames(const GS::UniString& argument);
// {"success":true,"ceilingTypes":[…],…} or the error reply.
GS::UniString BuildFinishOptionsReply();

// The favourite names of windows, doors, walls, columns, slabs, objects, zones and beams,
// lower-cased and trimmed; the first failing listing's code.
GSErrCode CollectFinishFavoriteNames(GS::Array<GS::UniString>& names);
// The finishing type of a recommended name other than "qlmrk window" (exact case).
bool FinishFavoriteKind(const GS::UniString& name, Roombook::TypeOtd& type);
// The body of the undoable command: each name created, failed or skipped ("exists", "unknown").
// failed and skipped hold ready JSON entries, created the names. Always NoError.
GSErrCode CreateFinishFavorites(const GS::Array<GS::UniString>& names, const GS::Array<GS::UniString>& existing,
                                GS::Array<GS::UniString>& created, GS::Array<GS::UniString>& failed,
                                GS::Array<GS::UniString>& skipped);
// A window favourite of the window tool's defaults.
bool CreateFinishWindowFavorite(const GS::UniString& name);
// The options of every favourite name of the toolbox's tools (hidden ones too), once each.
GSErrCode BuildFinishOptionList(GS::UniString& options);
