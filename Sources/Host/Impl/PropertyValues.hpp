#pragma once
// The API form of a property value, shared by the element and the attribute readers.
#include "API/Properties.hpp"
#include "ProjectModel.hpp"

namespace HostImpl {

// A property that has a value: the stored one, or the definition's default (isDefault) when
// stored is null.
API_Property PropertyWithValue(const Host::Model::Project& project, const Host::Model::PropertyDefinition& definition,
                               const Host::Model::PropertyValue* stored);

// The definitions available for the element (null: APIERR_BADID), appended in the project's
// order; APIERR_BADPARS for an unknown filter.
GSErrCode AvailableDefinitions(const Host::Model::Element* element, API_PropertyDefinitionFilter filter,
                               GS::Array<API_PropertyDefinition>& propertyDefinitions);

}  // namespace HostImpl
