#pragma once
// The finishing palette's favourites tab and option lists: the recommended finishing favourites
// checked and created, and the favourites and materials a finish type can name.
#include "GS/UniString.hpp"

// {"success":true,"items":[…]} or the error reply.
GS::UniString BuildFinishFavoritesCheckReply();
// {"success":true,"created":[…],"failed":[…],"skipped":[…]} or the error reply.
GS::UniString CreateFinishFavoritesForNames(const GS::UniString& argument);
// {"success":true,"ceilingTypes":[…],…} or the error reply.
GS::UniString BuildFinishOptionsReply();
