#pragma once


// Fills the revision tables on layouts from the change markers.
void SetRevision();
