// ---- Specification tab -------------------------------------------------------------------------
function renderSpecTab(container) {}
