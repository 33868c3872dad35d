#pragma once
// The process-wide cache of the open project.
#include "GS/Types.hpp"

struct PropertyCache {
    bool languageRead = false;
    Int32 languageOffset = 0;  // 0 Russian lists (32xxx), 1000 English lists (33xxx)

    void ReadLanguage();
};

PropertyCache& PROPERTYCACHE();

// 0 or 1000, added to every string-list id; decided by the host's application language.
Int32 GetLanguageResourceOffset();

// Clears and refills the whole cache before a command.
void UpdatePropertyCache();
