#include "PropertyCache.hpp"

#include "API/Environment.hpp"
#include "PendingServices.hpp"
#include "Reporter.hpp"

PropertyCache& PROPERTYCACHE()
{
    static PropertyCache cache;
    return cache;
}

void PropertyCache::ReadLanguage()
{
    API_ServerApplicationInfo appInfo;
    const GSErrCode err = ACAPI_AddOnIdentifier_Application(&appInfo);
    if (err != NoError) {
        report_error("PropertyCache", "APIEnv_ApplicationID", err, APINULLGuid);
        return;
    }
    languageOffset = 0;
    languageRead = true;
    report_error("PropertyCache AppInfo.language is", appInfo.language, NoError, APINULLGuid);
    if (appInfo.language != "RUS") languageOffset = 1000;
}

Int32 GetLanguageResourceOffset()
{
    PropertyCache& cache = PROPERTYCACHE();
    if (!cache.languageRead) cache.ReadLanguage();
    return cache.languageOffset;
}

void UpdatePropertyCache() { PendingService_Called("UpdatePropertyCache"); }
