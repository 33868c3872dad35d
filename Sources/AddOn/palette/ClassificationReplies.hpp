#pragma once
// The property palette's classification block: the items the selected elements share or not,
// and one item given to all of them.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/Ref.hpp"
#include "GS/Types.hpp"
#include "JS/Values.hpp"

// A JSON text: "common", "commonPath", "differing", "options", "status", over at most
// elementLimit selected elements (0: all).
GS::Ref<JS::Base> GetClassification(UInt32 elementLimit);
// The item named by its path or by "systemGuid:itemGuid", added to the selected editable
// elements in one undo step; a reply object with the counts or the refusal.
GS::Ref<JS::Base> SetClassification(GS::Ref<JS::Base> argument, UInt32 elementLimit);

struct ClassificationCounts {
    Int32 successCount = 0;
    Int32 errorCount = 0;
};
// The body of the undo step: elements that already carry the item count as done.
GSErrCode SetClassificationCommand(const GS::Array<API_Guid>& elements, const API_Guid& systemGuid,
                                   const API_Guid& itemGuid, ClassificationCounts& counts);
