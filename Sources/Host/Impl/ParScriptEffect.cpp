/*
 * Lays the changes scripted for an element over a copy of its parameters and writes the copy back,
 * once the element is known to exist and to lie in the current database.
 */
#include "ParScriptEffect.hpp"

#include "API/ErrorCodes.hpp"
#include "ElementStamps.hpp"
#include "LibraryPartsImpl.hpp"
#include "Project.hpp"

namespace HostImpl {

GSErrCode ApplyParScriptEffect(const API_Guid& elemGuid)
{
    Host::Model::Project& project = Host::GetProject();
    Host::Model::Element* element = Host::Model::FindElement(project, elemGuid);
    if (element == nullptr) return APIERR_BADID;
    API_Guid database;
    project.workspace.elementDatabases.Get(elemGuid, &database);
    if (database != project.workspace.currentDatabase) return APIERR_BADDATABASE;
    const GS::Array<API_AddParType>* effect = project.workspace.parScriptEffects.GetPtr(elemGuid);
    if (effect == nullptr) return NoError;
    GS::Array<API_AddParType> params = ParametersOf(project, *element);
    for (const API_AddParType& set : *effect) {
        // A name the element lacks changes nothing, and the first match ends the search.
        for (API_AddParType& parameter : params) {
            // GDL names ignore case.
            if (parameter.name.ToLowerCase() != set.name.ToLowerCase()) continue;
            parameter.value = set.value;
            break;
        }
    }
    // Reached whenever an effect exists, so the element is stamped even if no name matched.
    StoreElementParameters(params, *element);
    StampElement(*element);
    return NoError;
}

}  // namespace HostImpl
