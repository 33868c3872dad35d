#pragma once


// Moves the selected drawings so that their hotspots line up with a clicked point.
void AlignDrawingsByPoints();
